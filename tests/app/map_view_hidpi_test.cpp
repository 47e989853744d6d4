// The map on a screen of scale factor 2: the bitmap is shown one bitmap pixel per device pixel
// at actual size, and as hard 2 x 2 squares of device pixels at zoom 2, never scaled up by the
// screen's factor; clicks find the same bitmap pixel.

#include "app/form1.h"
#include "app/map_image.h"
#include "app/map_view_widget.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "window_support.h"

#include <QAction>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace {

TEST(MapViewHighDpi, OneBitmapPixelPerDevicePixelAndClicksThroughTheScreensFactor) {
    qputenv("QT_SCALE_FACTOR", "2");
    krt::test::EnsureApp();
    QTemporaryDir dir;
    krt::test::RecordingDialogs dialogs;
    TForm1 f(dir.path() + QLatin1Char('/'), dialogs);
    f.Timer1->stop();
    f.resize(1000, 800);
    f.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));
    f.Timer1Timer();
    ASSERT_EQ(f.Image1->deviceRatio(), 2);
    f.SE_SizeM->writeValue(100);
    f.SE_PixYe->writeValue(3); // 300 pixels
    f.SE_SizeGrid->writeValue(50);
    f.SpeedButton1Click();
    const QImage bitmap = f.Image1->image().convertToFormat(QImage::Format_RGB32);

    // The start fits: 300 device pixels fit, so the map is shown at 1 bitmap pixel per device
    // pixel, 150 logical pixels a side.
    EXPECT_EQ(f.Image1->zoom(), 1);
    EXPECT_EQ(f.Image1->size(), QSize(150, 150));
    QImage shown = f.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), bitmap.size());
    EXPECT_EQ(shown, bitmap);

    f.mapView().zoomInAction->trigger();
    EXPECT_EQ(f.Image1->size(), QSize(300, 300));
    shown = f.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(600, 600));
    bool hard = true;
    for (int y = 0; y < 600 && hard; ++y)
        for (int x = 0; x < 600 && hard; ++x)
            hard = shown.pixel(x, y) == bitmap.pixel(x / 2, y / 2);
    EXPECT_TRUE(hard);

    // Logical (60, 90) is device (120, 180), bitmap pixel (60, 90) at zoom 2: 20, 30 light years.
    QRadioButton* empty = f.RG1->button(2);
    QTest::mouseClick(empty, Qt::LeftButton, Qt::NoModifier, QPoint(4, empty->height() / 2));
    QTest::mouseClick(f.Image1, Qt::LeftButton, Qt::NoModifier, QPoint(60, 90));
    ASSERT_EQ(f.clusters().count(), 1);
    EXPECT_EQ(f.clusters().get(0), "20.00 30.00 0");
}

} // namespace
