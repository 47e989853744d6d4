# Writes check/texts.h: the map check's Russian texts as Windows-1251 bytes, each beside its reading.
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
 ("Within", " до "),
 ("Size", "Размер"),
 ("Resources", "Ресурсы"),
 ("Rivals", "Чужих"),
 ("ShareCount", "Своя доля до 3R: планет"),
 ("ShareSize", "Своя доля до 3R: размер"),
 ("ShareResources", "Своя доля до 3R: ресурсы"),
 ("TableHeader", "Справедливость стартов. Расстояния: прямые линии в пределах карты (без перехода через край), в световых годах; правило расстояний самой игры программе неизвестно. R: радиус кластера. * более чем на 20 % ниже медианы всех рас."),
 ("Summary", "мин/макс"),
 ("BelowMedian", "Ниже медианы на 20 %"),
 ("FindingsTitle", "Проверка карты"),
]
out = ["#pragma once", "",
       "// The map check's Russian texts as Windows-1251 bytes (the core's code page), each with its",
       "// reading in a comment. Written by scripts/check_texts.py: change the readings there and run it.", "",
       "#include <string_view>", "", "namespace krt::texts {", ""]
for name, t in texts:
    b = t.encode("cp1251")
    esc = "".join(chr(c) if 32 <= c < 127 and chr(c) not in '"\\' else "\\x%02X" % c for c in b)
    # an escape followed by a hex digit would run on: split the literal there
    parts = []
    cur = ""
    prev_esc = False
    i = 0
    res = ""
    for c in b:
        if 32 <= c < 127 and chr(c) not in '"\\':
            ch = chr(c)
            if prev_esc and ch in "0123456789abcdefABCDEF":
                res += '" "'
            res += ch
            prev_esc = False
        else:
            res += "\\x%02X" % c
            prev_esc = True
    out.append("// %s" % t)
    out.append('inline constexpr std::string_view %s = "%s";' % (name, res))
out += ["", "} // namespace krt::texts", ""]
open(__import__("os").path.join(__import__("os").path.dirname(__file__), "..", "check", "texts.h"), "w", encoding="utf-8").write("\n".join(out))
# The header is kept as clang-format lays it out, so that formatting the sources leaves it alone.
import shutil, subprocess
if shutil.which("clang-format"):
    subprocess.run(["clang-format", "-i", __import__("os").path.join(__import__("os").path.dirname(__file__), "..", "check", "texts.h")], check=True)
