// The read-only races field and the navy splitter handles in light and dark palettes: the real
// window offscreen, with the palette given to the application or to the window, before or after
// the window exists.

#include "app/form1.h"
#include "app/palette_look.h"
#include "app/spin_edit.h"
#include "window_support.h"

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>

using krt::ContrastRatio;
using krt::test::RecordingDialogs;

namespace {

const QColor kNavy(0, 0, 128);

/// A dark palette as an application sets one by hand: a few roles, the rest left as they were.
QPalette HandMadeDark() {
    QPalette p;
    p.setColor(QPalette::Window, QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(25, 25, 25));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, QColor(53, 53, 53));
    p.setColor(QPalette::ButtonText, Qt::white);
    return p;
}

/// A dark palette worked out by Qt from one window colour, with every role set.
QPalette DerivedDark() {
    return QPalette(QColor(30, 30, 30), QColor(20, 20, 20));
}

QPalette HighContrastBlack() {
    QPalette p(Qt::white, Qt::black, Qt::white, Qt::black, Qt::gray, Qt::white, Qt::white,
               Qt::black, Qt::black);
    return p;
}

class Palettes : public ::testing::Test {
  protected:
    void SetUp() override {
        krt::test::EnsureApp();
        ASSERT_TRUE(dir.isValid());
        light = QApplication::palette();
    }
    void TearDown() override { QApplication::setPalette(light); }

    std::unique_ptr<TForm1> makeForm() {
        auto form = std::make_unique<TForm1>(dir.path() + QLatin1Char('/'), dialogs);
        form->Timer1->stop();
        return form;
    }

    /// The races field's text stands out from its ground, and each navy handle from the
    /// window's ground beside it, as far as text and lines must to be seen.
    static void ExpectReadable(TForm1& f, const char* what) {
        const QPalette field = f.SE_Races->lineEdit()->palette();
        EXPECT_GE(ContrastRatio(field.color(QPalette::Text), field.color(QPalette::Base)), 4.5)
            << what << ": races field";
        const QColor ground = f.palette().color(QPalette::Window);
        for (const char* name : {"Splitter1", "Splitter2"}) {
            auto* handle = f.findChild<QWidget*>(QLatin1String(name));
            EXPECT_GE(ContrastRatio(handle->palette().color(QPalette::Window), ground), 3.0)
                << what << ": " << name;
            EXPECT_TRUE(handle->autoFillBackground()) << name;
        }
    }

    QTemporaryDir dir;
    RecordingDialogs dialogs;
    QPalette light;
};

TEST_F(Palettes, TheLightPaletteKeepsTheSilverFieldAndTheNavyHandles) {
    auto f = makeForm();
    EXPECT_EQ(f->SE_Races->lineEdit()->palette().color(QPalette::Base), QColor(192, 192, 192));
    for (const char* name : {"Splitter1", "Splitter2"})
        EXPECT_EQ(f->findChild<QWidget*>(QLatin1String(name))->palette().color(QPalette::Window),
                  kNavy);
    ExpectReadable(*f, "light");
    // The other fields keep the palette's own ground.
    EXPECT_EQ(f->SE_SizeM->palette().color(QPalette::Base), light.color(QPalette::Base));
}

TEST_F(Palettes, EveryDarkPaletteKeepsTheFieldReadableAndTheHandlesVisible) {
    struct Case {
        const char* name;
        QPalette palette;
    };
    const Case cases[] = {
        {"hand-made dark", HandMadeDark()},
        {"derived dark", DerivedDark()},
        {"high-contrast black", HighContrastBlack()},
    };
    for (const Case& c : cases) {
        {
            QApplication::setPalette(c.palette);
            auto f = makeForm();
            ExpectReadable(*f, c.name);
            QApplication::setPalette(light);
        }
        {
            // Changed while the window is open, on the window itself and then on the whole
            // program, and back: the look follows every change.
            auto f = makeForm();
            f->setPalette(c.palette);
            ExpectReadable(*f, c.name);
            f->setPalette(QPalette());
            QApplication::setPalette(c.palette);
            ExpectReadable(*f, c.name);
            QApplication::setPalette(light);
            EXPECT_EQ(f->findChild<QWidget*>("Splitter1")->palette().color(QPalette::Window), kNavy)
                << c.name;
        }
    }
}

TEST_F(Palettes, TheHandleIsNavyUnlessItWouldSinkIntoTheGround) {
    struct Case {
        QColor ground;
        bool navy;
    };
    for (const Case& c : {Case{Qt::white, true}, Case{QColor(239, 239, 239), true},
                          Case{QColor(128, 128, 128), true}, Case{QColor(53, 53, 53), false},
                          Case{Qt::black, false}}) {
        QPalette p;
        p.setColor(QPalette::Window, c.ground);
        const QColor fill = krt::HandleColour(p);
        EXPECT_EQ(fill == kNavy, c.navy) << c.ground.name().toStdString();
        EXPECT_GE(ContrastRatio(fill, c.ground), 3.0) << c.ground.name().toStdString();
        EXPECT_GT(fill.blue(), fill.red()) << "stays blue";
    }
}

TEST(ContrastRatio, MatchesTheKnownRatios) {
    EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(Qt::white, Qt::black), 21.0, 1e-9);
    EXPECT_NEAR(ContrastRatio(QColor(119, 119, 119), Qt::white), 4.48, 0.01);
    EXPECT_DOUBLE_EQ(ContrastRatio(kNavy, kNavy), 1.0);
}

} // namespace
