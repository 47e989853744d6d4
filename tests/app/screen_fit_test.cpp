// The window on a screen of 1600 x 1000 pixels, opened maximized as the program opens it: it
// stays on the screen whatever the status line says, and the parameter column shows all four
// page tabs whole. Its own program: the screen is fixed before the application starts.

#include "app/check_page.h"
#include "app/form1.h"
#include "window_support.h"

#include <QFile>
#include <QHelpEvent>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

class ScreenFit : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        folder = dir.path() + QLatin1Char('/');
        krt::test::Spit(folder + "!CL.txt", "40.00 40.00 1\r\n150.00 50.00 1\r\n");
        screen = QGuiApplication::primaryScreen()->availableGeometry();
        ASSERT_EQ(screen.size(), QSize(1600, 1000));
    }
    std::unique_ptr<TForm1> opened() {
        auto form = std::make_unique<TForm1>(folder, dialogs);
        form->Timer1->stop();
        form->showMaximized();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->Timer1Timer();
        QTest::qWait(20); // the layouts settle
        return form;
    }

    QTemporaryDir dir;
    QString folder;
    krt::test::RecordingDialogs dialogs;
    QRect screen;
};

TEST_F(ScreenFit, AVeryLongStatusLineNeverWidensTheWindow) {
    const std::string name(250, 'g');
    krt::test::Spit(folder + "wKRT.ini", "[COMMON]\r\nGameName=" + name + "\r\n");
    auto f = opened();
    ASSERT_EQ(f->gameName(), name);
    f->SpeedButton4Click();
    f->SpeedButton5Click();
    const QString report = folder + QString::fromStdString(name) + ".rep";
    ASSERT_TRUE(QFile::exists(report));
    QTest::qWait(20);

    EXPECT_TRUE(screen.contains(f->frameGeometry())) << f->frameGeometry().width();
    const QRect bar(f->Panel1->mapToGlobal(QPoint(0, 0)), f->Panel1->size());
    EXPECT_TRUE(screen.contains(bar)) << "the About button can be clicked";
    // The label keeps the whole line for the tests and the screen reader; it paints it
    // shortened in the middle, the whole of it in its tooltip.
    const QString whole = f->LabelStatus->text();
    EXPECT_TRUE(whole.endsWith(" — Отчёт записан: " + report)) << whole.toStdString();
    EXPECT_EQ(whole, f->checkPage().statusText());
    EXPECT_EQ(f->LabelStatus->accessibleName(), whole);
    const QPoint at = f->LabelStatus->rect().center();
    QHelpEvent help(QEvent::ToolTip, at, f->LabelStatus->mapToGlobal(at));
    QApplication::sendEvent(f->LabelStatus, &help);
    QTest::qWait(20);
    EXPECT_EQ(QToolTip::text(), whole);
    const QString shown = f->LabelStatus->shownText();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("Расы: 2")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(".rep")) << shown.toStdString();
    EXPECT_LE(f->LabelStatus->fontMetrics().horizontalAdvance(shown),
              f->LabelStatus->contentsRect().width());
}

TEST_F(ScreenFit, AllFourTabsShowWholeAndTheMapPanelIsAboutSquare) {
    auto f = opened();
    EXPECT_TRUE(screen.contains(f->frameGeometry()));
    QTabBar* tabs = f->TN1->tabBar();
    ASSERT_EQ(tabs->count(), 4);
    const QStringList captions{"Делать", "Планеты", "Кластеры", "Проверка"};
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tabs->tabText(i), captions[i]);
        const QRect tab = tabs->tabRect(i);
        EXPECT_TRUE(tabs->rect().contains(tab)) << tab.x() << "+" << tab.width();
        EXPECT_GE(tab.width(), tabs->fontMetrics().horizontalAdvance(captions[i]));
    }
    for (QToolButton* arrow : tabs->findChildren<QToolButton*>())
        EXPECT_FALSE(arrow->isVisible()) << "no scroll arrows";
    // The fitted layout keeps the map's panel about square.
    EXPECT_NEAR(f->Panel3->width(), f->Panel3->height(), 12);
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir configDir;
    if (!krt::test::UseOffscreenScreen(configDir, 1600, 1000))
        return 1;
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
