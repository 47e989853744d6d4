/*
 * Draws maps and single shapes through QImageSurface and compares the pixels with positions worked
 * out by hand or with what QPainter draws on a plain 32-bit image. The early tests go through
 * DrawMap or PlaceByMode; many later ones make the same drawing calls on a surface and on a
 * painter. The comparisons are exact, so antialiasing is off on the painter's side for shapes and
 * text. The surface may hold drawing back as notes, and asking for image() completes them. Fonts
 * need a running QGuiApplication, which main creates before the tests run.
 */
#include "files/cp1251.h"
#include "generator/random.h"
#include "picture/qimage_surface.h"
#include "view/map_editing.h"
#include "view/map_view.h"

#include <QGuiApplication>
#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>

namespace krt {
namespace {

// pixel() looks an index up in the colour table, so this works for the 8-bit and the 32-bit bitmap
// alike.
bool Is(const QImage& img, int x, int y, Rgb c) {
    return img.pixel(x, y) == qRgb(c.r, c.g, c.b);
}

// The colours of a bitmap, whatever its format, as a 32-bit image to compare with QPainter's.
QImage Colours(const QImage& img) {
    return img.convertToFormat(QImage::Format_RGB32);
}

// The text alone on a black box, rendered by a fresh surface: what a label must look like.
QImage Label(const std::string& text, Rgb colour) {
    QImageSurface ref;
    const TextExtent e = ref.textExtent(text);
    EXPECT_TRUE(ref.setSize(e.width, e.height));
    ref.fill(Black);
    ref.text(0, 0, text, colour);
    return ref.image().copy();
}

bool HasLabel(const QImage& img, int x, int y, const std::string& text, Rgb colour) {
    // QImage's comparison looks at colours, not at palette indexes, so a label from a surface with
    // two colours matches one in a picture with more.
    const QImage want = Label(text, colour);
    return img.copy(x, y, want.width(), want.height()) == want;
}

// The clusters come by value because DrawMap writes lines back into its list.
QImage Draw(const MapViewInputs& in, LineList clusters, const LineList& planets = {}) {
    QImageSurface s;
    EXPECT_TRUE(DrawMap(s, in, clusters, planets).drawn);
    EXPECT_FALSE(s.painting()) << "DrawMap completes the picture";
    return s.image().copy();
}

// The pixels of one colour and their bounding box.
struct ColourSpan {
    int count = 0;
    QRect box;
};
// The bounds start inside out, so the first hit sets all four; without a hit the box stays null.
// QRect takes both corners as inclusive, so a single pixel has width 1.
ColourSpan Find(const QImage& img, Rgb c) {
    ColourSpan span;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (Is(img, x, y, c)) {
                ++span.count;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (span.count)
        span.box = QRect(QPoint(left, top), QPoint(right, bottom));
    return span;
}

TEST(QImageSurface, GridOfMap200AtScale5Step100) {
    QImageSurface s;
    LineList clusters, planets;
    // The bitmap's side is map size times scale, 200 * 5 = 1000, and the grid step of 100 is in
    // pixels. The last number chooses what is shown: 0 neither kind of item, 1 clusters, 3
    // clusters and planets.
    DrawMap(s, {200, 5, 100, 25, 0}, clusters, planets);
    const QImage& img = s.image();
    ASSERT_EQ(img.size(), QSize(1000, 1000));
    EXPECT_EQ(img.format(), QImage::Format_Indexed8) << "a byte a pixel";
    EXPECT_EQ(img.colorCount(), 3) << "black, the grid's navy and the labels' gray";
    for (int p = 100; p < 1000; p += 100) {
        for (int x : {0, 1, 55, 500, 999}) {
            EXPECT_TRUE(Is(img, x, p, Navy)) << x << "," << p;
            EXPECT_TRUE(Is(img, p, x, Navy)) << p << "," << x;
        }
        EXPECT_TRUE(Is(img, p + 1, p + 1, Black));
    }
    EXPECT_TRUE(Is(img, 50, 50, Black));
    EXPECT_TRUE(Is(img, 999, 999, Black)) << "the lines at p = 1000 fall outside";

    const int th = s.textExtent("20").height;
    // Labels give map units: the line at p = 100 reads 100 / 5 = 20. Each stands at both ends of
    // its line; those at the right edge and beside the vertical lines keep 5 pixels free. The loop
    // runs on to 1000 because the label 200 is drawn even though its line is not.
    for (int p = 100; p <= 1000; p += 100) {
        const std::string label = std::to_string(p / 5);
        const int tw = s.textExtent(label).width;
        EXPECT_TRUE(HasLabel(img, 0, p - th, label, Gray)) << label;
        EXPECT_TRUE(HasLabel(img, 1000 - 5 - tw, p - th, label, Gray)) << label;
        EXPECT_TRUE(HasLabel(img, p - 5 - tw, 0, label, Gray)) << label;
        EXPECT_TRUE(HasLabel(img, p - 5 - tw, 1000 - th, label, Gray)) << label;
    }
    // Guards the checks above: if the font drew nothing, blank labels would match blank labels.
    EXPECT_GT(Find(Label("200", Gray), Gray).count, 10) << "labels show as gray text";
}

TEST(QImageSurface, StepZeroIsABlackSquare) {
    const QImage img = Draw({60, 2, 0, 25, 0}, {});
    ASSERT_EQ(img.size(), QSize(120, 120));
    EXPECT_EQ(Find(img, Black).count, 120 * 120);
}

TEST(QImageSurface, RaceClusterIsAYellowCircleInItsBox) {
    // The centre is 20.20 * 5 = 101 and 33.33 * 5 = 166.65, rounded to 167; the radius is 25 * 5 =
    // 125, so the top is 167 - 125 = 42.
    const QImage img = Draw({200, 5, 0, 25, 1}, {"20.20 33.33 1"});
    const ColourSpan yellow = Find(img, Yellow);
    // Box (-24, 42)-(226, 292), clipped at the left edge; the outline reaches its sides.
    EXPECT_GE(yellow.box.left(), 0);
    EXPECT_EQ(yellow.box.top(), 42);
    EXPECT_GE(yellow.box.right(), 225);
    EXPECT_LE(yellow.box.right(), 226);
    EXPECT_GE(yellow.box.bottom(), 291);
    EXPECT_LE(yellow.box.bottom(), 292);
    EXPECT_TRUE(Is(img, 101, 42, Yellow) || Is(img, 101, 43, Yellow));
    EXPECT_TRUE(HasLabel(img, 101, 167, "N=0", Yellow));
    // The two counts fill the whole bitmap, so no blended shade is present at the outline or in
    // the text.
    EXPECT_EQ(yellow.count + Find(img, Black).count, 1000 * 1000) << "black and yellow only";
    // The interior stays black outside the label.
    EXPECT_TRUE(Is(img, 60, 200, Black));
    EXPECT_TRUE(Is(img, 101, 100, Black));
}

TEST(QImageSurface, LaterCircleHidesTheEarlierOneInsideIt) {
    // The first circle has its centre at (100, 100) and the second at (150, 100), both with radius
    // 10 * 5 = 50.
    const MapViewInputs in{100, 5, 0, 10, 1};
    const QImage first = Draw(in, {"20 20 1"});
    const QImage both = Draw(in, {"20 20 1", "30 20 0"});
    // Pixels of the first circle that lie well inside the second, above its label.
    int inside = 0;
    // Rows stop above y = 100, where the second label starts, and a distance under 45 stays 5
    // pixels clear of the second outline.
    for (int y = 55; y < 100; ++y)
        for (int x = 100; x < 200; ++x)
            if (Is(first, x, y, Yellow) && std::hypot(x - 150, y - 100) < 45) {
                ++inside;
                EXPECT_TRUE(Is(both, x, y, Black)) << x << "," << y;
            }
    // Without this the loop would pass even if it met no yellow pixel at all.
    EXPECT_GT(inside, 20);
    EXPECT_TRUE(Is(both, 100, 50, Yellow)) << "outside the second circle it stays";
    EXPECT_GT(Find(both, Silver).count, 0);
}

TEST(QImageSurface, WriteBackDrawsOnlyTheUsableLine) {
    const MapViewInputs in{100, 5, 50, 10, 3};
    QImageSurface s;
    LineList clusters{"  12 7 1", "", "abc"}, planets;
    DrawMap(s, in, clusters, planets);
    // DrawMap trims the usable line and empties the unusable one but keeps its place, so the list
    // still has three lines.
    EXPECT_EQ(clusters, (LineList{"12 7 1", "", ""}));
    EXPECT_EQ(s.image(), Draw(in, {"12 7 1"}));
    EXPECT_TRUE(HasLabel(s.image(), 60, 35, "N=0", Yellow));
}

TEST(QImageSurface, PlanetDotsLieOnTopOfCircles) {
    // The first planet lies at 16 * 5 = 80 in both directions, so its dot must stay within pixels
    // 79 to 81. The second has no name; a dot for it at (25, 25) would stretch the box and fail
    // the test.
    const LineList planets{"1 16 16 T-1000-10", "2 5 5"};
    const QImage all = Draw({100, 5, 0, 10, 3}, {"20 20 1"}, planets);
    const ColourSpan lime = Find(all, Lime);
    EXPECT_GE(lime.count, 2);
    EXPECT_TRUE(QRect(79, 79, 3, 3).contains(lime.box)) << "a dot about 2 pixels across";
    EXPECT_GE(std::max(lime.box.width(), lime.box.height()), 2);
    EXPECT_EQ(Find(Draw({100, 5, 0, 10, 1}, {"20 20 1"}, planets), Lime).count, 0);
}

TEST(QImageSurface, RefusesTooLargeABitmapAndKeepsThePicture) {
    QImageSurface s;
    LineList clusters{"10 10 1"}, planets;
    ASSERT_TRUE(DrawMap(s, {100, 2, 50, 5, 1}, clusters, planets).drawn);
    const QImage before = s.image().copy();
    EXPECT_FALSE(s.setSize(8193, 8193));
    EXPECT_FALSE(s.setSize(0, 10));
    EXPECT_FALSE(DrawMap(s, {8193, 1, 50, 5, 1}, clusters, planets).drawn);
    // INT_MAX * 20 leaves 32 bits, so the size must be judged without letting the product wrap.
    EXPECT_FALSE(DrawMap(s, {INT_MAX, 20, 50, 5, 1}, clusters, planets).drawn);
    EXPECT_EQ(s.image(), before);
}

TEST(QImageSurface, ClickBeforeAnyBitmapDrawsNothing) {
    krt::RandomState random;
    QImage picture;
    QImageSurface s(picture);
    LineList clusters, planets;
    // The stored line is made although there is no bitmap: pixel 10 / 5 = 2.00 in map units.
    EXPECT_EQ(PlaceByMode(random, s, {1, 5, 25, 0}, 10, 10, clusters, planets), Placed::Cluster);
    EXPECT_TRUE(s.image().isNull());
    EXPECT_EQ(clusters, LineList{"2.00 2.00 1"});
    // The surface paints on the picture it was given, which takes the bitmap's size.
    EXPECT_TRUE(DrawMap(s, {100, 2, 0, 25, 1}, clusters, planets).drawn);
    EXPECT_EQ(picture.size(), QSize(200, 200));
    // The centre is 2.00 * 2 = 4 and the radius 25 * 2 = 50, so the circle's lowest point lies at
    // 4 + 50 = 54.
    EXPECT_TRUE(Is(picture, 4, 54, Yellow) || Is(picture, 4, 55, Yellow));
}

TEST(QImageSurface, HugeCirclesAndFarCoordinatesDrawQuickly) {
    // 1e300 fits no integer, the radius INT_MAX * 20 leaves 32 bits, and -50000000 * 20 =
    // -1000000000 still fits. Such values must not end the drawing or paint over the corners.
    LineList clusters{"10 10 1", "1e300 1e300 0", "-50000000 5 1"}, planets{"1 1e300 -1e300 N"};
    const QImage img = Draw({100, 20, 0, INT_MAX, 3}, clusters, planets);
    EXPECT_TRUE(Is(img, 0, 0, Black));
    EXPECT_TRUE(Is(img, 1999, 1999, Black));
}

TEST(QImageSurface, PlacedItemsMatchTheirRedraw) {
    krt::RandomState random;
    // What a click draws lands on the pixels the next DrawMap draws from the stored line.
    random.value = 0;
    for (const PlaceInputs& in : {PlaceInputs{1, 5, 25, 0}, PlaceInputs{2, 8, 25, 0},
                                  PlaceInputs{3, 5, 25, 6}, PlaceInputs{3, 3, 25, 2}}) {
        // Stored positions have two decimals, so a click does not come back exactly: at scale 3,
        // 101 / 3 is stored as 33.67, and 33.67 * 3 = 101.01 rounds to pixel 101 again. Mode 3
        // adds a planet, so its view shows planets instead of clusters.
        const MapViewInputs view{200, in.scale, 0, 25, in.mode == 3 ? 2 : 1};
        QImageSurface s;
        LineList clusters, planets;
        DrawMap(s, view, clusters, planets);
        EXPECT_NE(PlaceByMode(random, s, in, 101, 167, clusters, planets), Placed::Nothing);
        EXPECT_FALSE(s.painting());
        EXPECT_EQ(s.image(), Draw(view, clusters, planets)) << in.mode << "/" << in.scale;
    }
}

// What QPainter itself draws on a black image of the given size.
template <class Paint> QImage Painted(int w, int h, Paint paint) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The black brush fills each ellipse, so a later one hides what lies inside it, as on the
    // surface.
    p.setBrush(Qt::black);
    paint(p);
    return img;
}

TEST(QImageSurface, EllipsesAndLinesAreQPaintersPixels) {
    // Copied ellipses (the second and later of a size) and straight lines give the pixels
    // QPainter draws, also where they are cut by the edges.
    struct Box {
        // The list repeats sizes (2 x 2 twice, 100 x 100 three times), has boxes cut by the edges,
        // and ends with an empty box and one with swapped corners.
        int l, t, r, b;
    } boxes[] = {{10, 10, 12, 12},     {-1, -1, 1, 1}, {50, 20, 150, 120}, {-30, 40, 70, 140},
                 {120, 100, 220, 200}, {5, 5, 40, 17}, {60, 60, 60, 60},   {90, 90, 80, 70}};
    for (int pass = 0; pass < 2; ++pass) {
        QImageSurface s;
        ASSERT_TRUE(s.setSize(160, 150));
        s.fill(Black);
        s.setPen(Yellow, 1);
        for (const Box& b : boxes)
            s.ellipse(b.l, b.t, b.r, b.b);
        s.setPen(Navy, 1);
        s.line(0, 30, 160, 30);
        s.line(70, 150, 70, 0);
        s.line(3, 3, 50, 90);
        const QImage want = Painted(160, 150, [&](QPainter& p) {
            p.setPen(QPen(QColor(255, 255, 0), 1));
            for (const Box& b : boxes)
                p.drawEllipse(QRect(QPoint(std::min(b.l, b.r), std::min(b.t, b.b)),
                                    QSize(std::abs(b.r - b.l), std::abs(b.b - b.t))));
            p.setPen(QPen(QColor(0, 0, 128), 1));
            p.drawLine(0, 30, 160, 30);
            p.drawLine(70, 150, 70, 0);
            p.drawLine(3, 3, 50, 90);
        });
        EXPECT_EQ(Colours(s.image()), want) << "pass " << pass;
    }
}

// One drawing call, made on a surface and by QPainter alike.
struct Call {
    enum Kind { Pen, Line, Ellipse, Text } kind;
    int a = 0, b = 0, c = 0, d = 0; // the points, or (for a pen) its width in a
    // Used by pens and texts only; lines and ellipses take the colour of the last pen set.
    Rgb colour{};
    const char* text = "";
};
void Make(QImageSurface& s, const Call& k) {
    switch (k.kind) {
    case Call::Pen:
        s.setPen(k.colour, k.a);
        break;
    case Call::Line:
        s.line(k.a, k.b, k.c, k.d);
        break;
    case Call::Ellipse:
        s.ellipse(k.a, k.b, k.c, k.d);
        break;
    case Call::Text:
        s.text(k.a, k.b, k.text, k.colour);
        break;
    }
}
void Make(QPainter& p, const Call& k) {
    QFont font;
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics m(font);
    switch (k.kind) {
    case Call::Pen:
        p.setPen(QPen(QColor(k.colour.r, k.colour.g, k.colour.b), k.a));
        break;
    case Call::Line:
        p.drawLine(k.a, k.b, k.c, k.d);
        break;
    case Call::Ellipse:
        p.drawEllipse(QRect(QPoint(std::min(k.a, k.c), std::min(k.b, k.d)),
                            QSize(std::abs(k.c - k.a), std::abs(k.d - k.b))));
        break;
    case Call::Text: {
        // A label brings its own colour and must not change the pen of the shapes that follow it,
        // so the pen is put back afterwards.
        const QPen pen = p.pen();
        p.setFont(font);
        // A label covers its whole box with black first, so shapes do not show through between the
        // letters.
        p.fillRect(QRect(k.a, k.b, m.horizontalAdvance(k.text), m.height()), Qt::black);
        p.setPen(QColor(k.colour.r, k.colour.g, k.colour.b));
        // drawText places the baseline, whereas a call gives the top of the label's box, hence the
        // added ascent.
        p.drawText(k.a, k.b + m.ascent(), k.text);
        p.setPen(pen);
        break;
    }
    }
}
// The calls on a black surface of w x h, and what QPainter draws for them on a 32-bit image.
std::pair<QImage, QImage> DrawnAndPainted(int w, int h, const std::vector<Call>& calls) {
    QImageSurface s;
    EXPECT_TRUE(s.setSize(w, h));
    s.fill(Black);
    for (const Call& k : calls)
        Make(s, k);
    QImage drawn = s.image().copy();
    return {drawn, Painted(w, h, [&](QPainter& p) {
                for (const Call& k : calls)
                    Make(p, k);
            })};
}

TEST(QImageSurface, ShapesQPainterDrawsOnTheSideAreItsPixelsInTheirOrder) {
    // Large ellipses and slanted or thick lines are painted on a scratch image and copied in:
    // the pixels must be those QPainter paints on the 32-bit bitmap itself, also where the
    // edges cut them, and stay in order with the noted shapes before and after them.
    constexpr int Far = 1 << 28;
    const struct {
        const char* what;
        std::vector<Call> calls;
    } cases[] = {
        {"large ellipses cut by the edges",
         {{Call::Pen, 1, 0, 0, 0, Yellow},
          {Call::Ellipse, 10, 10, 40, 40},
          {Call::Ellipse, -200, -150, 450, 400},
          {Call::Ellipse, 100, 50, 700, 700},
          {Call::Pen, 1, 0, 0, 0, Lime},
          {Call::Ellipse, 20, 20, 60, 60},
          {Call::Line, 0, 30, 300, 30}}},
        {"boxes far past the bitmap",
         {{Call::Pen, 1, 0, 0, 0, Lime},
          {Call::Ellipse, -Far, -Far, Far, Far},
          {Call::Pen, 1, 0, 0, 0, Silver},
          {Call::Ellipse, -2000, -2000, 150, 100},
          {Call::Ellipse, 200, 150, 200 + Far, 150 + Far}}},
        {"thick pens",
         {{Call::Pen, 3, 0, 0, 0, Silver},
          {Call::Ellipse, 30, 30, 90, 80},
          {Call::Line, 10, 200, 290, 20},
          {Call::Line, 0, 100, 300, 100},
          {Call::Pen, 7, 0, 0, 0, Navy},
          {Call::Line, -50, -40, 350, 260},
          {Call::Ellipse, 150, 20, 800, 600},
          {Call::Text, 140, 90, 0, 0, Yellow, "N=12"}}},
        {"slanted lines through the edges and beyond",
         {{Call::Pen, 1, 0, 0, 0, Gray},
          {Call::Line, -1000, 5, 1300, 200},
          {Call::Line, 150, -100000, 160, 100000},
          {Call::Line, -5, -5, 305, 225},
          {Call::Line, 299, 0, 0, 219},
          {Call::Line, -100, -100, -10, -200},
          {Call::Pen, 1, 0, 0, 0, Yellow},
          {Call::Line, 0, 110, 300, 110},
          {Call::Ellipse, 140, 100, 160, 120}}},
    };
    for (const auto& c : cases) {
        const auto [drawn, painted] = DrawnAndPainted(300, 220, c.calls);
        // Painting on the side must not turn the bitmap into 32 bits while the palette still has
        // room.
        EXPECT_EQ(drawn.format(), QImage::Format_Indexed8) << c.what;
        EXPECT_EQ(Colours(drawn), painted) << c.what;
    }
}

TEST(QImageSurface, A257thColourTurnsTheBitmapInto32BitsAndTheNextFillBackInto8) {
    // 255 colours besides black fill the palette; the next comes by each way a colour enters,
    // with notes of indexes still pending and shapes of indexes kept, which must show the same
    // colours afterwards.
    auto colourOf = [](int i) { return Rgb{static_cast<std::uint8_t>(i), 40, 200}; };
    std::vector<Call> before;
    for (int i = 0; i < 255; ++i) {
        before.push_back({Call::Pen, 1, 0, 0, 0, colourOf(i)});
        before.push_back({Call::Line, i, 0, i, 9});
    }
    // An ellipse of this size, 20 x 18, and colour is drawn again after the change to 32 bits, so
    // a shape kept as indexes would show wrong pixels if it were not translated.
    before.push_back({Call::Pen, 1, 0, 0, 0, colourOf(7)});
    before.push_back({Call::Ellipse, 5, 12, 25, 30});
    const Rgb next{255, 40, 200};
    const struct {
        const char* how;
        std::vector<Call> calls;
    } ways[] = {
        {"a noted line", {{Call::Pen, 1, 0, 0, 0, next}, {Call::Line, 0, 40, 299, 40}}},
        {"a new ellipse", {{Call::Pen, 1, 0, 0, 0, next}, {Call::Ellipse, 40, 12, 70, 42}}},
        {"a slanted line", {{Call::Pen, 1, 0, 0, 0, next}, {Call::Line, 0, 60, 299, 20}}},
        {"a label", {{Call::Text, 100, 20, 0, 0, next, "N=7"}}},
    };
    const std::vector<Call> after = {{Call::Pen, 1, 0, 0, 0, colourOf(7)},
                                     {Call::Ellipse, 5, 30, 25, 48},
                                     {Call::Line, 0, 55, 299, 55},
                                     {Call::Text, 200, 20, 0, 0, colourOf(9), "38"}};
    for (const auto& way : ways) {
        std::vector<Call> calls = before;
        calls.insert(calls.end(), way.calls.begin(), way.calls.end());
        calls.insert(calls.end(), after.begin(), after.end());
        const auto [drawn, painted] = DrawnAndPainted(300, 70, calls);
        EXPECT_EQ(drawn.format(), QImage::Format_RGB32) << way.how;
        EXPECT_EQ(drawn, painted) << way.how;
    }

    QImageSurface s;
    ASSERT_TRUE(s.setSize(300, 70));
    s.fill(Black);
    for (const Call& k : before)
        Make(s, k);
    s.setPen(next, 1);
    s.line(0, 40, 299, 40);
    ASSERT_EQ(s.image().format(), QImage::Format_RGB32);
    // The fill overwrites every pixel, so no earlier colour is needed any more and the palette can
    // start again from black.
    s.fill(Black);
    s.setPen(colourOf(7), 1);
    s.ellipse(5, 12, 25, 30);
    EXPECT_EQ(s.image().format(), QImage::Format_Indexed8) << "the fill starts over in 8 bits";
    EXPECT_EQ(s.image().colorCount(), 2) << "with a fresh palette";
    EXPECT_EQ(Colours(s.image()), Painted(300, 70, [&](QPainter& p) {
                  p.setPen(QColor(7, 40, 200));
                  p.drawEllipse(QRect(5, 12, 20, 18));
              }));
}

TEST(QImageSurface, DrawingWhileTheNotesAreCompletedInPartsKeepsTheOrder) {
    // A bitmap of more than one completion step: the first step leaves the lower rows to do,
    // and what is drawn then, noted or painted by QPainter, still lands over what came before.
    const int w = 2000, h = 1300;
    QImageSurface s;
    ASSERT_TRUE(s.setSize(w, h));
    s.fill(Black);
    s.setPen(Yellow, 1);
    // Steps of 70 with circles 100 wide make neighbours overlap, so a wrong order would show. The
    // tops run from 980 to at most 1109, for example 980 + 70 = 1050 at x = 70.
    for (int x = 0; x < w - 100; x += 70)
        s.ellipse(x, 980 + x % 130, x + 100, 1080 + x % 130);
    s.text(30, 1040, "N=42", Silver);
    ASSERT_TRUE(s.completeStep()) << "rows are left for a second step";
    s.setPen(Navy, 1);
    // This ellipse and the lines below cross earlier circles, so drawing them before the notes
    // left over from the first step would show.
    s.ellipse(20, 1000, 220, 1200);
    s.line(0, h - 1, w, 0);
    s.setPen(Lime, 1);
    s.ellipse(500, 1030, 502, 1032);
    s.line(0, 1050, w, 1050);
    const QImage want = Painted(w, h, [&](QPainter& p) {
        QFont font;
        font.setStyleStrategy(QFont::NoAntialias);
        p.setFont(font);
        p.setPen(QColor(255, 255, 0));
        for (int x = 0; x < w - 100; x += 70)
            p.drawEllipse(QRect(x, 980 + x % 130, 100, 100));
        const QFontMetrics m(font);
        p.fillRect(QRect(30, 1040, m.horizontalAdvance("N=42"), m.height()), Qt::black);
        p.setPen(QColor(192, 192, 192));
        p.drawText(30, 1040 + m.ascent(), "N=42");
        p.setPen(QColor(0, 0, 128));
        p.drawEllipse(QRect(20, 1000, 200, 200));
        p.drawLine(0, h - 1, w, 0);
        p.setPen(QColor(0, 255, 0));
        p.drawEllipse(QRect(500, 1030, 2, 2));
        p.drawLine(0, 1050, w, 1050);
    });
    // image() is asked for without another completeStep() and must finish the remaining rows
    // itself; painting() is false afterwards.
    EXPECT_EQ(Colours(s.image()), want);
    EXPECT_FALSE(s.painting());
}

TEST(QImageSurface, TextIsWhatDrawTextDraws) {
    // The map's labels set glyph by glyph look as QPainter::drawText draws them.
    QFont font;
    font.setStyleStrategy(QFont::NoAntialias);
    const QFontMetrics m(font);
    for (const char* label : {"N=0", "N=123", "200", "38", "N=1000"}) {
        QImageSurface s;
        const TextExtent e = s.textExtent(label);
        EXPECT_EQ(e.width, m.horizontalAdvance(label)) << label;
        EXPECT_EQ(e.height, m.height()) << label;
        ASSERT_TRUE(s.setSize(e.width + 10, e.height + 10));
        s.fill(Black);
        s.text(5, 5, label, Yellow);
        const QImage want = Painted(e.width + 10, e.height + 10, [&](QPainter& p) {
            p.setFont(font);
            p.setPen(QColor(255, 255, 0));
            p.drawText(5, 5 + m.ascent(), label);
        });
        EXPECT_EQ(Colours(s.image()), want) << label;
    }
}

TEST(QImageSurface, TextIsWindows1251) {
    QImageSurface s;
    const std::string nothing = ToCp1251(QStringLiteral("Ничего"));
    const QFontMetrics m{QFont()};
    // All six letters are bytes above 127 in Windows-1251; they must take up room and, below,
    // leave pixels.
    EXPECT_GT(s.textExtent(nothing).width, s.textExtent("N").width);
    EXPECT_EQ(s.textExtent(nothing).width, s.textExtent(ToCp1251(QStringLiteral("Ничего"))).width);
    EXPECT_GT(Find(Label(nothing, Silver), Silver).count, 10);
}

} // namespace
} // namespace krt

int main(int argc, char** argv) {
    // Pixels of real drawing without a display: the offscreen platform, unless one is chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform is chosen when the application object is built, so the variable must be set
    // before this line. The object must then live until the tests have run, as fonts depend on it.
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
