# Writes check/texts.h and layout/texts.h: the Russian texts of the map check and of the race
# layout as Windows-1251 bytes, each beside its reading.
import os, shutil, subprocess

texts = [
 ("SeverityError", "ошибка"),
 ("SeverityWarning", "предупреждение"),
 ("SeverityNote", "замечание"),
 ("NoRaceCluster", "Нет ни одного кластера расы"),
 ("StaleRaceCount1", "Список планет устарел: кластеров рас "),
 ("StaleRaceCount2", ", а «Расы=» "),
 ("StaleRaceCount3", "; сформируйте планеты заново"),
 ("StaleOwners1", "Список планет устарел: планеты есть у расы "),
 ("StaleOwners2", ", а кластеров рас "),
 ("NoRacePlanets", "У рас нет планет: сформируйте планеты (радиус кластера от 20, HW или DW от 1)"),
 ("Cluster", "Кластер N="),
 ("StaleCentre", "): в центре нет его HW или первой DW, список планет устарел"),
 ("RaceWithoutPlanets", "): у расы нет планет"),
 ("Planet", "Планета "),
 ("Owner1", "Планеты владельца «"),
 ("Owner2", "» ("),
 ("Owner3", ") не попадут в отчёт: это не раса от 1 до "),
 ("Owner4", " и не Uninhabited"),
 ("NoOwner1", "Планеты без метки владельца ("),
 ("NoOwner2", ") не попадут в отчёт"),
 ("More", "…"),
 ("MoreOfKind1", "… и ещё "),
 ("MoreOfKind2", " таких же"),
 ("Clusters", "Кластеры N="),
 ("And", " и N="),
 ("Overlap1", " перекрываются: центры в "),
 ("Overlap2", " св.г., меньше двух радиусов ("),
 ("OverlapMany1", " перекрывается с "),
 ("OverlapMany2", ": центры ближе двух радиусов ("),
 ("OverEdge", " выходит за край карты"),
 ("OutsideMap", " вне карты: "),
 ("Planets", "Планеты "),
 ("PlanetsAnd", " и "),
 ("Spacing1", " ближе нормы: "),
 ("Spacing2", " св.г. при норме "),
 ("Spacing3", ", правило расстояния не выполнено"),
 ("Name", "Имя "),
 ("NameAt", " у планет: "),
 ("Numbers1", "Номера планет повторяются ("),
 ("Numbers2", " номеров); отчёт пронумерует планеты заново"),
 ("ClusterLine", "Строка кластера N="),
 ("ClusterUnreadable", " не читается и будет очищена при перерисовке: «"),
 ("PlanetLine", "Строка планеты "),
 ("PlanetUnreadable", " не читается (нет имени), отчёт её пропустит: «"),
 ("QuoteEnd", "»"),
 ("NoFindings", "Замечаний нет"),
 ("ColumnSeverity", "Вид"),
 ("ColumnText", "Текст"),
 ("ColumnLines", "Строки"),
 ("ListClusters", "кластеры"),
 ("ListPlanets", "строки планет"),
 ("ColumnRace", "Раса"),
 ("ColumnCluster", "Кластер"),
 ("ToRivalHW", "До чужой HW, св.г. по прямой"),
 ("ToEmptyCluster", "До пустого кластера, св.г. по прямой"),
 ("ToRivalHWWrap", "До чужой HW, св.г. через край"),
 ("ToEmptyClusterWrap", "До пустого кластера, св.г. через край"),
 ("Within", " до "),
 ("Size", "Размер"),
 ("Resources", "Ресурсы"),
 ("Rivals", "Чужих"),
 ("ShareCount", "Своя доля до 3R: планет"),
 ("ShareSize", "Своя доля до 3R: размер"),
 ("ShareResources", "Своя доля до 3R: ресурсы"),
 ("TableHeader", "Справедливость стартов. Расстояния: прямые линии в пределах карты (без перехода через край), в световых годах; правило расстояний самой игры программе неизвестно. R: радиус кластера. * более чем на 20 % ниже медианы всех рас."),
 ("TableHeaderWrap", "Справедливость стартов. Расстояния: кратчайшие, с переходом через край карты (края карты сомкнуты, как у генератора планет), в световых годах; правило расстояний самой игры программе неизвестно. R: радиус кластера. * более чем на 20 % ниже медианы всех рас."),
 ("Summary", "мин/макс"),
 ("BelowMedian", "Ниже медианы на 20 %"),
 ("FindingsTitle", "Проверка карты"),
]

layout_texts = [
 ("ShapeSpread", "Равномерно"),
 ("ShapeLattice", "Решётка"),
 ("ShapeRing", "Кольцо"),
 ("NothingToPlace", "Нечего расставлять: рас и пустых кластеров 0"),
 ("NegativeRaces", "Число рас не может быть отрицательным"),
 ("NegativeEmpties", "Число пустых кластеров не может быть отрицательным"),
 ("TooMany1", "За одну расстановку можно поставить не более "),
 ("TooMany2", " кластеров"),
 ("MapSize1", "Размер карты для расстановки: от 1 до "),
 ("LightYears", " св.лет"),
 ("BadRadius", "Радиус кластера для расстановки: от 1 до размера карты"),
 ("BadSeed", "Зерно расстановки: целое число от 0 до 4294967295"),
 ("Race1", "раса"),
 ("Race2", "расы"),
 ("Race5", "рас"),
 ("Empty1", "пустой кластер"),
 ("Empty2", "пустых кластера"),
 ("Empty5", "пустых кластеров"),
 ("And", " и "),
 ("OfRadius", " радиуса "),
 ("FitsNot1", " не помещается"),
 ("FitsNot5", " не помещаются"),
 ("OnMap", " на карте "),
 ("OnRing", " на кольце вокруг центра карты "),
 ("NoOverlap", " св.лет без перекрытия: не более "),
 ("LatticeBlocked", "Решётка перекрывается с кластерами, что уже стоят на карте: выберите «Равномерно»"),
 ("RingBlocked", "Кольцо перекрывается с кластерами, что уже стоят на карте: выберите «Равномерно»"),
 ("TimedOut1", "Расстановка прервана: она длилась бы дольше "),
 ("Seconds", " с"),
 ("NotPlaced1", "Не удалось расставить "),
 ("Lattice", "Решётка "),
 ("By", " x "),
 ("Shifted", ", ряды со сдвигом"),
 ("Places", "; мест: "),
 ("Free", "; свободно: "),
 ("ForEmpties", "; под пустые кластеры: "),
 ("Ring1", "Кольцо радиусом "),
 ("Ring2", " св.лет вокруг центра карты"),
 ("Packed", "Расы стоят тесно: места взяты из плотной решётки"),
 ("Alone", "Одна раса: в самом большом просвете карты"),
]


def literal(t):
    # Printable ASCII stays as it is; every other byte is an escape. An escape followed by a hex
    # digit would run on: the literal is split there.
    res = ""
    prev_esc = False
    for c in t.encode("cp1251"):
        if 32 <= c < 127 and chr(c) not in '"\\':
            ch = chr(c)
            if prev_esc and ch in "0123456789abcdefABCDEF":
                res += '" "'
            res += ch
            prev_esc = False
        else:
            res += "\\x%02X" % c
            prev_esc = True
    return res


def write(path, what, namespace, entries):
    out = ["#pragma once", "",
           "// %s Russian texts as Windows-1251 bytes (the core's code page), each with its" % what,
           "// reading in a comment. Written by scripts/check_texts.py: change the readings there and run it.", "",
           "#include <string_view>", "", "namespace %s {" % namespace, ""]
    for name, t in entries:
        out.append("// %s" % t)
        out.append('inline constexpr std::string_view %s = "%s";' % (name, literal(t)))
    out += ["", "} // namespace %s" % namespace, ""]
    full = os.path.join(os.path.dirname(__file__), "..", path)
    open(full, "w", encoding="utf-8").write("\n".join(out))
    # The header is kept as clang-format lays it out, so that formatting the sources leaves it alone.
    if shutil.which("clang-format"):
        subprocess.run(["clang-format", "-i", full], check=True)


write("check/texts.h", "The map check's", "krt::texts", texts)
write("layout/texts.h", "The race layout's", "krt::layout_texts", layout_texts)
