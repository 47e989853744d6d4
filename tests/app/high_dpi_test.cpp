// The window at twice the scale on a screen 1000 device pixels high, the size of a small
// laptop's screen at 2x: the window fits the screen, and every control of the parameter column
// can be scrolled into view. Its own program: the scale and the screen are fixed before the
// application starts.

#include "app/form1.h"
#include "app/param_scroll.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "window_support.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

TEST(HighDpi, TheWindowFitsAShortScreenAndTheParameterColumnScrolls) {
    ASSERT_EQ(qApp->devicePixelRatio(), 2.0);
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_EQ(screen->geometry().size(), QSize(800, 500)); // 1600 x 1000 device pixels

    QTemporaryDir dir;
    krt::test::RecordingDialogs dialogs;
    TForm1 form(dir.path() + QLatin1Char('/'), dialogs);
    form.Timer1->stop();
    form.Timer1Timer();
    form.showMaximized();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QTest::qWait(50); // the layouts settle

    const QRect area = screen->availableGeometry();
    EXPECT_LE(form.minimumHeight(), area.height());
    EXPECT_TRUE(area.contains(form.frameGeometry())) << form.frameGeometry().height();
    // The bottom bar with the About button is on the screen.
    const QRect bar(form.Panel1->mapToGlobal(QPoint(0, 0)), form.Panel1->size());
    EXPECT_TRUE(area.contains(bar));

    auto* scroll = form.findChild<krt::ParameterScroll*>();
    ASSERT_NE(scroll, nullptr);
    EXPECT_TRUE(scroll->verticalScrollBar()->isVisible());
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0);
    // No control is cut off at the right by the scroll bar.
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    EXPECT_GE(scroll->viewport()->width(), scroll->widget()->minimumSizeHint().width());

    // Every control of the column can be brought into view, the last ones by scrolling.
    QList<QWidget*> controls{form.Edit1,    form.SE_SizeM, form.SE_Races,    form.SE_SizeC,
                             form.SE_Trash, form.SE_PixYe, form.SE_SizeGrid, form.CB_What};
    for (QRadioButton* b : form.RG1->findChildren<QRadioButton*>())
        controls << b;
    bool scrolled = false;
    for (QWidget* w : controls) {
        SCOPED_TRACE(w->objectName().toStdString());
        scroll->ensureWidgetVisible(w, 0, 0);
        scrolled |= scroll->verticalScrollBar()->value() > 0;
        const QRect inView(w->mapTo(scroll->viewport(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(inView));
        const QRect onScreen(w->mapToGlobal(QPoint(0, 0)), w->size());
        EXPECT_TRUE(area.contains(onScreen));
    }
    EXPECT_TRUE(scrolled);

    // Tab to the planet type list brings it into view as well.
    scroll->verticalScrollBar()->setValue(0);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    form.SE_SizeGrid->setFocus();
    for (int i = 0; i < 20 && QApplication::focusWidget() != form.CB_What; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.CB_What);
    const QRect list(form.CB_What->mapTo(scroll->viewport(), QPoint(0, 0)), form.CB_What->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(list));
}

} // namespace

int main(int argc, char** argv) {
    // A screen of 1600 x 1000 device pixels at twice the scale.
    QTemporaryDir configDir;
    if (!krt::test::UseOffscreenScreen(configDir, 1600, 1000))
        return 1;
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
