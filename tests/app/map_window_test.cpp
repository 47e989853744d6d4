// The map in the window, driven offscreen through its real widgets: drawing, the pointer
// readout, placing by mouse, the list menus, a new map, Generate and Report, and the road of
// one game from an empty folder to a restored second run.

#include "app/form1.h"
#include "app/line_list_model.h"
#include "app/map_image.h"
#include "app/map_view_widget.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "generator/random.h"
#include "tests/files/file_faults.h"
#include "window_support.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QRadioButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using krt::LineList;
using krt::test::RecordingDialogs;
using krt::test::Slurp;
using krt::test::Spit;

namespace {

// Both questions are compared with the recorded dialog text character for character, so any change
// of wording in the window has to be repeated here.
const QString kNewMapQuestion = QStringLiteral("Новая карта. Вы уверены ?");
const QString kGenerateQuestion =
    QStringLiteral("Заново формировать планеты Кластеров. Все, что было сформированно до этого - "
                   "будет удалено. Продолжим ?");

// A cluster line ending in 1 is drawn yellow and one ending in 0 silver; planets are lime dots.
// The pixel checks ask for exactly these values, so a blended shade does not count as a match.
const QColor kYellow(255, 255, 0), kSilver(192, 192, 192), kLime(0, 255, 0), kBlack(0, 0, 0);

/// Whether any pixel of the area has the colour.
bool AnyPixel(const QImage& image, const QRect& area, const QColor& colour) {
    // Clipping keeps pixelColor inside the bitmap. An area wholly outside gives an empty rectangle
    // whose bottom lies above its top, so the loops do not run and the answer is false.
    const QRect a = area & image.rect();
    for (int y = a.top(); y <= a.bottom(); ++y)
        for (int x = a.left(); x <= a.right(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}

bool AnyPixel(const QImage& image, const QColor& colour) {
    return AnyPixel(image, image.rect(), colour);
}

/// The area around one pixel, `d` pixels each way.
QRect Around(int x, int y, int d = 1) {
    // The side is 2 * d + 1 because the middle pixel counts too: Around(101, 42) covers x 100 to
    // 102 and y 41 to 43. The default single pixel of slack absorbs rounding in where an outline
    // falls.
    return QRect(x - d, y - d, 2 * d + 1, 2 * d + 1);
}

// Splits the bytes with the program's own line reader, so the result compares directly with
// LineList::toStrings(). Tests that care about the line ends themselves use Slurp instead.
std::vector<std::string> FileLines(const QString& path) {
    return krt::LinesFromBytes(Slurp(path)).toStrings();
}

/// Collects the areas Image1 is asked to paint.
class PaintSpy : public QObject {
  public:
    std::vector<QRect> areas;
    // Returning false lets the event go on to the widget, so watching the paints does not stop
    // them.
    bool eventFilter(QObject*, QEvent* e) override {
        // rect() is the rectangle bounding everything the event asks to repaint, so a full redraw
        // shows up as one large area.
        if (e->type() == QEvent::Paint)
            areas.push_back(static_cast<QPaintEvent*>(e)->rect());
        return false;
    }
};

// Fixture giving each test its own temporary folder and recorded dialogs. A test sets up files or
// changes folder first, then calls started(), since the window gets the folder when it is built.
// The window is a local of the test body and so is destroyed before dialogs and dir, which it
// works with.
class MapWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // The application object has to exist before any widget is built.
        krt::test::EnsureApp();
        ASSERT_TRUE(dir.isValid());
        // The slash at the end is needed because path() joins folder and file name by plain
        // appending.
        folder = dir.path() + QLatin1Char('/');
    }

    /// A window after its start-up, shown large enough for a map picture of 400 x 400 pixels
    /// to be seen whole.
    std::unique_ptr<TForm1> started() {
        auto form = std::make_unique<TForm1>(folder, dialogs);
        // The start-up work hangs on Timer1. The timer is stopped and its handler called by hand
        // below, so that the start-up runs once and at a known point, after the window is exposed.
        form->Timer1->stop();
        form->resize(1000, 800);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        form->Timer1Timer();
        // These tests press and read bitmap pixels at widget positions: the view shows the map
        // one bitmap pixel per screen pixel, a zoom that later redraws keep.
        form->mapView().actualSize();
        return form;
    }
    QString path(const char* name) const { return folder + QLatin1String(name); }

    // Fills in the fields only. The picture keeps its old size and scale until a redraw, which is
    // why tests follow this with SpeedButton1 or a command that redraws.
    static void setMap(TForm1& f, int size, int scale, int grid, int radius) {
        f.SE_SizeM->writeValue(size);
        f.SE_PixYe->writeValue(scale);
        f.SE_SizeGrid->writeValue(grid);
        f.SE_SizeC->writeValue(radius);
    }
    // The position is in the widget's own coordinates. On Image1 at actual size that is also the
    // bitmap pixel, and dividing it by the scale gives the map coordinate.
    static void click(QWidget* w, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(w, button, Qt::NoModifier, at);
    }
    // Goes through a real click near the button's left edge, so the window reacts as it does to a
    // user: modes 1 and 2 also switch RG2 to the clusters view and redraw. The ASSERT leaves only
    // this helper; a failure is recorded but the calling test runs on.
    static void chooseMode(TForm1& f, int mode) {
        QRadioButton* b = f.RG1->button(mode);
        QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(4, b->height() / 2));
        ASSERT_EQ(f.RG1->itemIndex(), mode);
    }
    /// A pointer move over the map picture, as the window system delivers it.
    static void moveTo(TForm1& f, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, f.Image1->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers at once, so the readout can be checked on the next line without
        // running the event loop.
        QApplication::sendEvent(f.Image1, &move);
    }
    // Reads what the list view displays, which is checked apart from the LineList behind it
    // because the two are brought in line by the refresh calls.
    static QString shown(QListView* view, int row) {
        return view->model()->index(row, 0).data().toString();
    }

    QTemporaryDir dir;
    QString folder;
    RecordingDialogs dialogs;
};

// ---- drawing and the readout ----------------------------------------------------------

TEST_F(MapWindow, RefreshDrawsTheListsAtNaturalSizeAndShowsTheWrittenBackClusters) {
    auto f = started();
    setMap(*f, 200, 5, 100, 25);
    // The second line is empty, the third cannot be read as a cluster and the fourth has leading
    // blanks. The list is changed directly here, so refreshClusters has to follow for LB_Cl to
    // show it.
    f->clusters().assign(LineList{"20.20 33.33 1", "", "abc", "  150 150 1"});
    f->planets().add("1 180.00 20.00 N-1234-56 640.12 0.00 0.00 3.70 Drive 0.00 0.00 0.00 0.00");
    f->refreshClusters();
    f->refreshPlanets();
    f->SpeedButton1->click();

    const QImage& img = f->Image1->image();
    // Map size 200 at scale 5 gives 200 * 5 = 1000 pixels a side.
    ASSERT_EQ(img.size(), QSize(1000, 1000));
    EXPECT_EQ(f->Image1->size(), QSize(1000, 1000)) << "shown one bitmap pixel per screen pixel";
    // Cluster 0: centre (101, 167), radius 125 pixels, yellow outline, black inside, "N=0".
    EXPECT_TRUE(AnyPixel(img, Around(101, 42), kYellow));
    // The rightmost point of the circle: 101 + 125 = 226, level with the centre at 33.33 * 5 =
    // 166.65, rounded to 167. The check above takes the topmost point, 167 - 125 = 42.
    EXPECT_TRUE(AnyPixel(img, Around(226, 167), kYellow));
    // This pixel is 49 right of and 47 above the centre, about 68 pixels away and so well inside
    // the radius of 125.
    EXPECT_EQ(img.pixelColor(150, 120), kBlack);
    EXPECT_TRUE(AnyPixel(img, QRect(101, 167, 20, 14), kYellow));
    // The planet's lime dot on top, and the grid's navy lines.
    EXPECT_TRUE(AnyPixel(img, Around(900, 100), kLime));
    // Grid lines stand 100 map units apart, which is 100 * 5 = 500 pixels.
    EXPECT_EQ(img.pixelColor(500, 100), QColor(0, 0, 128));

    // Drawing writes the cluster lines back: the unreadable one becomes empty and the blanks go.
    // The emptied line stays in place, so the lines after it keep their row numbers.
    EXPECT_EQ(f->clusters(), (LineList{"20.20 33.33 1", "", "", "150 150 1"}));
    EXPECT_EQ(shown(f->LB_Cl, 2), "");
    EXPECT_EQ(shown(f->LB_Cl, 3), "150 150 1");

    // The planets view alone: no circles.
    f->RG2->setItemIndex(2);
    // RG2 picks what is drawn: 1 the clusters, 2 the planets, 3 both. The redraw makes the picture
    // follow the new choice.
    f->SpeedButton1Click();
    EXPECT_FALSE(AnyPixel(f->Image1->image(), kYellow));
    EXPECT_TRUE(AnyPixel(f->Image1->image(), Around(900, 100), kLime));
}

TEST_F(MapWindow, AScaleBelowOneIsSetToOneAndTheReadoutFollowsThePointer) {
    auto f = started();
    setMap(*f, 200, 5, 100, 25);
    f->SpeedButton1Click();
    moveTo(*f, QPoint(101, 167));
    // 101 / 5 = 20.2 and 167 / 5 = 33.4; the readout shows whole map units.
    EXPECT_EQ(f->LabelXY->text(), "X=20  Y=33");

    // A scale still being typed: the readout and the drawing take it as 1.
    f->SE_PixYe->lineEdit()->setText(QStringLiteral("0"));
    moveTo(*f, QPoint(5, 0));
    EXPECT_EQ(f->LabelXY->text(), "X=5  Y=0");
    f->SpeedButton1Click();
    // Drawing also puts the corrected scale into the field, and the picture shrinks to 200 * 1
    // pixels a side.
    EXPECT_EQ(f->SE_PixYe->readValue(), 1);
    EXPECT_EQ(f->Image1->image().size(), QSize(200, 200));

    f->SE_PixYe->writeValue(2);
    // No redraw has happened since the scale became 2, so the readout goes by the field and not by
    // the drawn picture: 5 / 2 = 2.5 shows as 2.
    moveTo(*f, QPoint(5, 0));
    EXPECT_EQ(f->LabelXY->text(), "X=2  Y=0");
}

TEST_F(MapWindow, AMapTooLargeOrOfNoSizeKeepsTheLastPicture) {
    auto f = started();
    setMap(*f, 200, 2, 50, 25);
    f->SpeedButton1Click();
    // A deep copy, independent of whatever is drawn later into the widget's own bitmap.
    const QImage before = f->Image1->image().copy();
    // At scale 2 the last size would need two million pixels a side.
    for (int size : {0, -5, 1000000}) {
        f->SE_SizeM->writeValue(size);
        f->SpeedButton1Click();
        EXPECT_EQ(f->Image1->image(), before) << size;
    }

    // Too large to draw, the map still writes its cluster lines back: the unusable race line
    // is emptied and so takes no race number, as at a size that can be drawn.
    for (int size : {200, 1000000}) {
        f->clusters().assign(LineList{"20 20 1", "  x 5 1", "40 40 1"});
        f->refreshClusters();
        f->SE_SizeM->writeValue(size);
        f->SpeedButton1Click();
        EXPECT_EQ(f->clusters(), (LineList{"20 20 1", "", "40 40 1"})) << size;
        EXPECT_EQ(shown(f->LB_Cl, 1), "") << size;
        // Generate sets SE_Races from the cluster lines that end in 1. Two good lines are left, so
        // the count is 2 at both sizes.
        f->SpeedButton4Click();
        EXPECT_EQ(f->SE_Races->readValue(), 2) << size;
    }
}

// ---- editing --------------------------------------------------------------------------

TEST_F(MapWindow, ClicksOnTheMapPlaceClustersWithAnyButton) {
    struct Case {
        int mode, scale;
        QPoint at;
        Qt::MouseButton button;
        const char* line;
        QColor colour;
    };
    // Expected lines are the pixel divided by the scale, to two decimals: 101 / 5 = 20.20 and 167
    // / 5 = 33.40. In the second case 101 / 8 = 12.625 gives 12.63 and 3 / 8 = 0.375 gives 0.38,
    // so halves go up. Mode 1 ends the line with 1, mode 2 with 0.
    const Case cases[] = {
        {1, 5, {101, 167}, Qt::LeftButton, "20.20 33.40 1", kYellow},
        {2, 8, {101, 3}, Qt::RightButton, "12.63 0.38 0", kSilver},
        {2, 3, {100, 100}, Qt::MiddleButton, "33.33 33.33 0", kSilver},
    };
    auto f = started();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        setMap(*f, 200, c.scale, 50, 25);
        f->clusters().assign(LineList{"1.00 1.00 0", "2.00 2.00 0"});
        f->refreshClusters();
        f->setClusterIndex(1);
        chooseMode(*f, c.mode);
        // Redraws at the case's own scale before the click, so that the bitmap has 1000, 1600 or
        // 600 pixels a side and holds the clicked point.
        f->SpeedButton1Click();
        click(f->Image1, c.at, c.button);

        // The list held two lines, so the new cluster is appended as row 2.
        EXPECT_EQ(f->clusters().get(2), c.line);
        EXPECT_EQ(shown(f->LB_Cl, 2), c.line);
        EXPECT_EQ(f->clusterIndex(), 1) << "the selected line stays selected";
        // Drawn straight on the bitmap around the clicked pixel, with its label "N=2".
        const QImage& img = f->Image1->image();
        // Radius in pixels: 125, 200 and 75 for the three cases. The outline is looked for at the
        // circle's rightmost point.
        const int r = 25 * c.scale;
        EXPECT_TRUE(AnyPixel(img, Around(c.at.x() + r, c.at.y()), c.colour));
        EXPECT_TRUE(AnyPixel(img, QRect(c.at.x(), c.at.y(), 20, 14), c.colour));
    }
}

TEST_F(MapWindow, SinglePlanetsArePlacedNumberedAndRepaintedAlone) {
    auto f = started();
    setMap(*f, 200, 2, 50, 25);
    f->SpeedButton1Click();
    chooseMode(*f, 3);
    f->CB_What->setCurrentIndex(0);
    click(f->Image1, {50, 50});
    EXPECT_TRUE(f->planets().empty()) << "\"Ничего\" places nothing";

    f->CB_What->setCurrentIndex(6); // HW
    PaintSpy spy;
    // A paint left over from showing the window would cover far more than the new dot and would
    // spoil the check of the areas, so these are let through before the spy is installed.
    QTest::qWait(50); // paints still pending from the start
    f->Image1->installEventFilter(&spy);
    click(f->Image1, {100, 60});
    // The repaint arrives through the event loop, some time after the click. The loop stops at the
    // first recorded paint and gives up after about two seconds.
    for (int waited = 0; spy.areas.empty() && waited < 2000; waited += 10)
        QTest::qWait(10);
    f->Image1->removeEventFilter(&spy);
    ASSERT_EQ(f->planets().count(), 1);
    // rfind with position 0 returns 0 only when the text starts with the given prefix. 100 / 2 =
    // 50.00 and 60 / 2 = 30.00. The rest of the name is left out of the comparison, and the fields
    // after it are looked for separately.
    EXPECT_EQ(f->planets().get(0).rfind("1 50.00 30.00 HW-", 0), 0u) << f->planets().get(0);
    EXPECT_NE(f->planets().get(0).find(" 1000.00 0.00 0.00 10.00 Drive 0.00 0.00 0.00 0.00 "
                                       "<\\Uninhabited\\>"),
              std::string::npos)
        << f->planets().get(0);
    EXPECT_EQ(f->LB_Pl->model()->rowCount(), 1);
    EXPECT_TRUE(AnyPixel(f->Image1->image(), Around(100, 60), kLime));
    // Without this the loop below would pass with no paint recorded at all.
    ASSERT_FALSE(spy.areas.empty());
    // Each repaint has to fit in the 7 x 7 pixels around the dot, x 97 to 103 and y 57 to 63.
    for (const QRect& a : spy.areas)
        EXPECT_TRUE(Around(100, 60, 3).contains(a)) << a.x() << "," << a.y() << " " << a.width();

    // Numbers follow the list's count: after deleting number 2 of 1, 2, 3 the next is 3 again.
    f->CB_What->setCurrentIndex(1); // Normal
    click(f->Image1, {120, 60});
    click(f->Image1, {140, 60});
    // Indexes count from 0, so index 1 is the planet numbered 2.
    f->setPlanetIndex(1);
    f->N5->trigger();
    ASSERT_EQ(f->planets().count(), 2);
    EXPECT_EQ(f->LB_Pl->model()->rowCount(), 2);
    click(f->Image1, {160, 60});
    // Two planets are left, so the new one gets 2 + 1 = 3, although a planet numbered 3 is already
    // there. 160 / 2 = 80.00.
    EXPECT_EQ(f->planets().get(2).rfind("3 80.00 30.00 N-", 0), 0u) << f->planets().get(2);
}

TEST_F(MapWindow, ChoosingAClusterModeShowsTheClustersAlone) {
    auto f = started();
    setMap(*f, 200, 2, 50, 25);
    f->planets().add("1 100.00 100.00 N-1234-56 640.12 0.00 0.00 3.70 Drive 0.00 0.00 0.00 0.00");
    f->SpeedButton1Click();
    ASSERT_TRUE(AnyPixel(f->Image1->image(), Around(200, 200), kLime));

    // Modes 0 and 3 leave RG2 as it is, while 1 and 2 set it to the clusters view. RG2 is put back
    // to 3 further down so that the next change can be seen.
    chooseMode(*f, 3); // single planets: the view is left alone
    EXPECT_EQ(f->RG2->itemIndex(), 3);
    chooseMode(*f, 2);
    EXPECT_EQ(f->RG2->itemIndex(), 1);
    EXPECT_FALSE(AnyPixel(f->Image1->image(), kLime)) << "redrawn without the planets";

    f->RG2->setItemIndex(3);
    chooseMode(*f, 0);
    EXPECT_EQ(f->RG2->itemIndex(), 3);
    chooseMode(*f, 1);
    EXPECT_EQ(f->RG2->itemIndex(), 1);
}

TEST_F(MapWindow, ClusterMenuTogglesDeletesAndSavesTheListAlone) {
    auto f = started();
    setMap(*f, 200, 2, 50, 25);
    // The extra "x" on the first line shows that a toggle rewrites the line from its three fields:
    // the numbers stay as typed and anything after them is dropped.
    f->clusters().assign(LineList{"12.5 7 1 x", "50 50 1", "100 100 0"});
    f->refreshClusters();

    f->N4->trigger(); // nothing selected
    EXPECT_EQ(f->clusters().get(0), "12.5 7 1 x");
    f->setClusterIndex(0);
    f->N4->trigger();
    EXPECT_EQ(f->clusters().get(0), "12.5 7 0");
    EXPECT_EQ(shown(f->LB_Cl, 0), "12.5 7 0");
    EXPECT_EQ(f->clusterIndex(), 0);
    // The centre is at 12.5 * 2 = 25 and 7 * 2 = 14, and the radius is 25 * 2 = 50, so the
    // rightmost point is (75, 14).
    EXPECT_TRUE(AnyPixel(f->Image1->image(), Around(25 + 50, 14), kSilver)) << "redrawn";

    f->setClusterIndex(1);
    f->N3->trigger();
    EXPECT_EQ(f->clusters(), (LineList{"12.5 7 0", "100 100 0"}));
    EXPECT_EQ(f->LB_Cl->model()->rowCount(), 2);
    // The deleted line was the last one ending in 1, so no yellow may remain after the redraw.
    EXPECT_FALSE(AnyPixel(f->Image1->image(), kYellow));
    f->N3->trigger(); // the selection went with the line
    EXPECT_EQ(f->clusters().count(), 2);

    f->N1->trigger();
    // Compares the raw bytes, so the CR LF after each line, the last one included, is part of the
    // check.
    EXPECT_EQ(Slurp(path("!CL.txt")), "12.5 7 0\r\n100 100 0\r\n");
    EXPECT_FALSE(QFileInfo::exists(path("!PL.txt")));
    EXPECT_FALSE(QFileInfo::exists(path("wKRT.ini")));
    EXPECT_TRUE(dialogs.boxes.empty()) << "no message follows";
}

TEST_F(MapWindow, SavingTheClusterListAloneFailsWithTheErrorBoxOrKeepsAnUnreadFile) {
    {
        // A plain file stands where the folder should be, so nothing can be created under it. The
        // missing lists raise no error at start-up, which is why exactly one box is expected after
        // the save.
        Spit(dir.filePath("blocker"), "x");
        folder = dir.filePath("blocker") + QLatin1Char('/');
        auto f = started();
        f->clusters().add("5 5 1");
        f->N1->trigger();
        ASSERT_EQ(dialogs.errors().size(), 1u);
        EXPECT_EQ(dialogs.errors()[0], "Cannot create file " + folder + "!CL.txt.");
        EXPECT_EQ(f->clusters(), LineList{"5 5 1"});
    }
    // A cluster file the start-up could not read is not written over.
    folder = dir.path() + QLatin1Char('/');
    // A directory of that name exists but cannot be read as a file, so the start-up reports an
    // error and the window remembers that the list was not read.
    ASSERT_TRUE(QDir(dir.path()).mkdir("!CL.txt"));
    dialogs.boxes.clear();
    auto f = started();
    ASSERT_EQ(dialogs.errors().size(), 1u); // the start-up's "Cannot open file"
    f->clusters().add("5 5 1");
    f->N1->trigger();
    // Still one error: the save is skipped without a second box, and the directory stays.
    EXPECT_EQ(dialogs.errors().size(), 1u);
    EXPECT_TRUE(QFileInfo(path("!CL.txt")).isDir());
}

TEST_F(MapWindow, NewMapEmptiesBothListsOnlyOnOk) {
    auto f = started();
    setMap(*f, 200, 2, 50, 25);
    f->clusters().add("50 50 1");
    f->planets().add("1 100.00 100.00 N-1234-56 640.12 0.00 0.00 3.70 Drive 0.00 0.00 0.00 0.00");
    f->refreshClusters();
    f->refreshPlanets();
    f->SpeedButton1Click();
    const QImage before = f->Image1->image().copy();

    // The recorded dialogs answer the question with this value: false is Cancel, true is OK.
    dialogs.answer = false;
    f->SpeedButton2->click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, "question");
    EXPECT_EQ(dialogs.boxes[0].text, kNewMapQuestion);
    EXPECT_EQ(f->clusters().count(), 1);
    EXPECT_EQ(f->planets().count(), 1);
    EXPECT_EQ(f->Image1->image(), before);

    dialogs.answer = true;
    f->SpeedButton2->click();
    EXPECT_TRUE(f->clusters().empty());
    EXPECT_TRUE(f->planets().empty());
    EXPECT_EQ(f->LB_Cl->model()->rowCount(), 0);
    EXPECT_EQ(f->LB_Pl->model()->rowCount(), 0);
    EXPECT_FALSE(AnyPixel(f->Image1->image(), kYellow));
    EXPECT_FALSE(AnyPixel(f->Image1->image(), kLime));
}

// ---- Generate -------------------------------------------------------------------------

TEST_F(MapWindow, GenerateCancelledChangesNothingNotEvenTheRaceCount) {
    auto f = started();
    f->clusters().add("100.00 100.00 1");
    f->planets().add("1 2.00 3.00 Alpha");
    f->memo().add("scratch");
    // The list has one race cluster, so a recount would turn this 5 into 1.
    f->SE_Races->writeValue(5);
    f->RG2->setItemIndex(1);
    // A copy of the generator's state. Finding it unchanged at the end shows that no random number
    // was drawn before the question was answered.
    const krt::RandomState random = f->random();
    dialogs.answer = false;
    f->SpeedButton4->click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, "question");
    EXPECT_EQ(dialogs.boxes[0].text, kGenerateQuestion);
    EXPECT_EQ(f->SE_Races->readValue(), 5);
    EXPECT_EQ(f->planets(), LineList{"1 2.00 3.00 Alpha"});
    EXPECT_EQ(f->memo(), LineList{"scratch"});
    EXPECT_EQ(f->RG2->itemIndex(), 1);
    EXPECT_EQ(f->random(), random);
}

TEST_F(MapWindow, GenerateGivesTheWorkedExampleAndShowsEverything) {
    auto f = started(); // first run: radius 25 and the counts 1, 2, 1, 2, 3, 2, 3
    f->clusters().assign(LineList{"100.00 100.00 1", "30.00 30.00 0"});
    f->refreshClusters();
    f->RG2->setItemIndex(1);
    // Reset after the start-up and right before the command, so the random draws begin from a
    // fixed state and the result can match the stored list line for line.
    f->random() = {};
    f->SpeedButton4->click();

    const LineList expected =
        krt::LinesFromBytes(Slurp(KRT_GENERATOR_FIXTURES "/one_cluster_default_counts.txt"));
    // One race cluster gets 1 + 2 + 1 + 2 + 3 + 2 + 3 = 14 planets. The cluster ending in 0 gets
    // none.
    ASSERT_EQ(expected.count(), 14);
    EXPECT_EQ(f->planets(), expected);
    EXPECT_EQ(f->memo(), expected) << "the scratch lines of the last cluster";
    EXPECT_EQ(f->SE_Races->readValue(), 1);
    EXPECT_EQ(f->RG2->itemIndex(), 3);
    EXPECT_EQ(f->LB_Pl->model()->rowCount(), 14);
    EXPECT_EQ(shown(f->LB_Pl, 13), QString::fromStdString(std::string(expected.get(13))));
    EXPECT_EQ(f->Memo1->model()->rowCount(), 14);
    EXPECT_EQ(shown(f->Memo1, 13), QString::fromStdString(std::string(expected.get(13))));
    // Redrawn with everything: the HW at the centre (200, 200) and the race circle.
    EXPECT_TRUE(AnyPixel(f->Image1->image(), Around(200, 200), kLime));
    // The race circle's rightmost point is 200 + 50 = 250. For the other cluster it is 30 * 2 + 50
    // = 110, at height 60.
    EXPECT_TRUE(AnyPixel(f->Image1->image(), Around(250, 200), kYellow));
    EXPECT_TRUE(AnyPixel(f->Image1->image(), Around(110, 60), kSilver));
}

TEST_F(MapWindow, WhileGenerateRunsTheOtherCommandsMenusAndClicksAreLockedOut) {
    auto f = started();
    setMap(*f, 200, 2, 50, 25);
    f->clusters().assign(LineList{"50.00 50.00 1", "150.00 150.00 1"});
    f->refreshClusters();
    // A selected cluster and a placing mode are set up so that the menu commands and the map click
    // in the gap would really change something if they were let through.
    f->setClusterIndex(0);
    chooseMode(*f, 1);
    int gaps = 0;
    // Runs in the first event processing after a cluster: every other way in does nothing.
    QTimer::singleShot(0, f.get(), [&] {
        ++gaps;
        EXPECT_TRUE(f->busy());
        click(f->Image1, {20, 20});
        f->N3->trigger();
        f->N4->trigger();
        f->SpeedButton2->click();
        f->SpeedButton4->click();
        f->SpeedButton5->click();
        f->SpeedButton1->click();
        EXPECT_EQ(f->clusters(), (LineList{"50.00 50.00 1", "150.00 150.00 1"}));
        EXPECT_EQ(f->planets().count(), 14) << "the first cluster is done, the second not yet";
    });
    f->SpeedButton4->click();
    // Shows that the checks inside the gap ran, and ran once; otherwise the test could pass
    // without them.
    EXPECT_EQ(gaps, 1);
    // New map and a second Generate would each have asked a question and Report would have told
    // its path, so a single box means all three were refused.
    EXPECT_EQ(dialogs.boxes.size(), 1u) << "only Generate's own question";
    EXPECT_EQ(f->planets().count(), 28);
    EXPECT_EQ(f->SE_Races->readValue(), 2);
    EXPECT_FALSE(f->busy());
}

TEST_F(MapWindow, ARedrawOfALargeMapAnswersEventsKeepsTheLockAndClosesAfterwards) {
    auto f = started();
    setMap(*f, 200, 2, 0, 25);
    // Enough planets for the redraw to let events in on its way; the last one far from the rest.
    LineList planets;
    // These 3000 planets share one pixel, (20, 20). Planet 3001 lands at 150 * 2 = 300 both ways,
    // so its dot can be told apart from theirs.
    for (int k = 0; k < 3000; ++k)
        planets.add(std::to_string(k + 1) + " 10.00 10.00 N-1000-10 1.00 0.00 0.00 1.00 Drive " +
                    "0.00 0.00 0.00 0.00 <\\Uninhabited\\>");
    planets.add("3001 150.00 150.00 N-1000-10 1.00 0.00 0.00 1.00 Drive 0.00 0.00 0.00 0.00");
    f->planets() = planets;
    f->refreshPlanets();
    f->RG2->setItemIndex(2);
    int gaps = 0;
    // Waits in the event queue until the redraw lets events in, so its commands arrive while the
    // map is half drawn.
    QTimer::singleShot(0, f.get(), [&] {
        ++gaps;
        EXPECT_TRUE(f->busy());
        f->SpeedButton2->click(); // New map: refused while the map draws
        f->close();
    });
    f->SpeedButton1->click();
    EXPECT_EQ(gaps, 1) << "the redraw let the events in";
    EXPECT_EQ(f->planets(), planets);
    EXPECT_TRUE(dialogs.boxes.empty()) << "New map asked nothing";
    EXPECT_TRUE(AnyPixel(f->Image1->image(), Around(300, 300), kLime)) << "drawn to the end";
    EXPECT_TRUE(f->isVisible()) << "the close waits for the redraw's end";
    // The postponed close needs the event loop to run before it takes effect.
    QTest::qWait(50);
    EXPECT_FALSE(f->isVisible()) << "and is honoured then";
    // Closing saves the lists, so the file shows that the planets came through the interrupted
    // redraw complete and in order.
    EXPECT_EQ(FileLines(path("!PL.txt")), planets.toStrings());
}

// ---- Report ---------------------------------------------------------------------------

TEST_F(MapWindow, ReportWritesTheFileSwitchesToPlanetsAndTellsThePath) {
    auto f = started();
    f->clusters().add("100.00 100.00 1");
    f->SpeedButton4->click();
    // Drops Generate's question, so that the count below covers Report alone.
    dialogs.boxes.clear();
    // Starts from the clusters view, so that Report's switch to the planets view is visible.
    f->RG2->setItemIndex(1);
    f->SpeedButton5->click();

    const QString report = path("norvik2.rep");
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, "information");
    EXPECT_EQ(dialogs.boxes[0].text, "Ok. -> " + report);
    EXPECT_EQ(f->RG2->itemIndex(), 2);
    EXPECT_TRUE(AnyPixel(f->Image1->image(), Around(200, 200), kLime));
    EXPECT_FALSE(AnyPixel(f->Image1->image(), kYellow)) << "the planets view";
    EXPECT_EQ(FileLines(report), f->memo().toStrings());
    EXPECT_EQ(f->memo().get(4), "Size: 200 Planets: 14 Players: 1");
    EXPECT_EQ(f->Memo1->model()->rowCount(), f->memo().count());
    EXPECT_EQ(shown(f->Memo1, 4), QStringLiteral("Size: 200 Planets: 14 Players: 1"));
    // The planet list renumbered 1 to 14 and shown so; the work list holds the uninhabited.
    for (int k = 0; k < 14; ++k)
        EXPECT_EQ(f->planets().get(k).rfind(std::to_string(k + 1) + " ", 0), 0u);
    EXPECT_EQ(shown(f->LB_Pl, 0), QString::fromStdString(std::string(f->planets().get(0))));
    // 11 of the 14 planets are uninhabited; the other 3 belong to the one race.
    EXPECT_EQ(f->ListBox2->model()->rowCount(), 11);

    // Nothing to report: no message, no change.
    dialogs.boxes.clear();
    // With no races Report returns before it renumbers, writes or shows anything.
    f->SE_Races->writeValue(0);
    const LineList planets = f->planets();
    f->SpeedButton5Click();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(f->planets(), planets);
}

TEST_F(MapWindow, AReportThatCannotBeCreatedShowsTheErrorBoxAndStops) {
    // A folder of the report's name, a link of that name planted to point elsewhere, an old
    // report on a disk that fills up: each stops the command at the save, and nothing that
    // stands there is changed.
    for (const char* blocker : {"folder", "link", "full disk"}) {
        SCOPED_TRACE(blocker);
        // Each round works in its own two folders, so what one round leaves behind cannot affect
        // the next. The window is declared after them and is destroyed first.
        QTemporaryDir here, elsewhere;
        folder = here.path() + QLatin1Char('/');
        const QString report = path("norvik2.rep");
        const QString outside = elsewhere.filePath("passwd");
        krt::test::Spit(outside, "root:x:0:0\n");
        const std::string what = blocker;
        if (what == "folder")
            ASSERT_TRUE(QDir(here.path()).mkdir("norvik2.rep"));
        else if (what == "link")
            ASSERT_TRUE(QFile::link(outside, report));
        else
            krt::test::Spit(report, "the last report\r\n");
        dialogs.boxes.clear();
        auto f = started();
        f->clusters().add("100.00 100.00 1");
        f->SpeedButton4->click();
        dialogs.boxes.clear();
        f->RG2->setItemIndex(1);
        f->SpeedButton1Click();
        const QImage before = f->Image1->image().copy();

        krt::test::DiskFull full(krt::test::FullAt::Flush);
        // Optional, because the failing write calls are wanted in one of the three rounds, and
        // there for the length of the command only. reset() ends them before the files are read
        // back.
        std::optional<krt::ScopedWriteCalls> seam;
        if (what == "full disk")
            seam.emplace(full);
        f->SpeedButton5->click();
        seam.reset();
        // Exactly one box, so the "Ok." message does not follow the error.
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].kind, "error");
        EXPECT_EQ(dialogs.boxes[0].text, "Cannot create file " + report + ".");
        EXPECT_EQ(f->RG2->itemIndex(), 1) << "no view switch";
        EXPECT_EQ(f->Image1->image(), before) << "no redraw";
        // The steps before the save keep their effect.
        EXPECT_EQ(f->planets().get(0).rfind("1 ", 0), 0u);
        // The report text is built in the memo before the save, so it is there even though the
        // file was not written.
        EXPECT_EQ(f->memo().get(0), "Vantor PLUS norvik2 FULL Report Turn 0 ");
        EXPECT_FALSE(f->busy());
        EXPECT_EQ(Slurp(outside), "root:x:0:0\n");
        // The link itself must survive too, neither replaced by a file nor removed.
        EXPECT_EQ(QFileInfo(report).isSymLink(), what == "link");
        if (what == "full disk") {
            // Shows that the simulated failure was really met, so the error did not come from
            // somewhere else. The old report has to stay whole, not cut short or half overwritten.
            EXPECT_GT(full.faults, 0);
            EXPECT_EQ(Slurp(report), "the last report\r\n");
        }
    }
}

// ---- the road of one game -------------------------------------------------------------

TEST_F(MapWindow, TheRoadOfOneGameFromAnEmptyFolderToARestoredSecondRun) {
    LineList planetsAfterReport;
    {
        auto f = started(); // no files: map 200 at scale 2, radius 25, counts 1 2 1 2 3 2 3
        EXPECT_EQ(f->Image1->image().size(), QSize(400, 400)) << "the start-up drew the map";
        chooseMode(*f, 1);
        // At scale 2 the pixels halve into map units: (300, 120) becomes "150.00 60.00". The three
        // go in as race clusters, the right click below as one ending in 0.
        for (QPoint at : {QPoint(100, 100), QPoint(300, 120), QPoint(200, 300)})
            click(f->Image1, at);
        chooseMode(*f, 2);
        click(f->Image1, {60, 340}, Qt::RightButton);
        EXPECT_EQ(f->clusters(), (LineList{"50.00 50.00 1", "150.00 60.00 1", "100.00 150.00 1",
                                           "30.00 170.00 0"}));

        f->SpeedButton4->click();
        EXPECT_EQ(f->SE_Races->readValue(), 3);
        // Three race clusters at 14 planets each make 42.
        EXPECT_EQ(f->planets().count(), 42);
        f->SpeedButton5->click();
        ASSERT_EQ(dialogs.boxes.back().kind, "information");
        EXPECT_TRUE(dialogs.errors().empty());
        // Taken after Report, which shuffles and renumbers the list; this order is the one that
        // closing saves.
        planetsAfterReport = f->planets();
        EXPECT_TRUE(f->close());
    }

    EXPECT_EQ(FileLines(path("!CL.txt")),
              (std::vector<std::string>{"50.00 50.00 1", "150.00 60.00 1", "100.00 150.00 1",
                                        "30.00 170.00 0"}));
    EXPECT_EQ(FileLines(path("!PL.txt")), planetsAfterReport.toStrings());
    for (int k = 0; k < planetsAfterReport.count(); ++k)
        EXPECT_EQ(planetsAfterReport.get(k).rfind(std::to_string(k + 1) + " ", 0), 0u);
    // Read as raw bytes so that the line ends are checked along with the entries. Each entry is
    // only searched for, so their order in the file is left open.
    const std::string ini = Slurp(path("wKRT.ini"));
    for (const char* entry : {"[ABOUT]\r\n", "GameName=norvik2\r\n", "GameSize=200\r\n",
                              "Races=3\r\n", "ClasterSize=25\r\n", "PixPerYe=2\r\n"})
        EXPECT_NE(ini.find(entry), std::string::npos) << entry << "\n" << ini;
    const std::vector<std::string> rep = FileLines(path("norvik2.rep"));
    // Has to stop the test on failure, since fixed rows up to 6 are read below.
    ASSERT_GT(rep.size(), 10u);
    EXPECT_EQ(rep[0], "Vantor PLUS norvik2 FULL Report Turn 0 ");
    EXPECT_EQ(rep[4], "Size: 200 Planets: 42 Players: 3");
    EXPECT_EQ(rep[6], "Status of Players (total 6.00 votes)");
    for (const char* title :
         {"Race001 Planets", "Race002 Planets", "Race003 Planets", "Uninhabited Planets"})
        EXPECT_NE(std::find(rep.begin(), rep.end(), title), rep.end()) << title;

    // The next start brings everything back, and Report works at once on what came back.
    dialogs.boxes.clear();
    // A second window on the same folder, built after the first one was closed and destroyed, so
    // what it shows comes from the files.
    auto again = started();
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(FileLines(path("!CL.txt")), again->clusters().toStrings());
    EXPECT_EQ(again->planets(), planetsAfterReport);
    EXPECT_EQ(again->LB_Pl->model()->rowCount(), 42);
    EXPECT_EQ(again->SE_Races->readValue(), 3);
    EXPECT_EQ(again->SE_SizeM->readValue(), 200);
    // The first cluster lies at 50 * 2 = 100 both ways with a radius of 50 pixels, so its outline
    // passes (150, 100) and a planet's dot sits at its centre.
    EXPECT_TRUE(AnyPixel(again->Image1->image(), Around(150, 100), kYellow));
    EXPECT_TRUE(AnyPixel(again->Image1->image(), Around(100, 100), kLime));

    again->SpeedButton5->click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, "Ok. -> " + path("norvik2.rep"));
    // Nothing was generated in this run, so the 42 planets and 3 players come from the restored
    // lists and settings.
    EXPECT_EQ(FileLines(path("norvik2.rep"))[4], "Size: 200 Planets: 42 Players: 3");
    EXPECT_NE(again->planets(), planetsAfterReport) << "shuffled anew";
    EXPECT_EQ(again->planets().count(), 42);
}

} // namespace
