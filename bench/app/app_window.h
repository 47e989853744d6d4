#pragma once

// What the window benchmarks share: dialogs that answer OK and show nothing, sample maps, and a
// started window offscreen on an empty folder.

#include "app/dialogs.h"
#include "app/form1.h"
#include "app/map_image.h"
#include "app/spin_edit.h"
#include "generator/cluster_generator.h"
#include "generator/random.h"
#include "text/fields.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <memory>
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
