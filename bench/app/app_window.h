#pragma once

// What the window benchmarks share: dialogs that answer OK and show nothing, sample maps, and a
// started window offscreen on an empty folder.

#include "app/dialogs.h"
#include "app/form1.h"
#include "app/map_image.h"
#include "app/spin_edit.h"
#include "files/text_file.h"
#include "generator/cluster_generator.h"
#include "generator/planet_kinds.h"
#include "generator/random.h"
#include "text/fields.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
#include <string>
#include <vector>

namespace krt::bench {

/// Answers every question with OK and shows nothing.
class SilentDialogs : public krt::Dialogs {
  public:
    void information(QWidget*, const QString&) override {}
    bool question(QWidget*, const QString&) override { return true; }
    void error(QWidget*, const QString& text) override { errors.push_back(text); }
    void showModal(QDialog&) override {}
    std::vector<QString> errors;
};

inline constexpr int kMapSize = 2000; // at scale 2: a 4000 x 4000 bitmap
inline constexpr int kScale = 2;

/// `count` race clusters (every fifth one empty when `someEmpty`) at random spots of the map.
inline LineList Clusters(int count, bool someEmpty) {
    krt::RandomState random;
    LineList out;
    for (int c = 0; c < count; ++c) {
        const double x = krt::RandomReal(random, 0, kMapSize);
        const double y = krt::RandomReal(random, 0, kMapSize);
        out.add(krt::FixedText(x, 2) + " " + krt::FixedText(y, 2) +
                (someEmpty && c % 5 == 0 ? " 0" : " 1"));
    }
    return out;
}

/// The planets the generator gives the race clusters with the first-run counts (14 each).
inline LineList Planets(const LineList& clusters) {
    krt::RandomState random;
    LineList planets, scratch;
    krt::GeneratePlanets(random, clusters, krt::GenerateParams{}, planets, scratch, nullptr);
    return planets;
}

/// The settings file of a stored game on the benchmarks' map: its size and scale, and the game's
/// name when one is given.
inline LineList StoredSettings(const std::string& gameName = {}) {
    LineList ini{"[COMMON]", "GameSize=" + std::to_string(kMapSize)};
    if (!gameName.empty())
        ini.add("GameName=" + gameName);
    ini.add("[WORK]");
    ini.add("PixPerYe=" + std::to_string(kScale));
    return ini;
}

/// Writes into `folder` a game of `races` race clusters at random spots, the planets Generate
/// gives them and StoredSettings(gameName).
inline void WriteStoredGame(const QString& folder, int races, const std::string& gameName = {}) {
    const LineList clusters = Clusters(races, false);
    krt::SaveLineFile(folder + "!CL.txt", clusters);
    krt::SaveLineFile(folder + "!PL.txt", Planets(clusters));
    krt::SaveLineFile(folder + "wKRT.ini", StoredSettings(gameName));
}

/// What a million-line folder holds: a planet list or a cluster list.
enum class MillionLines { Planets, Clusters };

/// `count` lines of the list `kind` at random spots of a 250 light-year square (the folder's
/// map is the first run's 200, so some lie outside it), made here rather than kept in the
/// repository: planet lines with the kinds' names (repeated names and numbers among them) and
/// owners "Uninhabited", or cluster lines, half of them race clusters. No settings file.
inline void WriteMillionLineFolder(const QString& folder, MillionLines kind, int count = 1000000) {
    krt::RandomState random;
    LineList lines;
    lines.reserve(static_cast<std::size_t>(count), std::size_t(count) * 96);
    const krt::PlanetKind kinds[] = {krt::PlanetKind::N, krt::PlanetKind::B, krt::PlanetKind::S,
                                     krt::PlanetKind::R, krt::PlanetKind::T};
    for (int i = 0; i < count; ++i) {
        const std::string x = krt::FixedText(krt::RandomReal(random, 0, 250), 2);
        const std::string y = krt::FixedText(krt::RandomReal(random, 0, 250), 2);
        if (kind == MillionLines::Clusters) {
            lines.add(x + " " + y + (krt::RandomBelow(random, 2) ? " 1" : " 0"));
            continue;
        }
        const krt::PlanetKind k = kinds[krt::RandomBelow(random, 5)];
        const krt::KindValues v = krt::DrawKindValues(random, k);
        lines.add(std::to_string(i % 50000 + 1) + " " + x + " " + y + " " +
                  krt::PlanetName(random, k) + " " + krt::FixedText(v.size, 2) + " 0.00 0.00 " +
                  krt::FixedText(v.resources, 2) + " Drive 0.00 0.00 0.00 0.00 <\\Uninhabited\\>");
    }
    krt::SaveLineFile(folder + (kind == MillionLines::Clusters ? "!CL.txt" : "!PL.txt"), lines);
}

/// A started window on an empty folder, shown on the planet list's page, with the map's size.
struct Window {
    QTemporaryDir dir;
    SilentDialogs dialogs;
    std::unique_ptr<TForm1> form;

    Window() {
        form = std::make_unique<TForm1>(dir.path() + QLatin1Char('/'), dialogs);
        form->Timer1->stop();
        form->resize(1200, 900);
        form->show();
        form->Timer1Timer();
        form->SE_SizeM->writeValue(kMapSize);
        form->SE_PixYe->writeValue(kScale);
        form->TN1->setCurrentIndex(1);
    }
    /// Paints the whole window now, the list views and the visible part of the map included.
    void display() {
        QCoreApplication::sendPostedEvents();
        form->repaint();
    }
};

} // namespace krt::bench
