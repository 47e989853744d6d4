// "Расставить расы…" in the real window offscreen: OK appends exactly the lines the layout gives
// (and a Generate after it the bytes of the same lines clicked or typed), Cancel changes nothing,
// undo and redo take the placing as one step, the preview rings the proposal over the bitmap
// with its figures, a request that cannot be met says so and OK does nothing, and the dialog is
// worked from the keyboard. The dialog is answered through the Dialogs seam.

#include "app/form1.h"
#include "app/layout_dialog.h"
#include "app/line_list_model.h"
#include "app/map_image.h"
#include "app/map_view_widget.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "app/undo_history.h"
#include "files/cp1251.h"
#include "map/records.h"
#include "picture/map_marks.h"
#include "view/map_index.h"
#include "window_support.h"

#include <QAccessible>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QtTest/QTest>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using krt::LayoutDialog;
using krt::LayoutOptions;
using krt::LayoutShape;
using krt::LineList;
using krt::test::RecordingDialogs;
using krt::test::Slurp;
using krt::test::Spit;

namespace {

class LayoutWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        krt::test::EnsureApp();
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
    }
    std::unique_ptr<TForm1> started(const QString& in) {
        auto form = std::make_unique<TForm1>(in, dialogs);
        form->Timer1->stop();
        form->resize(1000, 800);
        form->Timer1Timer();
        return form;
    }
    std::unique_ptr<TForm1> started() { return started(folder); }
    QString path(const char* name) const { return folder + QLatin1String(name); }
    static void setMap(TForm1& f, int size, int radius, int scale) {
        f.SE_SizeM->writeValue(size);
        f.SE_SizeC->writeValue(radius);
        f.SE_PixYe->writeValue(scale);
        f.SpeedButton1Click();
    }
    /// Opens the dialog with the window's button; `act` does what the user does in it.
    void inDialog(TForm1& f, const std::function<void(LayoutDialog&)>& act) {
        dialogs.onModal = [&](QDialog& d) {
            ASSERT_EQ(d.objectName(), "LayoutDialog");
            act(static_cast<LayoutDialog&>(d));
        };
        f.BtnLayout->click();
        dialogs.onModal = {};
    }
    /// Waits until the preview of the fields' request is shown.
    static bool settled(LayoutDialog& d) {
        return QTest::qWaitFor([&] { return !d.previewPending(); }, 5000);
    }

    QTemporaryDir dir;
    QString folder;
    RecordingDialogs dialogs;
};

LayoutOptions Request(LayoutShape shape, int races, int empties, int seed) {
    LayoutOptions o;
    o.shape = shape;
    o.races = races;
    o.empties = empties;
    o.seed = seed;
    return o;
}

int Preview(const QImage& shown, const QRect& area) {
    int n = 0;
    const QRect a = area & shown.rect();
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x) {
            const QColor c = shown.pixelColor(x, y);
            const QColor race = krt::PreviewRaceColour();
            n += std::abs(c.red() - race.red()) < 40 && std::abs(c.green() - race.green()) < 40 &&
                 std::abs(c.blue() - race.blue()) < 40;
        }
    return n;
}

QImage Shown(TForm1& f) {
    return f.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The dialog's OK against the same lines placed by hand: a lattice clicked at scale 4 (its
// centres lie on quarters of a light year, whole pixels there), a spread with empty clusters
// typed into the cluster file. A Generate after either gives the same planets, map and files.
TEST_F(LayoutWindow, OkAppendsTheLayoutsLinesAndGenerateGivesTheBytesOfTheSameLinesPlacedByHand) {
    struct Case {
        const char* name;
        const char* there; // the cluster already on the map
        LayoutOptions options;
        bool clicked;
    };
    const Case cases[] = {
        {"lattice, clicked", "100.00 100.00 0", Request(LayoutShape::Lattice, 4, 0, 0), true},
        {"spread with empty clusters, typed", "40.00 40.00 1",
         Request(LayoutShape::Spread, 7, 2, 41), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir byDialog, byHand;
        const QString a = byDialog.path() + "/", b = byHand.path() + "/";
        const std::string there = std::string(c.there) + "\r\n";
        Spit(a + "!CL.txt", there);
        Spit(b + "!CL.txt", there);
        const LineList existing{c.there};
        const krt::LayoutResult expected = krt::LayOutRaces(200, 25, existing, c.options);
        ASSERT_TRUE(expected.ok) << krt::FromCp1251(expected.message).toStdString();

        QImage dialogMap;
        {
            auto f = started(a);
            setMap(*f, 200, 25, 4);
            inDialog(*f, [&](LayoutDialog& d) {
                d.setOptions(c.options);
                d.okButton->click();
            });
            LineList want = existing;
            want.append(expected.lines);
            EXPECT_EQ(f->clusters(), want) << "exactly the layout's lines, after the ones there";
            EXPECT_EQ(f->clusterModel().rowCount(), want.count()) << "the list shows them";
            EXPECT_TRUE(f->mapView().previewRings().empty()) << "the rings left with the dialog";
            EXPECT_TRUE(
                f->LabelStatus->text().contains(QStringLiteral("кластеры: %1, ").arg(want.count())))
                << "the check follows: " << f->LabelStatus->text().toStdString();
            EXPECT_TRUE(f->LabelStatus->text().contains(" — Расставлено: "))
                << f->LabelStatus->text().toStdString();
            f->SpeedButton4->click();
            dialogMap = f->Image1->image().copy();
            ASSERT_TRUE(f->FormCloseQuery());
        }
        {
            if (c.clicked) {
                auto f = started(b);
                setMap(*f, 200, 25, 4);
                for (int i = 0; i < expected.lines.count(); ++i) {
                    const krt::ClusterReading r = krt::ReadClusterLine(expected.lines.get(i));
                    ASSERT_EQ(std::fmod(r.x * 4, 1.0), 0.0) << expected.lines.get(i);
                    ASSERT_EQ(std::fmod(r.y * 4, 1.0), 0.0) << expected.lines.get(i);
                    f->RG1->setItemIndex(r.isRace() ? krt::PlaceRaceCluster
                                                    : krt::PlaceEmptyCluster);
                    f->Image1MouseDown(static_cast<int>(r.x * 4), static_cast<int>(r.y * 4));
                }
                f->SpeedButton4->click();
                EXPECT_EQ(f->Image1->image(), dialogMap);
                ASSERT_TRUE(f->FormCloseQuery());
            } else {
                std::string typed = there;
                for (const std::string& line : expected.lines.toStrings())
                    typed += line + "\r\n";
                Spit(b + "!CL.txt", typed);
                auto f = started(b);
                setMap(*f, 200, 25, 4);
                f->SpeedButton4->click();
                EXPECT_EQ(f->Image1->image(), dialogMap);
                ASSERT_TRUE(f->FormCloseQuery());
            }
        }
        EXPECT_EQ(Slurp(a + "!CL.txt"), Slurp(b + "!CL.txt"));
        EXPECT_EQ(Slurp(a + "!PL.txt"), Slurp(b + "!PL.txt"));
        EXPECT_GT(Slurp(a + "!PL.txt").size(), 1000u) << "the races have their planets";
    }
    EXPECT_TRUE(dialogs.errors().empty());
}

// Cancel after looking at several proposals: the lists, the random source, the race count, the
// map, the undo history and the journal are as they were, and the rings are gone.
TEST_F(LayoutWindow, CancelLeavesEverythingAsItWas) {
    Spit(path("!CL.txt"), "40.00 40.00 1\r\n");
    Spit(path("wKRT.journal"), "");
    {
        auto f = started();
        setMap(*f, 200, 25, 2);
        f->RG1->setItemIndex(krt::PlaceSinglePlanet);
        f->CB_What->setCurrentIndex(3);
        f->Image1MouseDown(20, 30); // the random source moves on from 0
        const krt::Snapshot before = f->game().snapshot();
        const QImage map = f->Image1->image().copy();
        const int steps = f->history().stack().count();
        const QString status = f->LabelStatus->text();
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_unknown}) {
            inDialog(*f, [&](LayoutDialog& d) {
                d.setOptions(Request(LayoutShape::Spread, 10, 2, 5));
                ASSERT_TRUE(settled(d));
                EXPECT_EQ(f->mapView().previewRings().size(), 12u) << d.figuresText().toStdString();
                d.nextSeedButton->click();
                d.shapeField->setCurrentIndex(1);
                ASSERT_TRUE(settled(d));
                if (key == Qt::Key_Escape) {
                    d.show();
                    QTest::keyClick(&d, key);
                    EXPECT_FALSE(d.isVisible());
                } else {
                    d.cancelButton->click();
                }
            });
            EXPECT_EQ(f->game().snapshot(), before);
            EXPECT_EQ(f->Image1->image(), map);
            EXPECT_EQ(f->history().stack().count(), steps);
            EXPECT_TRUE(f->mapView().previewRings().empty());
            EXPECT_EQ(f->LabelStatus->text(), status);
        }
        ASSERT_TRUE(f->FormCloseQuery());
    }
    const std::string journal = Slurp(path("wKRT.journal"));
    EXPECT_NE(journal.find("\r\nplace "), std::string::npos);
    EXPECT_EQ(journal.find("layout"), std::string::npos) << journal;
}

TEST_F(LayoutWindow, UndoTakesTheWholePlacingBackInOneStepAndRedoPutsItBack) {
    Spit(path("!CL.txt"), "40.00 40.00 1\r\n160.00 160.00 0\r\n");
    auto f = started();
    setMap(*f, 200, 20, 2);
    const krt::Snapshot before = f->game().snapshot();
    const QImage map = f->Image1->image().copy();
    const int steps = f->history().stack().count();
    inDialog(*f, [](LayoutDialog& d) {
        d.setOptions(Request(LayoutShape::Spread, 10, 2, 3));
        d.okButton->click();
    });
    const krt::Snapshot after = f->game().snapshot();
    ASSERT_EQ(after.clusters.count(), 14);
    EXPECT_EQ(after.random, before.random) << "the layout draws nothing from the game's source";
    EXPECT_EQ(f->history().stack().count(), steps + 1) << "one step";

    f->history().undoButton()->click();
    EXPECT_EQ(f->game().snapshot(), before);
    EXPECT_EQ(f->clusterModel().rowCount(), 2);
    EXPECT_EQ(f->Image1->image(), map) << "the map without them";
    f->history().redoButton()->click();
    EXPECT_EQ(f->game().snapshot(), after);
    EXPECT_EQ(f->clusterModel().rowCount(), 14);
    EXPECT_FALSE(f->history().stack().canRedo());
}

// The proposal is ringed over the bitmap, never into it, and follows the fields; the figures
// under the fields are the layout's, and a screen reader reads them as the label's name.
TEST_F(LayoutWindow, ThePreviewRingsTheProposalOverTheMapAndWritesItsFigures) {
    auto f = started();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    setMap(*f, 200, 25, 2);
    f->mapView().actualSizeAction->trigger();
    const QImage map = f->Image1->image().copy();
    ASSERT_EQ(Preview(Shown(*f), map.rect()), 0);
    inDialog(*f, [&](LayoutDialog& d) {
        d.setOptions(Request(LayoutShape::Lattice, 9, 0, 0));
        ASSERT_TRUE(settled(d));
        const krt::LayoutResult& shown = d.preview();
        ASSERT_TRUE(shown.ok);
        EXPECT_EQ(shown.lines, krt::LayOutRaces(200, 25, LineList{}, d.options()).lines);
        const auto& rings = f->mapView().previewRings();
        ASSERT_EQ(rings.size(), 9u);
        for (int i = 0; i < 9; ++i) {
            const krt::MapSpot spot = *krt::ClusterSpot(shown.lines.get(i), 2, 25);
            EXPECT_EQ(rings[i].spot.x, spot.x);
            EXPECT_EQ(rings[i].spot.y, spot.y);
            EXPECT_EQ(rings[i].spot.radius, 50);
            EXPECT_TRUE(rings[i].race);
        }
        // On the circle the map would draw there, at its four points of the compass.
        const QImage s = Shown(*f);
        const krt::MapSpot c = rings[4].spot;
        for (QPoint at : {QPoint(c.x + 50, c.y), QPoint(c.x - 50, c.y), QPoint(c.x, c.y + 50),
                          QPoint(c.x, c.y - 50)})
            EXPECT_GT(Preview(s, QRect(at - QPoint(2, 2), QSize(5, 5))), 0) << at.x() << at.y();
        EXPECT_EQ(f->Image1->image(), map) << "over the bitmap, not in it";

        const QString figures = QStringLiteral(
            "Будет поставлено: 9 рас, 0 пустых кластеров\nДо ближайшей чужой расы, св.лет "
            "(через край карты):\nнаименьшее 66.66, наибольшее 66.66, мин/макс 1.00\n");
        EXPECT_TRUE(d.figuresLabel->text().startsWith(figures))
            << d.figuresLabel->text().toStdString();
        EXPECT_TRUE(d.figuresLabel->text().contains(QStringLiteral("Решётка 3 x 3")))
            << d.figuresLabel->text().toStdString();
        QAccessibleInterface* label = QAccessible::queryAccessibleInterface(d.figuresLabel);
        EXPECT_EQ(label->text(QAccessible::Name), d.figuresLabel->text());
        EXPECT_FALSE(d.seedField->isEnabled()) << "a lattice draws nothing at random";

        // A change of a field: the preview follows once the delay has passed.
        d.racesField->setValue(4);
        d.emptiesField->setValue(1);
        EXPECT_TRUE(d.previewPending());
        ASSERT_TRUE(settled(d));
        EXPECT_EQ(rings.size(), 5u);
        EXPECT_FALSE(rings[4].race);
        EXPECT_TRUE(d.figuresLabel->text().startsWith(
            QStringLiteral("Будет поставлено: 4 расы, 1 пустой кластер\n")));

        // Another seed, another spread; the same seed again, the same one.
        d.racesField->setValue(6);
        d.shapeField->setCurrentIndex(0);
        d.wrapField->setChecked(false);
        ASSERT_TRUE(settled(d));
        const LineList seed0 = d.preview().lines;
        EXPECT_TRUE(d.figuresLabel->text().contains(QStringLiteral("(по прямой)")));
        d.nextSeedButton->click();
        EXPECT_EQ(d.seedField->text(), "1");
        ASSERT_TRUE(settled(d));
        EXPECT_NE(d.preview().lines, seed0);
        d.seedField->setText(QStringLiteral("0"));
        ASSERT_TRUE(settled(d));
        EXPECT_EQ(d.preview().lines, seed0);
        d.cancelButton->click();
    });
    EXPECT_TRUE(f->mapView().previewRings().empty());
    EXPECT_EQ(Preview(Shown(*f), map.rect()), 0);
}

TEST_F(LayoutWindow, ARequestThatCannotBeMetShowsItsMessageAndOkDoesNothing) {
    Spit(path("!CL.txt"), "100.00 100.00 0\r\n");
    auto f = started();
    setMap(*f, 200, 25, 2);
    struct Case {
        LayoutOptions options;
        const char* seed; // the seed field's text, when not the options' seed
        const char* message;
    };
    const Case cases[] = {
        {Request(LayoutShape::Spread, 16, 0, 0), nullptr,
         "16 рас радиуса 25 не помещаются на карте 200 св.лет без перекрытия: не более 12"},
        {Request(LayoutShape::Ring, 12, 0, 0), nullptr,
         "12 рас радиуса 25 не помещаются на кольце вокруг центра карты 200 св.лет без "
         "перекрытия: не более 9"},
        {Request(LayoutShape::Spread, 3, 0, 0), "4294967296",
         "Зерно расстановки: целое число от 0 до 4294967295"},
        {Request(LayoutShape::Spread, 0, 0, 0), nullptr,
         "Нечего расставлять: рас и пустых кластеров 0"},
    };
    const krt::Snapshot before = f->game().snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        inDialog(*f, [&](LayoutDialog& d) {
            d.setOptions(c.options);
            if (c.seed)
                d.seedField->setText(QString::fromLatin1(c.seed));
            ASSERT_TRUE(settled(d));
            EXPECT_EQ(d.figuresLabel->text().toStdString(), c.message);
            EXPECT_FALSE(d.okButton->isEnabled());
            EXPECT_TRUE(f->mapView().previewRings().empty());
            d.show();
            QTest::keyClick(d.racesField, Qt::Key_Return);
            d.accept();
            EXPECT_TRUE(d.isVisible()) << "OK did not close it";
            d.reject();
        });
        EXPECT_EQ(f->game().snapshot(), before);
    }
    EXPECT_EQ(f->history().stack().count(), 0);
}

// Ctrl+L opens the dialog; Tab goes through its fields in order, each named for a screen
// reader, Enter is OK and Esc is Cancel.
TEST_F(LayoutWindow, CtrlLOpensTheDialogWhichIsWorkedFromTheKeyboard) {
    auto f = started();
    setMap(*f, 200, 25, 2);
    f->show();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    const LineList before = f->clusters();
    bool opened = false;
    dialogs.onModal = [&](QDialog& shown) {
        opened = true;
        auto& d = static_cast<LayoutDialog&>(shown);
        // Offscreen the dialog shown from within the window's key press does not become the
        // active window: the keys go to the dialog's own focus widget.
        d.show();
        EXPECT_EQ(d.focusWidget(), d.racesField);
        const std::pair<QWidget*, const char*> stops[] = {
            {d.racesField, "Число рас"},
            {d.emptiesField, "Число пустых кластеров"},
            {d.shapeField, "Расположение"},
            {d.seedField, "Зерно"},
            {d.nextSeedButton, "Другое зерно"},
            {d.wrapField, "Расстояния через край карты"},
            {d.marginField, "Не ближе радиуса к краю карты"},
            {d.figuresLabel, nullptr},
            {d.okButton, "OK"},
            {d.cancelButton, "Отмена"},
        };
        for (const auto& [widget, name] : stops) {
            SCOPED_TRACE(widget->objectName().toStdString());
            EXPECT_EQ(d.focusWidget(), widget);
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
            if (widget == d.shapeField) {
                // Qt on Linux names a drop-down list by its current item; its label comes
                // through the "labelled by" relation.
                QStringList labels;
                for (const auto& [other, relation] : iface->relations(QAccessible::Label))
                    labels << other->text(QAccessible::Name);
                EXPECT_TRUE(labels.contains(QString::fromUtf8(name)))
                    << labels.join(", ").toStdString();
            } else {
                EXPECT_EQ(iface->text(QAccessible::Name),
                          name ? QString::fromUtf8(name) : d.figuresLabel->text());
            }
            QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
        }
        EXPECT_EQ(d.focusWidget(), d.racesField) << "round to the first field";
        d.racesField->selectAll();
        QTest::keyClicks(d.racesField, "3");
        QTest::keyClick(d.racesField, Qt::Key_Return);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(d.result(), QDialog::Accepted);
    };
    QTest::keySequence(f.get(), QKeySequence(Qt::CTRL | Qt::Key_L));
    dialogs.onModal = {};
    ASSERT_TRUE(opened);
    EXPECT_EQ(f->clusters().count(), before.count() + 3);
    EXPECT_EQ(f->layoutDialog().options().races, 3) << "the fields are kept for the next time";

    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(f->BtnLayout);
    EXPECT_EQ(button->text(QAccessible::Name), "Расставить расы…");
    EXPECT_TRUE(button->text(QAccessible::Description).endsWith("Клавиши: Ctrl+L"))
        << button->text(QAccessible::Description).toStdString();
}

} // namespace
