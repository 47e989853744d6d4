// The view around the map in the real window offscreen: zoom and fit, the wheel, clicks and the
// readout through the zoom, the status line on a map too large to draw, the tooltip, the ring of
// the selected line, the kind marks and the picture export.

#include "app/check_page.h"
#include "app/form1.h"
#include "app/map_image.h"
#include "app/map_view_widget.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "picture/map_marks.h"
#include "picture/picture_export.h"
#include "window_support.h"

#include <QAction>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest/QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>

using krt::LineList;
using krt::test::RecordingDialogs;
using krt::test::Slurp;

namespace {

const char* const kHomeWorld =
    "1 50.00 50.00 HW-0100-12 1000.00 1000.00 1000.00 10.00 Drive 0.00 0.00 0.00 1000.00 "
    "<\\Race001\\>";
// Half a light year to the right of the home world: at scale 2 that is x = 50.50 * 2 = 101, one
// pixel beside it, so a pointer on the home world reaches both.
const char* const kTrash =
    "2 50.50 50.00 T-0200-34 5.50 0.00 0.00 0.40 Drive 0.00 0.00 0.00 0.00 <\\Uninhabited\\>";
// A short line that still counts as a planet: it stops after the eighth field, so it has no owner,
// and its name begins with no known kind.
const char* const kOddOne = "3 50.00 50.00 Q-1-1 7 0 0 1";

// The area is clipped to the image first, so an area wholly outside gives no pixels and the answer
// false. An EXPECT_FALSE on such an area would pass without testing anything, so keep the
// rectangles inside the picture.
bool AnyPixel(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    const QRect a = area & image.rect();
    // QRect's bottom() and right() are the last row and column inside it, hence the <=. An empty
    // intersection has bottom() above top() and the loops do not run.
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (test(image.pixelColor(x, y)))
                return true;
    return false;
}

// Clips like AnyPixel, but visits the whole area and adds 1 for each match, for checks that a few
// stray pixels must not satisfy.
int Count(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test) {
    int n = 0;
    const QRect a = area & image.rect();
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            n += test(image.pixelColor(x, y));
    return n;
}

// Accepts near-white from 250 in each channel, so a slightly blended edge of a ring still counts,
// while a grey such as 192 does not.
bool IsWhite(QColor c) {
    return c.red() >= 250 && c.green() >= 250 && c.blue() >= 250;
}

// GoogleTest builds a new fixture for each test, so each has its own folder and settings file and
// its own recorder. The windows are locals of the test bodies and are gone before the folder and
// the recorder they work with.
class MapView : public ::testing::Test {
  protected:
    // The application object has to exist before a widget is made. A failed ASSERT here keeps the
    // test body from running.
    void SetUp() override {
        krt::test::EnsureApp();
        ASSERT_TRUE(dir.isValid());
        // The slash at the end belongs to the value: the tests append file names directly, as in
        // folder + "map.png".
        folder = dir.path() + QLatin1Char('/');
    }

    /// A window after its start-up, 1000 x 800, showing the map as the start-up fitted it.
    std::unique_ptr<TForm1> started() {
        auto form = std::make_unique<TForm1>(folder, dialogs);
        // The start-up is called by hand below. Left running, the timer could fire during a later
        // wait for events and run it at an unplanned moment.
        form->Timer1->stop();
        form->resize(1000, 800);
        form->show();
        // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
        // function that returns one. The wait comes before the start-up so that the map is fitted
        // to the view's real size.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->Timer1Timer();
        return form;
    }
    // Fills in the fields; the tests then press SpeedButton1 to draw. The map is size * scale
    // pixels a side, so 200 at scale 5 gives 1000, and a cluster's radius in pixels is radius *
    // scale.
    static void setMap(TForm1& f, int size, int scale, int grid, int radius) {
        f.SE_SizeM->writeValue(size);
        f.SE_PixYe->writeValue(scale);
        f.SE_SizeGrid->writeValue(grid);
        f.SE_SizeC->writeValue(radius);
    }
    // Clicks 4 pixels from the left edge, on the round indicator. A radio button ignores clicks
    // beside its indicator and text, which the middle of a wide button may be. A click on the map
    // then adds a line ending in 1 in mode 1 and in 0 in mode 2.
    static void chooseMode(TForm1& f, int mode) {
        QRadioButton* b = f.RG1->button(mode);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(4, b->height() / 2));
    }
    // Sends the move straight to Image1 with no button held, so the result does not depend on
    // where the real pointer is and is there when the call returns.
    static void moveTo(TForm1& f, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, f.Image1->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(f.Image1, &move);
    }
    // The position is in the viewport's coordinates, not the map's. The delta is in eighths of a
    // degree, 120 to a usual notch; the pixel delta stays empty, so the angle is all the handler
    // gets.
    static void wheel(TForm1& f, QPoint atViewport, QPoint delta, Qt::KeyboardModifiers keys) {
        QWidget* v = f.ScrollBox1->viewport();
        QWheelEvent e(atViewport, v->mapToGlobal(atViewport), QPoint(), delta, Qt::NoButton, keys,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(v, &e);
    }
    /// What Image1 shows, as painted at its zoom.
    static QImage shown(TForm1& f) {
        // One common format for every comparison: QImage's == takes two images of different
        // formats as different, even if they show the same colours.
        return f.Image1->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // The size the viewport has without scroll bars, so what a fit is measured against does not
    // change with the bars being shown at that moment.
    static QSize room(TForm1& f) { return f.ScrollBox1->maximumViewportSize(); }

    QTemporaryDir dir;
    QString folder;
    RecordingDialogs dialogs;
};

// ---- zoom ---------------------------------------------------------------------------------

TEST_F(MapView, FitsOnStartAndRedrawUntilTheUserZoomsNeverEnlargingUnlessAsked) {
    auto f = started();
    krt::MapViewControls& view = f->mapView();
    // The start-up drew the default map, 200 light years at scale 2: 400 pixels fit as they are.
    EXPECT_EQ(f->Image1->zoom(), 1);

    setMap(*f, 200, 5, 100, 25); // 1000 pixels: shrunk into the view
    f->SpeedButton1Click();
    const double fitted = f->Image1->zoom();
    EXPECT_LT(fitted, 1);
    EXPECT_LE(f->Image1->width(), room(*f).width());
    EXPECT_LE(f->Image1->height(), room(*f).height());
    // A fit is limited by the tighter of the two sides, and which one that is depends on the
    // window's layout, so either may be the one filled. One pixel is left for rounding.
    EXPECT_TRUE(f->Image1->width() >= room(*f).width() - 1 ||
                f->Image1->height() >= room(*f).height() - 1)
        << "the view is used to one of its sides";
    EXPECT_EQ(f->SE_PixYe->readValue(), 5) << "the zoom never changes the scale";
    EXPECT_EQ(view.zoomLabel->text(), krt::ZoomText(fitted));

    // Zoomed by the user: a redraw keeps the zoom, at any map size.
    view.zoomOutAction->trigger();
    // From a fitted value the zoom goes to the next fixed step, not by a factor. One half is exact
    // in binary, so the doubles can be compared with ==.
    EXPECT_EQ(f->Image1->zoom(), 0.5) << "the next step below the fitted zoom";
    // 100 * 2 = 200 pixels would fit at actual size, so a zoom still at 0.5 shows that the redraw
    // did not fit the map again.
    setMap(*f, 100, 2, 50, 25);
    f->SpeedButton1Click();
    EXPECT_EQ(f->Image1->zoom(), 0.5);
    EXPECT_FALSE(view.fitting());

    // Asked to fit, a small map is enlarged by a whole number and stays fitted on redraws.
    view.fitAction->trigger();
    // The integer division gives the whole factor: with a shorter side of 650, 650 / 200 = 3 and
    // the map is shown 600 pixels a side.
    const int whole = std::min(room(*f).width(), room(*f).height()) / 200;
    EXPECT_EQ(f->Image1->zoom(), whole);
    EXPECT_EQ(f->Image1->size(), QSize(200 * whole, 200 * whole));
    setMap(*f, 100, 5, 50, 25);
    f->SpeedButton1Click();
    // The redrawn map has 100 * 5 = 500 pixels, so the factor is worked out anew. This formula
    // needs a view of at least 500 pixels a side, as below that it would give 0.
    EXPECT_EQ(f->Image1->zoom(), std::min(room(*f).width(), room(*f).height()) / 500);

    view.actualSizeAction->trigger();
    EXPECT_EQ(f->Image1->zoom(), 1);
    EXPECT_EQ(f->Image1->size(), QSize(500, 500));

    // The zoom is no setting: the file keeps the scale and gains nothing.
    ASSERT_TRUE(f->FormCloseQuery());
    const std::string ini = Slurp(folder + "wKRT.ini");
    EXPECT_NE(ini.find("PixPerYe=5\r\n"), std::string::npos);
    // Searched without its first letter, so that both "Zoom" and "zoom" would be found.
    EXPECT_EQ(ini.find("oom"), std::string::npos);
}

TEST_F(MapView, ZoomStepsStopAtTheirEndsAndTheKeysAreBound) {
    auto f = started();
    krt::MapViewControls& view = f->mapView();
    // Starts from exactly 1, whatever zoom the fit at start-up chose.
    view.actualSizeAction->trigger();
    std::vector<double> in;
    // Seven steps lead from 1 to 16; the last three triggers must leave the zoom there.
    for (int i = 0; i < 10; ++i) {
        view.zoomInAction->trigger();
        in.push_back(f->Image1->zoom());
    }
    EXPECT_EQ(in, (std::vector<double>{2, 3, 4, 6, 8, 12, 16, 16, 16, 16}));
    EXPECT_FALSE(view.zoomInAction->isEnabled());
    EXPECT_EQ(view.zoomLabel->text(), QString::fromUtf8("1\u2009600 %"));
    // More triggers than there are steps between 16 and 1/16, so the lower end is surely reached
    // and then pushed against.
    for (int i = 0; i < 20; ++i)
        view.zoomOutAction->trigger();
    EXPECT_EQ(f->Image1->zoom(), 1.0 / 16);
    EXPECT_FALSE(view.zoomOutAction->isEnabled());

    const std::pair<QAction*, QKeySequence> keys[] = {
        {view.zoomInAction, QKeySequence(Qt::CTRL | Qt::Key_Plus)},
        {view.zoomOutAction, QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        {view.actualSizeAction, QKeySequence(Qt::CTRL | Qt::Key_0)},
        {view.fitAction, QKeySequence(Qt::CTRL | Qt::Key_9)},
        {view.savePictureAction, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
    };
    for (auto [action, key] : keys) {
        EXPECT_TRUE(action->shortcuts().contains(key)) << action->objectName().toStdString();
        // An action's shortcut works across the window only if the action is added to a widget
        // there. Added to the form itself, it does not depend on which child has the focus.
        EXPECT_TRUE(f->actions().contains(action)) << "works wherever the focus is";
    }
    EXPECT_EQ(view.marksAction->text(), "Типы планет цветом");
    EXPECT_FALSE(view.marksAction->isChecked()) << "off by default";
    EXPECT_EQ(view.savePictureAction->text(), "Сохранить картинку…");
}

// The per cent is rounded to the nearest whole, not cut off: 0.599 gives 59.9 and so 60, 1/16
// gives 6.25 and so 6, 123.4567 gives 12345.67 and so 12 346.
TEST(ZoomText, WholePerCentWithThinSpacesBetweenThousands) {
    const QString thin(QChar(0x2009));
    const std::pair<double, QString> cases[] = {
        {1.0 / 16, "6 %"},
        {0.599, "60 %"},
        {1, "100 %"},
        {6, "600 %"},
        {12, "1" + thin + "200 %"},
        {16, "1" + thin + "600 %"},
        {123.4567, "12" + thin + "346 %"},
    };
    for (const auto& [zoom, text] : cases)
        EXPECT_EQ(krt::ZoomText(zoom), text) << zoom;
}

// Dragging the navy splitter towards the map shrinks the map's field with its column: the map
// is never hidden under the parameter column, scroll bars reach what no longer fits, and Ctrl+9
// fits the map into the field that is left.
TEST_F(MapView, TheMapFieldFollowsItsColumnWhenTheSplitterMoves) {
    auto f = started();
    setMap(*f, 200, 3, 100, 25); // 600 pixels
    f->SpeedButton1Click();
    f->mapView().actualSizeAction->trigger();
    const QList<int> sizes = f->RowSplitter->sizes();
    // What the second pane loses the third gains. With the sum unchanged the splitter has no need
    // to spread a difference over its panes.
    f->RowSplitter->setSizes({sizes[0], sizes[1] - 300, sizes[2] + 300});
    // Layout changes may still be waiting as posted events, so they are let through before any
    // geometry is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(f->ScrollBox1->geometry(), f->Panel3->contentsRect());
    // The two widgets have different parents, so both rectangles are brought into the window's
    // coordinates before they are compared.
    const QRect field(f->ScrollBox1->mapTo(f.get(), QPoint(0, 0)), f->ScrollBox1->size());
    const QRect params(f->GroupBox1->mapTo(f.get(), QPoint(0, 0)), f->GroupBox1->size());
    EXPECT_FALSE(field.intersects(params)) << "nothing of the map lies under the column beside";
    // The condition for the checks that follow: with 600 pixels or more the whole map would fit
    // and no scroll bar would be due.
    ASSERT_LT(f->ScrollBox1->viewport()->width(), 600);
    EXPECT_TRUE(f->ScrollBox1->horizontalScrollBar()->isVisible());
    EXPECT_GT(f->ScrollBox1->horizontalScrollBar()->maximum(), 0);

    // The key goes to the window and not to the map, so it has to work as a shortcut.
    QTest::keyClick(f.get(), Qt::Key_9, Qt::ControlModifier);
    QCoreApplication::processEvents();
    EXPECT_LT(f->Image1->zoom(), 1);
    EXPECT_LE(f->Image1->width(), f->ScrollBox1->viewport()->width());
    EXPECT_LE(f->Image1->height(), f->ScrollBox1->viewport()->height());
    EXPECT_FALSE(f->ScrollBox1->horizontalScrollBar()->isVisible());

    // The bottom splitter likewise: the field keeps to its panel.
    f->ColumnSplitter->setSizes({200, 400});
    QCoreApplication::processEvents();
    EXPECT_EQ(f->ScrollBox1->geometry(), f->Panel3->contentsRect());
}

TEST_F(MapView, CtrlWheelZoomsAtThePointerAndTheWheelScrolls) {
    auto f = started();
    setMap(*f, 200, 5, 100, 25);
    f->SpeedButton1Click();
    // At actual size the map is 1000 pixels a side, larger than the view, so the bars have room to
    // move and hold the point under the pointer.
    f->mapView().actualSizeAction->trigger();
    QWidget* v = f->ScrollBox1->viewport();
    const QPoint pointer(300, 200);
    // Goes from the viewport to Image1, which takes in the scroll position, and from there through
    // the zoom to a bitmap position. The same screen point can thus be compared before and after a
    // zoom.
    auto underPointer = [&] {
        return f->Image1->bitmapPosition(f->Image1->mapFrom(v, QPointF(pointer)));
    };
    const QPointF before = underPointer();

    wheel(*f, pointer, {0, 240}, Qt::ControlModifier); // two steps in
    EXPECT_EQ(f->Image1->zoom(), 3);
    // Scroll bars hold whole pixels, so the point cannot be held exactly; half a bitmap pixel is
    // allowed.
    EXPECT_NEAR(underPointer().x(), before.x(), 0.5);
    EXPECT_NEAR(underPointer().y(), before.y(), 0.5);
    // 60 is half of 120. The first half has to be remembered, since the second one completes the
    // notch and makes the single step from 3 to 2.
    wheel(*f, pointer, {0, -60}, Qt::ControlModifier);
    EXPECT_EQ(f->Image1->zoom(), 3) << "half a notch does nothing yet";
    wheel(*f, pointer, {0, -60}, Qt::ControlModifier);
    EXPECT_EQ(f->Image1->zoom(), 2);
    EXPECT_NEAR(underPointer().x(), before.x(), 0.5);

    QScrollBar* h = f->ScrollBox1->horizontalScrollBar();
    QScrollBar* vert = f->ScrollBox1->verticalScrollBar();
    // Read only now, because zooming at the pointer has moved both bars.
    const int h0 = h->value(), v0 = vert->value();
    wheel(*f, pointer, {0, -120}, Qt::ShiftModifier);
    EXPECT_GT(h->value(), h0);
    EXPECT_EQ(vert->value(), v0);
    wheel(*f, pointer, {0, -120}, Qt::NoModifier);
    EXPECT_GT(vert->value(), v0);
    EXPECT_EQ(f->Image1->zoom(), 2);
}

// A click places on the same bitmap pixel, and the readout names it, at every zoom.
TEST_F(MapView, ClicksAndTheReadoutFindTheSameBitmapPixelAtEveryZoom) {
    auto f = started();
    setMap(*f, 200, 4, 100, 5);
    f->SpeedButton1Click();
    chooseMode(*f, 2);
    // At scale 4 this is 100 / 4 = 25 and 168 / 4 = 42 light years. Both numbers are multiples of
    // 4, so at zoom 0.25, where one widget pixel spans four bitmap pixels, it is the first of its
    // four.
    const QPoint pixel(100, 168);
    for (double zoom : {0.25, 1.0, 4.0}) {
        SCOPED_TRACE(zoom);
        f->clusters().clear();
        f->refreshClusters();
        f->Image1->setZoom(zoom);
        const QPointF centre = f->Image1->widgetPositionOfPixel(pixel);
        // Cut off and not rounded: the centre of pixel 100 at zoom 1 is 100.5, and rounding would
        // move the click to pixel 101.
        const QPoint at(static_cast<int>(centre.x()), static_cast<int>(centre.y()));
        moveTo(*f, at);
        EXPECT_EQ(f->LabelXY->text(), "X=25  Y=42");
        QTest::mouseClick(f->Image1, Qt::LeftButton, Qt::NoModifier, at);
        ASSERT_EQ(f->clusters().count(), 1);
        EXPECT_EQ(f->clusters().get(0), "25.00 42.00 0");
    }
}

TEST_F(MapView, HardPixelsZoomedInAndAnEvenMeanZoomedOut) {
    auto f = started();
    setMap(*f, 10, 2, 5, 2); // a 20-pixel map with grid lines and labels
    f->clusters().assign(LineList{"5 5 1"});
    f->refreshClusters();
    f->SpeedButton1Click();
    const QImage bitmap = f->Image1->image().convertToFormat(QImage::Format_RGB32);

    f->Image1->setZoom(4);
    QImage big = shown(*f);
    ASSERT_EQ(big.size(), QSize(80, 80));
    // The integer division maps each square of 4 x 4 widget pixels to one bitmap pixel, so any
    // smoothing between neighbours would fail here.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 80; ++x)
            ASSERT_EQ(big.pixel(x, y), bitmap.pixel(x / 4, y / 4)) << x << "," << y;

    f->Image1->setZoom(0.5);
    QImage small = shown(*f);
    ASSERT_EQ(small.size(), QSize(10, 10));
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The mean of the 2 x 2 bitmap pixels under one shown pixel, for the channel the shift
            // picks: 16 is red, 8 green, 0 blue. Adding 2 rounds to the nearest: 255 + 255 + 0 + 0
            // = 510, and 512 / 4 = 128 where a plain division gives 127.
            auto mean = [&](int shift) {
                int sum = 0;
                for (QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)})
                    sum += (bitmap.pixel(2 * x + d.x(), 2 * y + d.y()) >> shift) & 0xff;
                return (sum + 2) / 4;
            };
            const QRgb got = small.pixel(x, y);
            ASSERT_EQ(qRed(got), mean(16)) << x << "," << y;
            ASSERT_EQ(qGreen(got), mean(8)) << x << "," << y;
            ASSERT_EQ(qBlue(got), mean(0)) << x << "," << y;
        }

    // A placed cluster changes the halved copy too, not only the bitmap.
    chooseMode(*f, 1);
    f->Image1->setZoom(1);
    // At zoom 1 the click lands on bitmap pixel (14, 14); with a radius of 2 at scale 2 the new
    // circle reaches 4 pixels around it.
    QTest::mouseClick(f->Image1, Qt::LeftButton, Qt::NoModifier, QPoint(14, 14));
    f->Image1->setZoom(0.5);
    const QImage after = f->Image1->image().convertToFormat(QImage::Format_RGB32);
    small = shown(*f);
    // Shown pixel (8, 7) covers bitmap columns 16 and 17 in rows 14 and 15, all inside the new
    // circle. The half-size view was painted once before the click, so a copy left from then would
    // show here.
    EXPECT_EQ(qRed(small.pixel(8, 7)), (qRed(after.pixel(16, 14)) + qRed(after.pixel(17, 14)) +
                                        qRed(after.pixel(16, 15)) + qRed(after.pixel(17, 15)) + 2) /
                                           4);
}

TEST(MapImageCopies, EachZoomedOutLevelIsTheMeanOfTheMeansAndFollowsAChangedArea) {
    // Only the copy of the level shown is kept; it must still be what halving level by level
    // gives (odd edges included), after a switch of level and after a change of the bitmap.
    krt::test::EnsureApp();
    // The reference way to halve, written apart from the program's. An odd side rounds up, and the
    // missing neighbour is the edge pixel again: 75 columns give 38, and the last one reads column
    // 74 twice.
    auto halve = [](const QImage& parent) {
        QImage child((parent.width() + 1) / 2, (parent.height() + 1) / 2, QImage::Format_RGB32);
        for (int y = 0; y < child.height(); ++y)
            for (int x = 0; x < child.width(); ++x) {
                int sum[3] = {0, 0, 0};
                for (QPoint d : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
                    const QRgb p = parent.pixel(std::min(2 * x + d.x(), parent.width() - 1),
                                                std::min(2 * y + d.y(), parent.height() - 1));
                    sum[0] += qRed(p);
                    sum[1] += qGreen(p);
                    sum[2] += qBlue(p);
                }
                // Rounded at each level, so halving twice can differ by a little from the mean of
                // a whole 4 x 4 block. The expected picture must therefore be built level by
                // level.
                child.setPixel(x, y, qRgb((sum[0] + 2) / 4, (sum[1] + 2) / 4, (sum[2] + 2) / 4));
            }
        return child;
    };
    // The view at 1 / 2^level, over the pixels the zoomed bitmap covers whole (the last row and
    // column of an odd map are shown in part).
    auto shown = [](krt::MapImage& image, int level) {
        // The shift drops the partly covered edge: at level 3 a width of 75 gives 9, while halving
        // upwards gives 38, 19, 10.
        const QSize whole(image.image().width() >> level, image.image().height() >> level);
        QImage out(whole, QImage::Format_RGB32);
        QPainter p(&out);
        image.paintArea(p, QRect(QPoint(), whole));
        return out;
    };
    auto expected = [&](const QImage& bitmap, int level) {
        QImage img = bitmap;
        for (int k = 0; k < level; ++k)
            img = halve(img);
        // Cut to the same size as the other lambda's result, or the comparison would fail on the
        // size alone.
        return img.copy(0, 0, bitmap.width() >> level, bitmap.height() >> level);
    };
    // A 32-bit bitmap of noise, and an 8-bit one like the map's, whose means must be those of
    // its palette's colours.
    struct Bitmap {
        const char* what;
        QImage image;
        QRgb changedTo; // a colour, or for the 8-bit bitmap an index
    };
    std::vector<Bitmap> bitmaps = {{"32-bit", QImage(75, 45, QImage::Format_RGB32), 0},
                                   {"8-bit", QImage(75, 45, QImage::Format_Indexed8), 3}};
    std::uint32_t noise = 12345;
    // A fixed seed and unsigned arithmetic, which wraps on overflow, give the same noise on every
    // run. The shift drops the lowest bits, which repeat soonest in such a generator, and leaves
    // 24 bits, enough for a colour.
    auto next = [&] { return (noise = noise * 1103515245u + 12345u) >> 8; };
    QList<QRgb> palette;
    for (int i = 0; i < 200; ++i)
        palette.push_back(0xff000000u | next());
    // Has to come before the pixels: setPixel refuses an index the colour table does not have. The
    // filling loop also tells the two bitmaps apart by their colour count, which is 0 for the
    // 32-bit one.
    bitmaps[1].image.setColorTable(palette);
    bitmaps[0].changedTo = qRgb(250, 10, 70);
    for (Bitmap& b : bitmaps)
        for (int y = 0; y < b.image.height(); ++y)
            for (int x = 0; x < b.image.width(); ++x)
                b.image.setPixel(x, y, b.image.colorCount() ? next() % 200 : 0xff000000u | next());
    for (const Bitmap& b : bitmaps) {
        krt::MapImage image;
        image.setImage(b.image);
        // The levels go both down and up, so a level cannot simply be made from the one shown
        // before it. The last is 2, the level kept while the bitmap is changed below.
        for (int level : {3, 1, 2}) {
            image.setZoom(std::ldexp(1.0, -level));
            EXPECT_EQ(shown(image, level), expected(b.image, level))
                << b.what << ", level " << level;
        }
        // The corners lie inside blocks, not on their borders: columns 33 to 39 and rows 9 to 38
        // touch columns 8 to 9 and rows 2 to 9 at level 2. An update that leaves out partly
        // covered blocks would show.
        const QRect changed(33, 9, 7, 30);
        for (int y = changed.top(); y <= changed.bottom(); ++y)
            for (int x = changed.left(); x <= changed.right(); ++x)
                image.image().setPixel(x, y, b.changedTo);
        // The pixels were written straight into the bitmap, so the changed area is reported after
        // them; the copy is then made anew from the final colours.
        image.imageChanged(changed);
        const QImage now = image.image().copy();
        EXPECT_EQ(shown(image, 2), expected(now, 2)) << b.what << ": the kept level follows";
        // A level not shown before the change, 75 >> 4 = 4 by 45 >> 4 = 2 whole pixels.
        image.setZoom(1.0 / 16);
        EXPECT_EQ(shown(image, 4), expected(now, 4))
            << b.what << ": a new level is made from the changed bitmap";
    }
}

TEST(MapImageCopies, An8BitBitmapIsShownAsIts32BitFormAtEveryZoom) {
    // Zoomed in it is shown strip by strip of its colours, below 1/2 from halved copies, in
    // between through its colour table: every way gives the pixels of the 32-bit bitmap.
    krt::test::EnsureApp();
    QImage indexed(600, 400, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(0, 0, 0), qRgb(0, 0, 128), qRgb(128, 128, 128), qRgb(255, 255, 0),
                           qRgb(192, 192, 192), qRgb(0, 255, 0)});
    std::uint32_t noise = 777;
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x) {
            noise = noise * 1103515245u + 12345u;
            // Where the noise modulo 16 is below 6, the pixel gets that noise modulo 6, otherwise
            // the number of its 9 x 7 tile. The picture so has both flat runs and single odd
            // pixels, and both ways stay within the six colours.
            indexed.setPixel(x, y,
                             (noise >> 16) % 16 < 6 ? (noise >> 16) % 6 : (x / 9 + y / 7) % 6);
        }
    krt::MapImage narrow, wide;
    narrow.setImage(indexed);
    wide.setImage(indexed.convertToFormat(QImage::Format_RGB32));
    // Whole zooms, zooms between 1/2 and 1, and zooms of 1/2 and below, so that each way of
    // painting named above is taken.
    for (double zoom : {1.0, 2.0, 3.0, 16.0, 2.0 / 3, 0.8, 0.5, 0.3, 1.0 / 16}) {
        auto shown = [zoom](krt::MapImage& image) {
            image.setZoom(zoom);
            const QSize whole(static_cast<int>(600 * zoom), static_cast<int>(400 * zoom));
            // Begins away from the map's corner and is at most 700 x 500, so zoom 16 needs no
            // picture of 9600 x 6400. There it begins at x = 9600 / 7 = 1371, in the midst of an
            // enlarged pixel.
            const QRect area(whole.width() / 7, whole.height() / 5, std::min(whole.width(), 700),
                             std::min(whole.height(), 500));
            QImage out(area.size(), QImage::Format_RGB32);
            // The area can run past the map: at zoom 1 it goes from 85 to 685 and the map ends at
            // 600. The pixels left unpainted must have a known colour, or two right pictures could
            // differ.
            out.fill(Qt::white);
            QPainter p(&out);
            // The area is given in the coordinates of the zoomed map; the shift brings its corner
            // to the corner of the small image.
            p.translate(-area.topLeft());
            image.paintArea(p, area);
            return out;
        };
        EXPECT_EQ(shown(narrow), shown(wide)) << "zoom " << zoom;
    }
}

TEST_F(MapView, AMapTooLargeToDrawIsNamedOnTheStatusLine) {
    auto f = started();
    setMap(*f, 200, 2, 50, 25);
    f->SpeedButton1Click();
    // A deep copy, so that it cannot change along with the window's own bitmap.
    const QImage before = f->Image1->image().copy();
    setMap(*f, 600, 20, 50, 25);
    f->SpeedButton1Click();
    EXPECT_EQ(f->checkPage().lastResult(),
              "Карта 12000 × 12000 пикс. больше предела 8192 — уменьшите масштаб");
    EXPECT_EQ(f->Image1->image(), before) << "the last picture stays";
    // 600 * 2 = 1200 pixels is within the limit again, so this drawing goes through and takes the
    // message away.
    f->SE_PixYe->writeValue(2);
    f->SpeedButton1Click();
    EXPECT_EQ(f->checkPage().lastResult(), "") << "said no longer once the map is drawn";
}

// ---- the pointer's tooltip ------------------------------------------------------------------

TEST_F(MapView, TheTooltipNamesOverlappingPlanetsTopmostFirstAndTheCluster) {
    auto f = started();
    setMap(*f, 100, 2, 0, 10);
    // At scale 2 the centres are (100, 100) and (104, 100) and the radius is 20 pixels, so the two
    // circles overlap almost wholly.
    f->clusters().assign(LineList{"50 50 1", "52 50 0"});
    f->planets().assign(LineList{kHomeWorld, kTrash, kOddOne});
    f->refreshClusters();
    f->refreshPlanets();
    f->SpeedButton1Click();
    f->mapView().actualSizeAction->trigger();

    // A and the odd one share pixel (100, 100), the trash world is on (101, 100).
    EXPECT_EQ(f->mapView().tooltipAt(QPointF(100.5, 100.5), 1).toStdString(),
              "Планета 3: тип неизвестен, Q-1-1, без владельца, S=7, R=1\n"
              "Планета 1: HW, HW-0100-12, владелец Race001, S=1000.00, R=10.00\n"
              "Планета 2: Trash, T-0200-34, владелец Uninhabited, S=5.50, R=0.40\n"
              "Кластер N=1: «52 50 0», пустой");
    // 10 pixels from the nearest planet, so none is named. Both circles still reach here, 10 and
    // 14 pixels from their centres, and the later one wins.
    EXPECT_EQ(f->mapView().tooltipAt(QPointF(90, 100), 1).toStdString(),
              "Кластер N=1: «52 50 0», пустой");
    // 22 pixels from the centre of the cluster at 104 but 18 from the one at 100: with a radius of
    // 20 just the first cluster is left.
    EXPECT_EQ(f->mapView().tooltipAt(QPointF(82, 100), 1).toStdString(),
              "Кластер N=0: «50 50 1», Race001");
    EXPECT_EQ(f->mapView().tooltipAt(QPointF(180, 180), 1), "") << "nothing there";

    // Zoomed out, one screen pixel covers several bitmap pixels and so does the pointer.
    EXPECT_EQ(f->mapView().tooltipAt(QPointF(106, 100), 1), "Кластер N=1: «52 50 0», пустой");
    // The second planet is 5 pixels away, out of reach when a screen pixel is one bitmap pixel and
    // within it when it is four.
    EXPECT_TRUE(f->mapView().tooltipAt(QPointF(106, 100), 4).startsWith("Планета 2:"));

    // Through the widget's own tooltip event.
    const QPoint at = f->Image1->widgetPositionOfPixel({100, 100}).toPoint();
    QHelpEvent help(QEvent::ToolTip, at, f->Image1->mapToGlobal(at));
    QApplication::sendEvent(f->Image1, &help);
    // Lets the events that belong to showing the tooltip run before its text is read.
    QTest::qWait(20);
    EXPECT_TRUE(QToolTip::text().startsWith("Планета 3:")) << QToolTip::text().toStdString();

    // A cluster placed by a click is found at once, before any redraw.
    chooseMode(*f, 1);
    QTest::mouseClick(f->Image1, Qt::LeftButton, Qt::NoModifier, QPoint(170, 170));
    // Pixel 170 at scale 2 is 85.00. The race number counts the lines ending in 1, so this third
    // cluster is Race002: the empty one at N=1 takes no number.
    EXPECT_EQ(f->mapView().tooltipAt(QPointF(170.5, 170.5), 1).toStdString(),
              "Кластер N=2: «85.00 85.00 1», Race002");
}

// ---- the selected line ------------------------------------------------------------------

TEST_F(MapView, TheSelectedLineIsRingedOverTheBitmapAndFollowsTheList) {
    auto f = started();
    setMap(*f, 100, 2, 0, 10);
    f->clusters().assign(LineList{"50 50 1", "abc", "20 20 0"});
    f->planets().assign(LineList{kHomeWorld, "1 2 3"});
    f->refreshClusters();
    f->refreshPlanets();
    f->SpeedButton1Click();
    f->mapView().actualSizeAction->trigger();
    const QImage bitmap = f->Image1->image().copy();
    // The baseline: with nothing selected there is no white at all, so any white found later comes
    // from a ring.
    EXPECT_FALSE(AnyPixel(shown(*f), bitmap.rect(), IsWhite));

    // Cluster 0: centre (100, 100), radius 20; the ring lies 6 pixels outside the circle.
    f->setClusterIndex(0);
    ASSERT_TRUE(f->mapView().clusterSpot());
    QImage s = shown(*f);
    // The ring's top is at y = 100 - 20 - 6 = 74, in the middle of the rows 73 to 75 searched; its
    // right side is at x = 126, in the middle of the next rectangle.
    EXPECT_TRUE(AnyPixel(s, QRect(99, 100 - 27, 3, 3), IsWhite));
    EXPECT_TRUE(AnyPixel(s, QRect(100 + 25, 99, 3, 3), IsWhite));
    // This square reaches 14 pixels from the centre each way, so its corners are about 19.8 away,
    // just inside the radius of 20.
    EXPECT_FALSE(AnyPixel(s, QRect(86, 86, 29, 29), IsWhite)) << "over, not into, the circle";
    EXPECT_EQ(f->Image1->image(), bitmap) << "the bitmap itself is untouched";

    f->setClusterIndex(1); // "abc" was emptied by the redraw: nothing to ring
    EXPECT_FALSE(f->mapView().clusterSpot());
    EXPECT_FALSE(AnyPixel(shown(*f), bitmap.rect(), IsWhite));

    f->setPlanetIndex(0);
    s = shown(*f);
    // The ring's top is at y = 100 - 7 = 93. The selected cluster line gives no ring, so the white
    // here is the planet's.
    EXPECT_TRUE(AnyPixel(s, QRect(99, 100 - 8, 3, 3), IsWhite)) << "a ring of 7 round the dot";
    f->setPlanetIndex(1); // "1 2 3" is no planet
    EXPECT_FALSE(f->mapView().planetSpot());

    // The list changes under the ring: toggling keeps the line selected, deleting ends it.
    f->setClusterIndex(2);
    ASSERT_TRUE(f->mapView().clusterSpot());
    f->N4->trigger();
    EXPECT_EQ(f->clusters().get(2), "20 20 1");
    ASSERT_TRUE(f->mapView().clusterSpot());
    // 20 light years at scale 2: the spot is kept in bitmap pixels.
    EXPECT_EQ(f->mapView().clusterSpot()->x, 40);
    f->N3->trigger();
    EXPECT_FALSE(f->mapView().clusterSpot());
    // The planet selection has no spot either since "1 2 3", so the whole view must be free of
    // white.
    EXPECT_FALSE(AnyPixel(shown(*f), bitmap.rect(), IsWhite));
}

TEST_F(MapView, SelectingALineScrollsItIntoSight) {
    auto f = started();
    setMap(*f, 200, 5, 100, 5);
    f->clusters().assign(LineList{"10 10 1", "180 180 1"});
    f->refreshClusters();
    f->SpeedButton1Click();
    f->Image1->setZoom(4);
    // Back to the top-left corner first, so that the second cluster is out of sight before it is
    // selected.
    f->ScrollBox1->horizontalScrollBar()->setValue(0);
    f->ScrollBox1->verticalScrollBar()->setValue(0);
    f->setClusterIndex(1);
    // 180 light years at scale 5 is pixel 900, about 3600 in the widget at zoom 4.
    const QPointF centre = f->Image1->widgetPositionOfPixel({900, 900});
    // The part of the map in sight, in Image1's coordinates: the bars' values are its top-left
    // corner, since the map is larger than the view.
    const QRect visible(QPoint(f->ScrollBox1->horizontalScrollBar()->value(),
                               f->ScrollBox1->verticalScrollBar()->value()),
                        f->ScrollBox1->viewport()->size());
    EXPECT_TRUE(visible.contains(centre.toPoint())) << visible.x() << "," << visible.y();
}

// ---- kind marks -------------------------------------------------------------------------

TEST_F(MapView, KindMarksAndRaceNamesArePaintedOverTheBitmapWithALegend) {
    auto f = started();
    setMap(*f, 100, 2, 0, 10);
    f->clusters().assign(LineList{"50 50 1"});
    f->planets().assign(LineList{kHomeWorld, "2 20.00 80.00 T-0100-10 1 0 0 1"});
    f->refreshClusters();
    f->refreshPlanets();
    f->SpeedButton1Click();
    f->mapView().actualSizeAction->trigger();
    const QImage bitmap = f->Image1->image().convertToFormat(QImage::Format_RGB32);
    QWidget* legend = f->findChild<QWidget*>(QStringLiteral("MapLegend"));
    ASSERT_NE(legend, nullptr);
    EXPECT_EQ(shown(*f), bitmap) << "off: the bitmap alone";
    EXPECT_FALSE(legend->isVisible());

    f->mapView().marksAction->trigger();
    const QImage s = shown(*f);
    auto is = [](QColor want) { return [want](QColor c) { return c == want; }; };
    // The planet's dot is at (100, 100), the centre of this 7 x 7 square. The second planet, at
    // 20.00 80.00, is at (40, 160), the centre of the next one.
    EXPECT_TRUE(AnyPixel(s, QRect(97, 97, 7, 7), is(krt::KindColour(krt::PlanetKind::HW))));
    EXPECT_TRUE(AnyPixel(s, QRect(37, 157, 7, 7), is(krt::KindColour(krt::PlanetKind::T))));
    EXPECT_FALSE(AnyPixel(s, QRect(37, 157, 7, 7), is(krt::KindColour(krt::PlanetKind::HW))));
    // "Race001" right of the "N=0" label, where the bitmap has nothing yellow.
    const QRect right(100 + 30, 100, 40, 12);
    EXPECT_FALSE(AnyPixel(bitmap, right, is(QColor(255, 255, 0))));
    // More than ten pixels, so that it takes letters and not a stray dot to pass.
    EXPECT_GT(Count(s, right, is(QColor(255, 255, 0))), 10);
    EXPECT_TRUE(legend->isVisible());
    EXPECT_EQ(f->Image1->image(), bitmap.convertToFormat(f->Image1->image().format()));

    f->mapView().marksAction->trigger();
    EXPECT_EQ(shown(*f), bitmap);
    EXPECT_FALSE(legend->isVisible());
}

// The legend starts in the view's top-right corner; dragged off a cluster it hides, it stays
// where it was put (from the view's right edge) and inside the view when the view changes size.
TEST_F(MapView, TheLegendCanBeDraggedAndStaysInsideTheView) {
    auto f = started();
    // The legend is visible only while the marks are switched on.
    f->mapView().marksAction->trigger();
    QWidget* viewport = f->ScrollBox1->viewport();
    QWidget* legend = f->findChild<QWidget*>(QStringLiteral("MapLegend"));
    ASSERT_NE(legend, nullptr);
    ASSERT_TRUE(legend->isVisible());
    // QRect's right edge is the last column inside it, so a gap of 6 pixels puts it at width - 1 -
    // 6.
    EXPECT_EQ(legend->geometry().topRight(), QPoint(viewport->width() - 1 - 6, 6));

    const QPoint grab(10, 10);
    QTest::mousePress(legend, Qt::LeftButton, Qt::NoModifier, grab);
    // The positions are relative to the legend where it stood when pressed: 100 to the left and 50
    // down from the grip, so (-90, 60). The held button goes into the argument after the one for a
    // changed button, which a move does not have.
    QMouseEvent move(QEvent::MouseMove, QPointF(grab - QPoint(100, -50)),
                     legend->mapToGlobal(QPointF(grab - QPoint(100, -50))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(legend, &move);
    QTest::mouseRelease(legend, Qt::LeftButton, Qt::NoModifier, grab - QPoint(100, -50));
    // It began at x = viewport width - legend width - 6 and y = 6; the drag takes 100 from x and
    // adds 50 to y.
    EXPECT_EQ(legend->pos(), QPoint(viewport->width() - legend->width() - 106, 56));
    const int fromRight = viewport->width() - legend->geometry().right();

    // A narrower window keeps its distance from the right edge; a tiny one keeps it inside.
    f->resize(900, 800);
    QCoreApplication::processEvents();
    EXPECT_EQ(viewport->width() - legend->geometry().right(), fromRight);
    f->RowSplitter->setSizes({1, 60, f->RowSplitter->sizes()[2] + 400});
    QCoreApplication::processEvents();
    // Only the top and left edges are checked, as the view may now be narrower than the legend.
    EXPECT_GE(legend->x(), 0);
    EXPECT_GE(legend->y(), 0);
}

// ---- the picture ------------------------------------------------------------------------

TEST_F(MapView, ThePictureIsTheBitmapOrTheMarkedViewWrittenWhole) {
    auto f = started();
    setMap(*f, 100, 4, 50, 10);
    f->clusters().assign(LineList{"50 50 1"});
    f->planets().assign(LineList{kHomeWorld});
    f->refreshClusters();
    f->refreshPlanets();
    f->SpeedButton1Click();
    const QImage bitmap = f->Image1->image().convertToFormat(QImage::Format_RGB32);

    // The recorder's answer to the save dialog: the path and the number of the chosen file type, 0
    // for the bare bitmap and 1 for the view with its marks.
    dialogs.saveAnswer = {folder + "map", 0};
    f->mapView().savePictureAction->trigger();
    ASSERT_EQ(dialogs.boxes.back().kind, "save");
    const QImage exact(folder + "map.png");
    ASSERT_FALSE(exact.isNull()) << "\".png\" is added to a name without a suffix";
    EXPECT_EQ(exact.convertToFormat(QImage::Format_RGB32), bitmap);
    EXPECT_EQ(f->checkPage().lastResult(), "Картинка сохранена: " + folder + "map.png");

    dialogs.saveAnswer = {folder + "marked.png", 1};
    f->mapView().savePictureAction->trigger();
    const QImage marked = QImage(folder + "marked.png").convertToFormat(QImage::Format_RGB32);
    // The legend lies in a margin right of the map, which it hides nothing of.
    const QSize legend = krt::LegendSize(1);
    // The margin takes the legend's width and a gap on either side of it; the height stays the
    // bitmap's 400 pixels.
    ASSERT_EQ(marked.size(),
              QSize(bitmap.width() + legend.width() + 2 * krt::MarkedMargin, bitmap.height()));
    // The planet at 50.00 50.00 is on pixel (200, 200) at scale 4, the centre of this square.
    EXPECT_TRUE(AnyPixel(marked, QRect(198, 198, 5, 5),
                         [](QColor c) { return c == krt::KindColour(krt::PlanetKind::HW); }));
    // The corner where the window shows its legend at first; the saved picture must have the plain
    // map there.
    const QRect corner(300, 0, 100, 60);
    EXPECT_EQ(marked.copy(corner), bitmap.copy(corner)) << "the map's top-right corner is bare";
    EXPECT_TRUE(AnyPixel(marked, QRect(bitmap.width(), 0, legend.width() + 16, legend.height()),
                         [](QColor c) { return IsWhite(c); }))
        << "the legend's text in the margin";
    // The margin's lower left corner, below the legend and clear of its text.
    EXPECT_EQ(marked.pixelColor(bitmap.width() + 2, bitmap.height() - 2), krt::MarkedMarginColour);

    // A folder that does not exist: the program's error box, and no file at all.
    const size_t errorsBefore = dialogs.errors().size();
    dialogs.saveAnswer = {folder + "missing/map.png", 0};
    f->mapView().savePictureAction->trigger();
    ASSERT_EQ(dialogs.errors().size(), errorsBefore + 1);
    EXPECT_EQ(dialogs.errors().back(), "Cannot create file " + folder + "missing/map.png.");
    EXPECT_FALSE(QFileInfo::exists(folder + "missing"));
    // Hidden files are listed too, or a temporary file whose name begins with a dot would go
    // unnoticed.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files, (QStringList{"map.png", "marked.png"})) << "no temporary file left";

    // An empty answer stands for a cancelled dialog: no file may be added to the list taken just
    // before.
    dialogs.saveAnswer = {};
    f->mapView().savePictureAction->trigger();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), files) << "cancelled";
}

TEST(PictureBytes, TheBitmapIsWrittenWithItsPaletteAndReadsBackAsItsColours) {
    // The bitmap holds palette indexes; the file is a PNG with that palette whose every pixel
    // reads back as the colour the bitmap shows there.
    krt::test::EnsureApp();
    const krt::Picture picture = krt::RenderPicture({100, 4, 50, 10, 3}, {"50 50 1", "20 70 0"},
                                                    {kHomeWorld}, krt::PictureKind::Bitmap);
    ASSERT_EQ(picture.image.format(), QImage::Format_Indexed8);
    const std::string bytes = krt::PngBytes(picture.image);
    // fromRawData does not copy, so the string has to outlive the reading; as a named local it
    // does.
    const QImage read = QImage::fromData(
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())), "PNG");
    ASSERT_EQ(read.size(), picture.image.size());
    EXPECT_EQ(read.format(), QImage::Format_Indexed8);
    int differing = 0;
    // On an 8-bit image pixel() returns the palette's colour and not the index, so colours are
    // compared. The differences are added up, so that a broken picture gives one failure and not
    // thousands.
    for (int y = 0; y < read.height(); ++y)
        for (int x = 0; x < read.width(); ++x)
            differing += read.pixel(x, y) != picture.image.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(MapView, AMapOverTheCapIsSavedAtTheLargestScaleThatFits) {
    auto f = started();
    // 4100 * 2 = 8200 pixels is just over the limit of 8192, and scale 1 with 4100 is the largest
    // that fits.
    setMap(*f, 4100, 2, 0, 10);
    f->SpeedButton1Click(); // 8200 pixels: refused
    dialogs.saveAnswer = {folder + "big.png", 0};
    f->mapView().savePictureAction->trigger();
    EXPECT_EQ(QImage(folder + "big.png").size(), QSize(4100, 4100));
    EXPECT_EQ(f->checkPage().lastResult(),
              "Картинка сохранена в масштабе 1: в масштабе 2 карта 8200 × 8200 пикс. больше "
              "предела 8192 — " +
                  folder + "big.png");
    // The smaller scale is for the file alone; the field keeps what the user set.
    EXPECT_EQ(f->SE_PixYe->readValue(), 2);
}

} // namespace
