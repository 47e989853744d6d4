// The main window driven offscreen: its controls, the start-up, close and Save sequences, their
// failures, the layout fitting and the lock-out of long commands.

#include "app/about_box.h"
#include "app/form1.h"
#include "app/line_list_model.h"
#include "app/radio_group.h"
#include "app/spin_edit.h"
#include "app/undo_history.h"
#include "tests/files/file_faults.h"
#include "tests/files/link_cases.h"
#include "window_support.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest/QTest>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>

using krt::LineList;
using krt::SpinEdit;
using krt::test::DiskFull;
using krt::test::FullAt;
using krt::test::NamesIn;
using krt::test::RecordingDialogs;
using krt::test::Slurp;
using krt::test::Spit;

namespace {

// Drives a complete main window offscreen in a throwaway folder and checks both what its controls
// show and which bytes reach the disk. A test usually puts files into the folder, gets a window
// from makeForm() or started(), changes its lists or fields, runs Save (SpeedButton3Click) or a
// close, and then compares the files and the recorded boxes. makeForm() holds the start-up back,
// started() runs it at once. The window gets the folder when it is made, so a test that works
// elsewhere has to change `folder` before that. All windows of one test share `dialogs`, which is
// why the loops clear its boxes before the next window.
class Window : public ::testing::Test {
  protected:
    // The application has to exist before the first widget. EnsureApp() makes it once per process,
    // so the later tests find it already there.
    void SetUp() override {
        krt::test::EnsureApp();
        // A fatal failure here keeps the test body from running. An invalid temporary directory
        // has an empty path, and `folder` would then become "/", the root of the file system.
        ASSERT_TRUE(dir.isValid());
        // The slash belongs to the value: path() and the expected error texts simply append a file
        // name to it.
        folder = dir.path() + QLatin1Char('/');
    }

    /// A window whose start-up has not run; its timer is stopped so that the test decides
    /// when the start-up runs.
    std::unique_ptr<TForm1> makeForm() {
        // `dialogs` is a fixture member and the window a local of the test body, so the recorder
        // outlives the window that reports to it.
        auto form = std::make_unique<TForm1>(folder, dialogs);
        form->Timer1->stop();
        return form;
    }
    // Calls the timer's handler directly, so the start-up has finished when this returns and no
    // test has to wait for the 100 ms tick.
    std::unique_ptr<TForm1> started() {
        auto form = makeForm();
        form->Timer1Timer();
        return form;
    }
    // Reads `folder` at the moment of the call, so it follows a test that has moved to another
    // directory. Names must be plain Latin-1 text.
    QString path(const char* name) const { return folder + QLatin1String(name); }

    /// The section header lines of the settings file, in file order.
    std::vector<std::string> sections() const {
        std::vector<std::string> out;
        // Goes through the program's own line splitting, so both kinds of line ends work. A line
        // counts only when "[" is its very first character; the empty() test comes first because
        // front() needs a character.
        const LineList ini = krt::LinesFromBytes(Slurp(path("wKRT.ini")));
        for (const std::string& line : ini.toStrings())
            if (!line.empty() && line.front() == '[')
                out.push_back(line);
        return out;
    }

    // Removed with all its contents when the fixture is destroyed, which is after the windows of
    // the test body are gone.
    QTemporaryDir dir;
    // Where the window under test works: `dir` at first, with a trailing slash. Tests replace it
    // with a blocked, mounted or per-case directory, keeping that slash.
    QString folder;
    // Answers questions with OK unless a test sets `answer` to false.
    RecordingDialogs dialogs;
};

using Sections = std::vector<std::string>;

/// The parameter column is 240 pixels wide, or as wide as its controls need in the font in use.
int ParameterColumnWidth(TForm1& f) {
    // Measured on the live group box, so a wider font does not break the layout tests: a needed
    // width of 210 gives 240, one of 265 gives 265.
    return std::max(240, f.GroupBox1->minimumSizeHint().width());
}

// Finds the controls by object name instead of through the members, so a lost or changed name
// fails here as well. It uses makeForm() because the start-up changes the layout and some of the
// values.
TEST_F(Window, CarriesEveryControlWithItsNameCaptionAndHint) {
    auto f = makeForm();
    EXPECT_EQ(f->objectName(), "Form1");
    EXPECT_EQ(f->windowTitle(), "КартоГенератор для Vantor PLUS");
    EXPECT_EQ(f->size(), QSize(488, 542));

    // An empty hint is a requirement too: that control must have no tooltip. It still needs an
    // accessible name, as the loop below checks for each row.
    struct Hint {
        const char* name;
        const char* hint;
    };
    const Hint hints[] = {
        {"Edit1", "Имя партии"},
        {"SE_SizeM", "Размер карты (св.годы)"},
        {"SE_Races", "Кол-во рас. Вычисляется по кол-ву \"Кластеры(расы)\""},
        {"SE_SizeC", "Радиус кластера (св.годы)"},
        {"SE_HW", "Кол-во HW в кластере"},
        {"SE_DW", "Кол-во DW в кластере"},
        {"SE_Normal", "Кол-во Normal в кластере"},
        {"SE_Super", "Кол-во Super в кластере"},
        {"SE_Big", "Кол-во Big в кластере"},
        {"SE_Rich", "Кол-во Rich в кластере"},
        {"SE_Trash", "Кол-во Trash в кластере"},
        {"SE_PixYe", ""},
        {"SE_SizeGrid", ""},
        {"RG2", "Что отображать на экране"},
        {"RG1", "Что будет \"делаться\", если ткнуть мышкой в карту"},
        {"CB_What", "Это - если режим : Отдельные Планеты"},
        {"LB_Cl", "Правая кнопка - меню"},
        {"LB_Pl", "Правая кнопка - меню"},
        {"Image1", "Установите режим \"Кластеры(расы)\" и укажите мышкой, куда разместить "
                   "кластеры"},
        {"SpeedButton2", "Новая карта"},
        {"SpeedButton1", "Обновить на экране"},
        {"SpeedButton4", "Формировать планеты кластеров"},
        {"SpeedButton3", "Сохранить на диск"},
        {"SpeedButton5", "Сформировать отчет V+"},
        {"SpeedButton6", ""},
    };
    for (const Hint& h : hints) {
        auto* w = f->findChild<QWidget*>(QLatin1String(h.name));
        // Fatal on purpose: the next lines use the pointer.
        ASSERT_NE(w, nullptr) << h.name;
        EXPECT_EQ(w->toolTip(), QString::fromUtf8(h.hint)) << h.name;
        EXPECT_FALSE(w->accessibleName().isEmpty()) << h.name;
    }

    struct Caption {
        const char* name;
        const char* text;
    };
    const Caption captions[] = {
        {"Label10", "Имя партии = "},
        {"Label9", "Размер карты = "},
        {"Label13", "Расы="},
        {"Label8", "Радиус кластера = "},
        {"Label1", "HW = "},
        {"Label2", "DW = "},
        {"Label3", "Normal = "},
        {"Label4", "Super = "},
        {"Label5", "Big = "},
        {"Label6", "Rich = "},
        {"Label7", "Trash = "},
        {"Label11", "Кол-во пикс на 1 св.год = "},
        {"Label12", "Размер сетки (пикс)= "},
        {"LabelXY", "..."},
        {"GroupBox1", "Параметры карты : "},
        {"GroupBox2", "Общее : "},
        {"GroupBox3", "Параметры Кластера : "},
        {"GroupBox4", "Формирование : "},
        {"GroupBox5", "Тип планет : "},
        {"RG2", "Показать : "},
        {"RG1", "Делать : "},
    };
    for (const Caption& c : captions) {
        // Labels keep their caption in text(), group boxes in title(), so the object is looked up
        // by its base type and then cast. Anything else leaves `text` empty and fails, since no
        // caption in the table is empty.
        QObject* o = f->findChild<QObject*>(QLatin1String(c.name));
        ASSERT_NE(o, nullptr) << c.name;
        QString text;
        if (auto* l = qobject_cast<QLabel*>(o))
            text = l->text();
        else if (auto* g = qobject_cast<QGroupBox*>(o))
            text = g->title();
        EXPECT_EQ(text, QString::fromUtf8(c.text)) << c.name;
    }
    // Looked up as plain objects because the list mixes widgets with Timer1, which is not a
    // widget.
    for (const char* name : {"Panel1", "Panel2", "Panel3", "Panel4", "Panel5", "Panel6", "Panel7",
                             "Panel8", "ScrollBox1", "ListBox2", "Memo1", "TN1", "Timer1",
                             "Splitter1", "Splitter2", "Splitter3", "Splitter4"})
        EXPECT_NE(f->findChild<QObject*>(QLatin1String(name)), nullptr) << name;

    for (const char* navy : {"Splitter1", "Splitter2"})
        EXPECT_EQ(f->findChild<QWidget*>(navy)->palette().color(QPalette::Window),
                  QColor(0, 0, 128));
    // The three pages of the map, then the map check's own.
    EXPECT_EQ(f->TN1->count(), 4);
    EXPECT_EQ(f->TN1->tabText(0), "Делать");
    EXPECT_EQ(f->TN1->tabText(1), "Планеты");
    EXPECT_EQ(f->TN1->tabText(2), "Кластеры");
    EXPECT_EQ(f->TN1->tabText(3), "Проверка");
    EXPECT_EQ(f->TN1->currentIndex(), 0);
    // Stopping the timer in makeForm() leaves its interval as it was, so it can still be read
    // here.
    EXPECT_EQ(f->Timer1->interval(), 100);
}

// Waiting for the window to be exposed runs the event loop. With Timer1 stopped the start-up still
// stays pending, so the values seen are those the window is built with.
TEST_F(Window, DesignValuesRadioGroupsAndTheFixedPlanetTypeList) {
    auto f = makeForm();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    // Before the start-up: the design values, with 5 and 100 for scale and grid.
    const std::pair<SpinEdit*, int> design[] = {
        {f->SE_SizeM, 200}, {f->SE_Races, 0},  {f->SE_SizeC, 25}, {f->SE_HW, 1},
        {f->SE_DW, 2},      {f->SE_Normal, 3}, {f->SE_Super, 1},  {f->SE_Big, 2},
        {f->SE_Rich, 2},    {f->SE_Trash, 3},  {f->SE_PixYe, 5},  {f->SE_SizeGrid, 100},
    };
    // Scale 5 and grid 100 are the telling ones: the start-up would turn them into 2 and 50, while
    // the other ten values are the same before and after it.
    for (auto [spin, value] : design)
        EXPECT_EQ(spin->readValue(), value) << spin->objectName().toStdString();
    EXPECT_EQ(f->Edit1->text(), "norvik2");
    EXPECT_TRUE(f->StartupPending);

    // These bounds decide how a stored scale is corrected: 0 becomes 1 and 25 becomes 20. The map
    // size has no range, so it takes any whole number.
    EXPECT_EQ(f->SE_PixYe->minValue(), 1);
    EXPECT_EQ(f->SE_PixYe->maxValue(), 20);
    EXPECT_FALSE(f->SE_SizeM->hasRange());

    // Index 3 is the last choice, "ВСЕ", and index 0 the first, "Ничего"; the two lists below fix
    // which text belongs to which index.
    EXPECT_EQ(f->RG2->itemIndex(), 3);
    EXPECT_EQ(f->RG1->itemIndex(), 0);
    const QStringList show{"Ничего", "Кластеры", "Планеты", "ВСЕ"};
    const QStringList mode{"Ничего", "Кластеры(расы)", "Кластеры(пуст)", "Отд. Планеты"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f->RG2->button(i)->text(), show[i]);
        EXPECT_EQ(f->RG1->button(i)->text(), mode[i]);
    }

    // Window creation selected the first planet type of the fixed list.
    EXPECT_FALSE(f->CB_What->isEditable());
    EXPECT_EQ(f->CB_What->currentIndex(), 0);
    QStringList kinds;
    for (int i = 0; i < f->CB_What->count(); ++i)
        kinds << f->CB_What->itemText(i);
    // Compared as one list, so a missing, extra or moved entry fails as well as a changed text.
    EXPECT_EQ(kinds,
              QStringList({"Ничего", "Normal", "Big", "Super", "Rich", "Trash", "HW", "DW"}));

    // The command buttons in their row, as picture buttons that take no focus.
    const QToolButton* row[] = {f->SpeedButton2, f->SpeedButton1, f->SpeedButton4, f->SpeedButton3,
                                f->SpeedButton5};
    for (std::size_t i = 0; i < std::size(row); ++i) {
        EXPECT_EQ(row[i]->size(), QSize(23, 22));
        EXPECT_EQ(row[i]->iconSize(), QSize(16, 16));
        EXPECT_EQ(row[i]->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(row[i]->icon().isNull());
        // A button may carry a text as long as its style keeps that text from being shown beside
        // the picture.
        EXPECT_TRUE(row[i]->text().isEmpty() ||
                    row[i]->toolButtonStyle() == Qt::ToolButtonIconOnly);
        // x() is relative to the parent, so the left-to-right check below only means something
        // because the five buttons share Panel5. The window was shown above so that its layout has
        // been applied.
        EXPECT_EQ(row[i]->parentWidget(), f->Panel5);
        if (i > 0) {
            EXPECT_LT(row[i - 1]->x(), row[i]->x());
        }
    }
    EXPECT_EQ(f->SpeedButton6->parentWidget(), f->Panel8);
}

// The separator is an action too, so three commands make four entries. The object names do not
// follow the order of the menu: N4 stands before N3. The size is asserted first because the
// entries are then read by index.
TEST_F(Window, MenusHoldTheirItemsInOrder) {
    auto f = makeForm();
    const QList<QAction*> cl = f->PopupMenu1->actions();
    ASSERT_EQ(cl.size(), 4);
    EXPECT_EQ(cl[0]->objectName(), "N1");
    EXPECT_EQ(cl[0]->text(), "Сохранить на диск");
    EXPECT_TRUE(cl[1]->isSeparator());
    EXPECT_EQ(cl[1]->objectName(), "N2");
    EXPECT_EQ(cl[2]->objectName(), "N4");
    EXPECT_EQ(cl[2]->text(), "Поменять статус");
    EXPECT_EQ(cl[3]->objectName(), "N3");
    EXPECT_EQ(cl[3]->text(), "Удалить кластер");
    ASSERT_EQ(f->PopupMenu3->actions().size(), 1);
    EXPECT_EQ(f->PopupMenu3->actions()[0]->text(), "Удалить");
    // This menu exists but holds nothing, unlike the other two.
    EXPECT_TRUE(f->PopupMenu2->actions().isEmpty());
}

// Tries the user's ways into the locked field one after the other: typing, cut, paste, the arrow
// key and a step of three. The value must stay 0 through all of them, while writeValue() gets past
// the lock because the program itself has to show the count.
TEST_F(Window, SpinEditOfTheRaceCountRefusesTheUser) {
    auto f = makeForm();
    SpinEdit* races = f->SE_Races;
    EXPECT_TRUE(races->isReadOnly());
    EXPECT_EQ(races->palette().color(QPalette::Base), QColor(192, 192, 192));
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    races->setFocus();
    QTest::keyClicks(races, "7");
    // With the text selected, a cut that got through would empty the field and show up in the text
    // check below.
    races->lineEdit()->selectAll();
    QTest::keyClick(races, Qt::Key_X, Qt::ControlModifier); // cut
    QTest::keyClick(races, Qt::Key_V, Qt::ControlModifier); // paste
    QTest::keyClick(races, Qt::Key_Up);
    races->stepBy(3);
    EXPECT_EQ(races->text(), "0");
    EXPECT_EQ(races->readValue(), 0);
    // The program itself still sets it.
    races->writeValue(4);
    EXPECT_EQ(races->readValue(), 4);
}

// Starts in an empty folder, so each value comes from the defaults used for missing keys. Only
// scale and grid differ from the design values: 2 instead of 5 and 50 instead of 100.
TEST_F(Window, FirstRunShowsEveryReadDefaultAndNoBox) {
    auto f = started();
    EXPECT_FALSE(f->StartupPending);
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_EQ(f->Edit1->text(), "norvik2");
    const std::pair<SpinEdit*, int> defaults[] = {
        {f->SE_SizeM, 200}, {f->SE_Races, 0},  {f->SE_SizeC, 25}, {f->SE_HW, 1},
        {f->SE_DW, 2},      {f->SE_Normal, 3}, {f->SE_Big, 2},    {f->SE_Super, 1},
        {f->SE_Rich, 2},    {f->SE_Trash, 3},  {f->SE_PixYe, 2},  {f->SE_SizeGrid, 50},
    };
    for (auto [spin, value] : defaults)
        EXPECT_EQ(spin->readValue(), value) << spin->objectName().toStdString();
    EXPECT_TRUE(f->clusters().empty());
    EXPECT_TRUE(f->planets().empty());
    // Missing list and settings files are the normal state of a first run and must not be reported
    // as errors.
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(QFileInfo::exists(path("wKRT.ini"))) << "reading creates no file";
}

TEST_F(Window, StartUpRestoresListsAndSettings) {
    // Mixes both line ends and has a blank line in the middle. The blank line stays as an empty
    // entry and the final line end adds none, which gives three entries.
    Spit(path("!CL.txt"), "20.20 33.40 1\r\n\r\n12 7 0\n");
    // Holds only some of the keys: the three given ones must be taken over while the absent scale
    // still gets its default of 2.
    Spit(path("wKRT.ini"), "[COMMON]\r\nGameSize=350\r\nRaces=3\r\n[CLASTER]\r\nTrash=9\r\n");
    auto f = started();
    EXPECT_EQ(f->clusters(), (LineList{"20.20 33.40 1", "", "12 7 0"}));
    EXPECT_EQ(f->LB_Cl->model()->rowCount(), 3);
    EXPECT_EQ(f->LB_Cl->model()->index(0, 0).data().toString(), "20.20 33.40 1");
    EXPECT_TRUE(f->planets().empty()) << "a missing planet file is an empty list";
    EXPECT_EQ(f->SE_SizeM->readValue(), 350);
    EXPECT_EQ(f->SE_Races->readValue(), 3);
    EXPECT_EQ(f->SE_Trash->readValue(), 9);
    EXPECT_EQ(f->SE_PixYe->readValue(), 2);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// The name cases tell an absent key from an empty one: without GameName the default "norvik2"
// applies, but "GameName=" gives an empty name and is written back empty. The scale cases show
// that the corrected value, not the stored one, is what the next save writes: 25 is shown as 20
// and saved as 20.
TEST_F(Window, StoredValuesAreBroughtIntoTheirRangesAndNamesTrimmed) {
    struct Case {
        const char* ini;
        int pixPerYe;
        const char* gameName;
        const char* written; // a line the next save writes
    };
    const Case cases[] = {
        {"[WORK]\r\nPixPerYe=0\r\n", 1, "norvik2", "PixPerYe=1"},
        {"[WORK]\r\nPixPerYe=25\r\n", 20, "norvik2", "PixPerYe=20"},
        {"[COMMON]\r\nGameName=  Big game  \r\n", 2, "Big game", "GameName=Big game"},
        {"[COMMON]\r\nGameName=\r\n", 2, "", "GameName="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ini);
        // The folder is shared by the cases, so each one replaces the settings that the previous
        // save left.
        Spit(path("wKRT.ini"), c.ini);
        dialogs.boxes.clear();
        auto f = started();
        EXPECT_EQ(f->SE_PixYe->readValue(), c.pixPerYe);
        EXPECT_EQ(f->Edit1->text(), QString::fromUtf8(c.gameName));
        f->SpeedButton3Click();
        EXPECT_TRUE(dialogs.boxes.empty());
        // The value is read trimmed and written back trimmed, right after the "=".
        EXPECT_NE(Slurp(path("wKRT.ini")).find(std::string(c.written) + "\r\n"), std::string::npos)
            << Slurp(path("wKRT.ini"));
    }
}

TEST_F(Window, TypedGameNameIsStoredWithoutBlanks) {
    auto f = started();
    f->Edit1->setText(QStringLiteral("  Игра 1 "));
    f->SE_SizeM->lineEdit()->setText(QStringLiteral("")); // not a whole number: its minimum
    f->SpeedButton3Click();
    const std::string ini = Slurp(path("wKRT.ini"));
    // The expected bytes are the word in a single-byte Cyrillic encoding, one byte per letter,
    // where UTF-8 would take two. The outer blanks are gone and the inner one stays.
    EXPECT_NE(ini.find("GameName=\xC8\xE3\xF0\xE0 1\r\n"), std::string::npos);
    // The emptied field has no range, so it reads as 0 and that is what gets stored.
    EXPECT_NE(ini.find("GameSize=0\r\n"), std::string::npos);
}

// Calls the close check itself, without closing the window. As no settings file exists yet, the
// order of the sections is the order in which a close writes them.
TEST_F(Window, CloseWritesTheListsThenAboutBeforeTheOtherSections) {
    auto f = started();
    f->clusters().add("20.20 33.40 1");
    f->planets().add("1 2.00 3.00 Alpha");
    ASSERT_TRUE(f->FormCloseQuery());
    EXPECT_EQ(Slurp(path("!CL.txt")), "20.20 33.40 1\r\n");
    EXPECT_EQ(Slurp(path("!PL.txt")), "1 2.00 3.00 Alpha\r\n");
    EXPECT_EQ(sections(), (Sections{"[ABOUT]", "[COMMON]", "[CLASTER]", "[WORK]"}));
    const std::string ini = Slurp(path("wKRT.ini"));
    // Position 0 means the file begins with this block, so nothing may be written before it.
    EXPECT_EQ(ini.find("[ABOUT]\r\nAbout=Vantor PLUS. RorIzi\r\nProgram=wKRT.exe\r\n"
                       "Version=1.00  (20.07.2002)\r\n"),
              0u);
    EXPECT_NE(ini.find("PixPerYe=2\r\nGridSize=50\r\n"), std::string::npos);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// An empty list still has to be written. Otherwise the old files would stay and the removed
// clusters and planets would be back at the next start.
TEST_F(Window, ClosingAnEmptiedMapWritesTwoEmptyListFiles) {
    Spit(path("!CL.txt"), "1 1 1\r\n");
    Spit(path("!PL.txt"), "1 2.00 3.00 Alpha\r\n");
    auto f = started();
    f->clusters().clear();
    f->planets().clear();
    ASSERT_TRUE(f->FormCloseQuery());
    EXPECT_EQ(Slurp(path("!CL.txt")), "");
    EXPECT_EQ(Slurp(path("!PL.txt")), "");
}

// Save writes three sections and no [ABOUT]. The close that follows finds those three in place and
// adds [ABOUT] behind them, while a close into a new file puts it first.
TEST_F(Window, FirstSavePutsAboutLastAndSaveAloneWritesNoAbout) {
    auto f = started();
    f->SpeedButton3Click();
    EXPECT_TRUE(QFileInfo::exists(path("!CL.txt")));
    EXPECT_TRUE(QFileInfo::exists(path("!PL.txt")));
    EXPECT_EQ(sections(), (Sections{"[COMMON]", "[CLASTER]", "[WORK]"}));
    ASSERT_TRUE(f->FormCloseQuery());
    EXPECT_EQ(sections(), (Sections{"[COMMON]", "[CLASTER]", "[WORK]", "[ABOUT]"}));
}

TEST_F(Window, UnknownKeysSectionsAndOtherLinesSurviveEverySave) {
    const std::string before = "; kept by hand\r\n"
                               "[Mine]\r\n"
                               "foo=bar\r\n"
                               "[COMMON]\r\n"
                               "Extra = 1\r\n"
                               "GameSize=300\r\n";
    Spit(path("wKRT.ini"), before);
    auto f = started();
    EXPECT_EQ(f->SE_SizeM->readValue(), 300);
    f->SpeedButton3Click();
    ASSERT_TRUE(f->FormCloseQuery());
    const std::string after = Slurp(path("wKRT.ini"));
    // The whole old text must be the beginning of the new one. That works because GameSize is
    // written back with the same value, "Extra = 1" keeps its blanks, and new keys of [COMMON] go
    // behind the lines already there.
    EXPECT_EQ(after.find(before), 0u) << after;
    EXPECT_EQ(sections(), (Sections{"[Mine]", "[COMMON]", "[CLASTER]", "[WORK]", "[ABOUT]"}));
}

TEST_F(Window, AFailingFolderGivesTheErrorBoxAndKeepsTheWindowOpen) {
    // A folder that is a regular file: nothing can be created in it, even by root.
    Spit(dir.filePath("blocker"), "x");
    // Set before the window is made. Reading below a regular file counts as a missing file, so the
    // trouble first shows when something is written.
    folder = dir.filePath("blocker") + QLatin1Char('/');
    auto f = started();
    EXPECT_TRUE(dialogs.boxes.empty()) << "missing files are no failure";
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    f->clusters().add("5 5 1");

    // Goes through close(), not FormCloseQuery(), to show that the refusal really keeps the window
    // on the screen.
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    ASSERT_EQ(dialogs.errors().size(), 1u);
    // The cluster list is the first file written, so its name is the one in the box. One box means
    // that the later files were not tried.
    EXPECT_EQ(dialogs.errors()[0], "Cannot create file " + folder + "!CL.txt.");
    EXPECT_EQ(f->clusters(), LineList{"5 5 1"});

    // The Save command stops at its first failing step too.
    f->SpeedButton3Click();
    ASSERT_EQ(dialogs.errors().size(), 2u);
    EXPECT_EQ(dialogs.errors()[1], "Cannot create file " + folder + "!CL.txt.");

    // Closing can be tried again once the folder is there.
    QFile::remove(dir.filePath("blocker"));
    // Turns the blocked path into a real directory under the same name, so the window can go on
    // using the folder it was given.
    ASSERT_TRUE(QDir(dir.path()).mkdir("blocker"));
    EXPECT_TRUE(f->close());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(Slurp(path("!CL.txt")), "5 5 1\r\n");
    EXPECT_EQ(sections(), (Sections{"[ABOUT]", "[COMMON]", "[CLASTER]", "[WORK]"}));
}

// Shared by the tests for a full disk and for a read-only file system, which compare the question
// word for word.
const QString kCloseWithoutSaving =
    QStringLiteral("Сохранить на диск не удалось. Все несохраненное будет потеряно. Закрыть "
                   "программу без сохранения ?");

// Save and close each fail once, at three different points of writing. The list is 600 lines of 16
// bytes, 9600 bytes in all, so that running out in the middle leaves a real remainder unwritten.
TEST_F(Window, AFullDiskNeverCutsAFileAndEveryFailureIsTold) {
    std::string clusters;
    for (int i = 0; i < 600; ++i)
        clusters += "120.25 80.50 1\r\n";
    const std::string planets = "1 2.00 3.00 Alpha\r\n";
    const std::string ini = "[COMMON]\r\nGameSize=300\r\n";
    for (FullAt at : {FullAt::FirstByte, FullAt::Middle, FullAt::Flush}) {
        SCOPED_TRACE(krt::test::FullAtName(at));
        Spit(path("!CL.txt"), clusters);
        Spit(path("!PL.txt"), planets);
        Spit(path("wKRT.ini"), ini);
        dialogs.boxes.clear();
        auto f = started();
        f->clusters().add("5 5 1");
        DiskFull full(at);
        // Redirects the write calls from here to the end of the pass. It is declared after `full`
        // and so ends before the object it uses.
        krt::ScopedWriteCalls seam(full);

        f->SpeedButton3Click();
        ASSERT_EQ(dialogs.errors().size(), 1u);
        EXPECT_EQ(dialogs.errors()[0], "Cannot create file " + folder + "!CL.txt.");
        EXPECT_FALSE(f->FormCloseQuery());
        EXPECT_EQ(dialogs.errors().size(), 2u);
        // The old bytes must still be there in full: a failed save may not shorten the file it was
        // meant to replace.
        EXPECT_EQ(Slurp(path("!CL.txt")), clusters);
        EXPECT_EQ(Slurp(path("!PL.txt")), planets);
        EXPECT_EQ(Slurp(path("wKRT.ini")), ini);
        // An exact list of names, so a half-written temporary file left behind would fail here.
        EXPECT_EQ(NamesIn(folder), (QStringList{"!CL.txt", "!PL.txt", "wKRT.ini"}));
        EXPECT_EQ(f->clusters().count(), 601) << "the window keeps its data";
    }
}

TEST_F(Window, TheSettingsFileIsOldOrWholeNewWhereverTheDiskFills) {
    const std::string ini = "[COMMON]\r\nGameName=old\r\nGameSize=300\r\n[Mine]\r\nkeep=1\r\n";
    // What a Save and a close write when the disk takes everything.
    auto reference = [&](bool close) {
        // Runs the same edits on an undisturbed disk. The bytes this produces are what the
        // disturbed runs are compared with, so both must make the same changes.
        Spit(path("wKRT.ini"), ini);
        auto f = started();
        f->Edit1->setText("new name");
        f->SE_HW->writeValue(4);
        if (close)
            EXPECT_TRUE(f->FormCloseQuery());
        else
            f->SpeedButton3Click();
        return Slurp(path("wKRT.ini"));
    };
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "close" : "Save");
        const std::string whole = reference(close);
        // Without a difference between the old and the new settings the check in the loop would
        // pass whatever happened.
        ASSERT_NE(whole, ini);
        // The lists take one write each; from the third write on the disk is full, at every
        // write the settings could take in turn.
        for (int calls = 2; calls < 2 + 20; ++calls) {
            // `calls` is the number of writes that still succeed, from 2 to 21. With 2 both lists
            // get through and the first write of the settings fails; a number larger than the save
            // needs gives no failure at all.
            SCOPED_TRACE(calls);
            Spit(path("wKRT.ini"), ini);
            dialogs.boxes.clear();
            auto f = started();
            f->Edit1->setText("new name");
            f->SE_HW->writeValue(4);
            krt::test::FullAfterWrites full(calls);
            {
                // Covers only the save itself, so that reading the file back and the final close
                // run on a working disk.
                krt::ScopedWriteCalls seam(full);
                if (close)
                    f->FormCloseQuery();
                else
                    f->SpeedButton3Click();
            }
            const std::string now = Slurp(path("wKRT.ini"));
            // Two results are allowed, the untouched old file or the complete new one. A mixture
            // would mean lost keys.
            EXPECT_TRUE(now == ini || now == whole) << now;
            // Follows the faults that really happened: no box when the writes ran through, and one
            // box, not one per failed write, when they did not.
            EXPECT_EQ(dialogs.errors().size(), full.faults > 0 ? 1u : 0u);
            if (full.faults > 0) {
                EXPECT_EQ(dialogs.errors()[0], "Unable to write to " + folder + "wKRT.ini.");
            }
            dialogs.answer = true;
            f->FormCloseQuery(); // leaves without the seam
        }
    }
}

TEST_F(Window, AFolderThatCanNeverBeWrittenCanStillBeLeftWithoutSaving) {
    Spit(path("!CL.txt"), "1 1 1\r\n");
    auto f = started();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    f->clusters().add("5 5 1");
    // This failure can be switched off and on again within the test, which is why the redirection
    // below is held by a pointer.
    DiskFull full(FullAt::FirstByte);
    auto seam = std::make_unique<krt::ScopedWriteCalls>(full);
    // Rebuilds the list on each call, so each check sees the boxes recorded up to that point.
    auto kinds = [&] {
        std::vector<std::string> out;
        for (const auto& b : dialogs.boxes)
            out.push_back(b.kind);
        return out;
    };
    using Kinds = std::vector<std::string>;

    // The first failure keeps the window open and asks nothing.
    EXPECT_FALSE(f->close());
    EXPECT_EQ(kinds(), (Kinds{"error"}));
    // From the second failed close in a row on, the error box is followed by the question;
    // Cancel keeps the window and its data.
    dialogs.answer = false;
    EXPECT_FALSE(f->close());
    EXPECT_EQ(kinds(), (Kinds{"error", "error", "question"}));
    EXPECT_EQ(dialogs.boxes[2].text, kCloseWithoutSaving);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->clusters(), (LineList{"1 1 1", "5 5 1"}));
    EXPECT_FALSE(f->close());
    // Three boxes from the first two closes plus an error and a question from the third make five:
    // Cancel does not end the row of failures.
    EXPECT_EQ(kinds().size(), 5u);

    // A Save that works again ends the row: the next failed close is a first one.
    seam.reset();
    // Runs with the redirection lifted, so it succeeds and also stores the cluster "5 5 1" that
    // the last check finds in the file.
    f->SpeedButton3Click();
    seam = std::make_unique<krt::ScopedWriteCalls>(full);
    dialogs.boxes.clear();
    // Asks nothing although earlier closes had failed, which shows that the count of failures
    // started again after the good save.
    EXPECT_FALSE(f->close());
    EXPECT_EQ(kinds(), (Kinds{"error"}));

    // OK closes without saving: the files stay as the last good save left them.
    dialogs.answer = true;
    EXPECT_TRUE(f->close());
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(kinds(), (Kinds{"error", "error", "question"}));
    EXPECT_EQ(Slurp(path("!CL.txt")), "1 1 1\r\n5 5 1\r\n");
}

// Needs a file system of its own, because root can write into a directory whose permission bits
// forbid it. Where none can be mounted the test is skipped, not failed.
TEST_F(Window, OnAReadOnlyFileSystemTheWindowCanBeLeftAndNoFileChanges) {
    krt::test::SmallTmpfs fs(256 * 1024);
    if (!fs.mounted())
        GTEST_SKIP() << fs.reason;
    folder = fs.folder();
    Spit(path("!CL.txt"), "1 1 1\r\n");
    Spit(path("wKRT.ini"), "[WORK]\r\nPixPerYe=7\r\n");
    // Comes after the two files are in place, since nothing can be created from here on.
    ASSERT_TRUE(fs.makeReadOnly());
    auto f = started();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_FALSE(f->close());
    // The recorder's default answer is OK, so the second close leaves without saving. Together the
    // two closes give three boxes: error, error, question.
    EXPECT_TRUE(f->close());
    ASSERT_EQ(dialogs.boxes.size(), 3u);
    EXPECT_EQ(dialogs.boxes[0].text, "Cannot create file " + folder + "!CL.txt.");
    EXPECT_EQ(dialogs.boxes[2].text, kCloseWithoutSaving);
    EXPECT_EQ(Slurp(path("!CL.txt")), "1 1 1\r\n");
    EXPECT_EQ(Slurp(path("wKRT.ini")), "[WORK]\r\nPixPerYe=7\r\n");
}

TEST_F(Window, AFullFileSystemGivesTheBoxesOfEveryFileAndKeepsThem) {
    krt::test::SmallTmpfs fs(64 * 1024);
    if (!fs.mounted())
        GTEST_SKIP() << fs.reason;
    folder = fs.folder();
    std::string clusters;
    for (int i = 0; i < 600; ++i)
        clusters += "120.25 80.50 1\r\n";
    // Three pages of clusters, four of settings (a long comment of the game master's).
    const std::string ini = "[WORK]\r\nPixPerYe=7\r\n; " + std::string(13000, 'c') + "\r\n";
    // The cluster list takes 9600 bytes, three pages of 4096, and the settings 13024 bytes, four
    // pages.
    Spit(path("!CL.txt"), clusters);
    Spit(path("wKRT.ini"), ini);
    auto f = started();
    f->clusters().add("5 5 1");
    // One page free: too little for the new cluster list.
    ASSERT_TRUE(fs.leaveFree(4096));
    // The new list has 601 lines and 9607 bytes, again three pages. The new copy has to fit beside
    // the old file, so one free page is not enough.
    f->SpeedButton3Click();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], "Cannot create file " + folder + "!CL.txt.");
    EXPECT_EQ(Slurp(path("!CL.txt")), clusters);
    // A short cluster list fits and frees the old one's pages; the planet list fits too, and
    // the settings then find no room for their new copy.
    f->clusters().assign(LineList{"5 5 1"});
    f->planets().add("1 2.00 3.00 Alpha");
    // The short list takes the one free page and its replacement frees three. The planet list then
    // uses one of them, and the two that are left cannot hold the four pages of a new settings
    // file.
    f->SpeedButton3Click();
    ASSERT_EQ(dialogs.errors().size(), 2u);
    EXPECT_EQ(dialogs.errors()[1], "Unable to write to " + folder + "wKRT.ini.");
    EXPECT_EQ(Slurp(path("!CL.txt")), "5 5 1\r\n");
    EXPECT_EQ(Slurp(path("!PL.txt")), "1 2.00 3.00 Alpha\r\n");
    EXPECT_EQ(Slurp(path("wKRT.ini")), ini);
    // A failed save must also remove its temporary file, or it would go on taking up room on a
    // disk that is already full.
    EXPECT_FALSE(NamesIn(folder).join(' ').contains(".wKRT-"));
}

// Puts something other than a plain file of the folder where the program expects one of its files.
// It must be reported at start-up and then left alone by Save and close, without another box and
// without keeping the window open.
TEST_F(Window, OnlyRegularFilesAreReadOrReplaced) {
    struct Case {
        const char* file;
        const char* kind; // "pipe", "dangling link" or "link out"
    };
    const Case cases[] = {{"!PL.txt", "pipe"},
                          {"!CL.txt", "dangling link"},
                          {"!PL.txt", "link out"},
                          {"wKRT.ini", "pipe"},
                          {"wKRT.ini", "dangling link"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.kind);
        // New directories for each case, so that no pipe, link or saved file of one case is met by
        // the next.
        QTemporaryDir here, elsewhere;
        folder = here.path() + "/";
        const QString entry = path(c.file);
        const QString outside = elsewhere.filePath("outside.txt");
        Spit(outside, "outside\r\n");
        // As a std::string the comparisons below go by the text; two const char pointers would be
        // compared by address.
        const std::string kind = c.kind;
        if (kind == "pipe")
            ASSERT_EQ(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
        else
            ASSERT_TRUE(QFile::link(kind == "link out" ? outside : folder + "gone", entry));
        dialogs.boxes.clear();

        krt::test::BlockGuard guard(20); // a pipe opened for reading would wait forever
        auto f = started();
        ASSERT_EQ(dialogs.errors().size(), 1u) << "told once, at start-up";
        EXPECT_EQ(dialogs.errors()[0], "Cannot open file " + entry + ".");
        f->clusters().add("5 5 1");
        f->SpeedButton3Click();
        EXPECT_TRUE(f->FormCloseQuery()) << "the close is not refused";
        EXPECT_EQ(dialogs.errors().size(), 1u);
        const QFileInfo info(entry);
        EXPECT_EQ(info.isSymLink(), kind != "pipe") << "left as it was";
        // For the link that leads out of the folder this shows that the save did not write through
        // it into the file at its end.
        EXPECT_EQ(Slurp(outside), "outside\r\n");
    }
}

TEST_F(Window, AGenerateTooLargeToFinishIsRefusedBeforeTheQuestion) {
    Spit(path("!CL.txt"), "100 100 1\r\n150 150 1\r\n");
    Spit(path("!PL.txt"), "1 2.00 3.00 Alpha\r\n");
    auto f = started();
    // One cluster would get this number plus 13 planets of the other kinds (2 + 3 + 1 + 2 + 2 +
    // 3), so 5000013. Two clusters with status 1 make the 10000026 named in the message, above the
    // limit of 4000000.
    f->SE_HW->writeValue(5'000'000);
    f->SpeedButton4Click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, "information");
    EXPECT_EQ(dialogs.boxes[0].text,
              "Столько планет не сформировать: вышло бы 10000026, а за одно формирование можно "
              "не больше 4000000. Уменьшите число планет в кластере или число кластеров-рас.");
    // A refusal leaves the old planets in place and adds no step to the undo history.
    EXPECT_EQ(f->planets(), (LineList{"1 2.00 3.00 Alpha"}));
    EXPECT_FALSE(f->history().undoButton()->isEnabled()) << "nothing to undo";

    // Counts that fit go on to the question as always.
    dialogs.boxes.clear();
    f->SE_HW->writeValue(1);
    f->SpeedButton4Click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, "question");
    // With one HW a cluster gets 14 planets, two clusters 28. The planet loaded from the file is
    // not among them: generating replaces the list.
    EXPECT_EQ(f->planets().count(), 28);
}

TEST_F(Window, FollowsTheLinksOfTheFolderAsTheToolDoes) {
    // The same table as the tool's test: a link is used exactly when the tool uses it.
    for (const krt::test::LinkCase& c : krt::test::LinkCases()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir base;
        const QString b = base.path() + "/";
        ASSERT_TRUE(krt::test::MakeLinkCase(b, c));
        folder = b + "game/";
        const QString link = folder + "!CL.txt";
        // Remembered before anything is saved, to show afterwards that the link still points to
        // the same place and was not replaced by a plain file.
        const QString target = QFile::symLinkTarget(link);
        dialogs.boxes.clear();
        auto f = started();
        // `usedFile` is null for a link that must not be followed; otherwise it names the file,
        // relative to the base directory, that the link leads to.
        if (c.usedFile) {
            EXPECT_TRUE(dialogs.errors().empty());
            EXPECT_EQ(f->clusters(), (LineList{"50.00 50.00 1"}));
        } else {
            ASSERT_EQ(dialogs.errors().size(), 1u);
            EXPECT_EQ(dialogs.errors()[0], "Cannot open file " + link + ".");
        }
        f->clusters().add("5 5 1");
        // Succeeds for both kinds of link: one that was refused at start-up is passed over and
        // does not block the close.
        EXPECT_TRUE(f->FormCloseQuery());
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << "the link stays";
        EXPECT_EQ(QFile::symLinkTarget(link), target);
        if (c.usedFile) {
            // The save goes to the file behind the link, with the loaded cluster first and the
            // added one after it.
            EXPECT_EQ(Slurp(b + c.usedFile), "50.00 50.00 1\r\n5 5 1\r\n");
        } else if (QFileInfo::exists(b + "out/real.txt")) {
            EXPECT_EQ(Slurp(b + "out/real.txt"), krt::test::kLinkedClusters);
        }
    }
}

TEST_F(Window, TheStartUpRemovesWhatInterruptedSavesLeft) {
    Spit(path("wKRT.ini"), "[COMMON]\r\nGameName=Game 1\r\n");
    // The report name follows the stored game name with its blank turned into an underscore: "Game
    // 1" gives "Game_1.rep".
    const QStringList leftovers = {".wKRT-abc123.tmp", "!PL.txt.AbCdEf", "wKRT.ini.QwErTy",
                                   "Game_1.rep.hJkLmN"};
    // Look-alikes that must stay: a copy with an ordinary word at the end, a report of a game with
    // another name, and a file that is none of the program's own. A six-letter ending alone is not
    // enough to be removed.
    const QStringList kept = {"!PL.txt.backup", "norvik2.rep.hJkLmN", "notes.txt.AbCdEf"};
    for (const QString& name : leftovers + kept)
        Spit(folder + name, "x");
    auto f = started();
    EXPECT_TRUE(dialogs.boxes.empty());
    QStringList want = kept + QStringList{"wKRT.ini"};
    // Sorted so that the comparison does not depend on the order in which the names were put
    // together above.
    want.sort();
    EXPECT_EQ(NamesIn(folder), want);
}

TEST_F(Window, AListFileThatCannotBeReadIsNeverWrittenOver) {
    // A directory where the cluster file should be cannot be read, even by root.
    ASSERT_TRUE(QDir(dir.path()).mkdir("!CL.txt"));
    Spit(path("!PL.txt"), "1 2.00 3.00 Alpha\r\n");
    const std::string ini = "[COMMON]\r\nGameSize=300\r\n[WORK]\r\nPixPerYe=7\r\n";
    Spit(path("wKRT.ini"), ini);
    auto f = started();

    // The cluster list is read first, and its failure ends the reading. That is why the window
    // below still shows 5 and 200 and not the 7 and 300 of the settings file.
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], "Cannot open file " + folder + "!CL.txt.");
    // The start-up stopped there: design values, planet list not read.
    EXPECT_EQ(f->SE_PixYe->readValue(), 5);
    EXPECT_EQ(f->SE_SizeM->readValue(), 200);
    EXPECT_TRUE(f->planets().empty());

    f->clusters().add("9 9 1");
    f->SpeedButton3Click();
    // The close goes through, and the files that were never read keep their contents. Writing them
    // would replace good data with the design values and an empty list.
    ASSERT_TRUE(f->FormCloseQuery());
    EXPECT_EQ(dialogs.errors().size(), 1u);
    EXPECT_TRUE(QFileInfo(path("!CL.txt")).isDir());
    EXPECT_EQ(Slurp(path("!PL.txt")), "1 2.00 3.00 Alpha\r\n");
    EXPECT_EQ(Slurp(path("wKRT.ini")), ini);

    // A list that was not read but whose file is missing is saved as usual.
    QFile::remove(path("!PL.txt"));
    f->planets().add("2 4.00 5.00 Beta");
    f->SpeedButton3Click();
    EXPECT_EQ(Slurp(path("!PL.txt")), "2 4.00 5.00 Beta\r\n");
}

// Uses a plain file that may be written but not read, the case in which an overwrite would succeed
// and destroy the planets. Root ignores the permission bits, so the test cannot be set up there.
TEST_F(Window, AnUnreadablePlainListFileSurvivesClose) {
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    Spit(path("!PL.txt"), "1 2.00 3.00 Alpha\r\n");
    QFile::setPermissions(path("!PL.txt"), QFileDevice::WriteOwner);
    auto f = started();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    // Only the start of the message is fixed here; what follows the file name is left open.
    EXPECT_TRUE(dialogs.errors()[0].startsWith("Cannot open file " + folder + "!PL.txt."));
    ASSERT_TRUE(f->FormCloseQuery());
    // Gives the right to read back, which the check of the contents needs.
    QFile::setPermissions(path("!PL.txt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(Slurp(path("!PL.txt")), "1 2.00 3.00 Alpha\r\n");
}

// Unlike an unreadable list, unreadable settings do not stop the start-up: the scale is the
// default 2, not the design value 5. The close still writes the lists and passes over the
// settings.
TEST_F(Window, AnUnreadableSettingsFileIsToldAndKept) {
    ASSERT_TRUE(QDir(dir.path()).mkdir("wKRT.ini"));
    auto f = started();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], "Cannot open file " + folder + "wKRT.ini.");
    // Reading never fails: the defaults apply and the start-up goes on.
    EXPECT_EQ(f->SE_PixYe->readValue(), 2);
    EXPECT_TRUE(f->FormCloseQuery());
    EXPECT_TRUE(QFileInfo(path("wKRT.ini")).isDir());
    EXPECT_EQ(Slurp(path("!CL.txt")), "");
}

// Before the start-up the window's lists are empty only because nothing has been read. Saving them
// would wipe both list files and put design values into the settings.
TEST_F(Window, ClosingBeforeTheStartUpRanReplacesNoFile) {
    Spit(path("!CL.txt"), "1 1 1\r\n");
    Spit(path("!PL.txt"), "1 2.00 3.00 Alpha\r\n");
    Spit(path("wKRT.ini"), "[WORK]\r\nPixPerYe=7\r\n");
    auto f = makeForm();
    ASSERT_TRUE(f->FormCloseQuery());
    EXPECT_EQ(Slurp(path("!CL.txt")), "1 1 1\r\n");
    EXPECT_EQ(Slurp(path("!PL.txt")), "1 2.00 3.00 Alpha\r\n");
    EXPECT_EQ(Slurp(path("wKRT.ini")), "[WORK]\r\nPixPerYe=7\r\n");
}

// The start-up handles events while it runs, so a timer tick can arrive in the middle of it. The
// handler below makes such a tick happen and changes data that a second start-up would load over.
TEST_F(Window, TheStartUpWorkRunsExactlyOnce) {
    Spit(path("!CL.txt"), "1 1 1\r\n");
    auto f = makeForm();
    int gapCalls = 0;
    // Runs in the start-up's first event processing, after the lists and settings are in.
    QTimer::singleShot(0, f.get(), [&] {
        ++gapCalls;
        EXPECT_FALSE(f->StartupPending);
        EXPECT_EQ(f->SE_PixYe->readValue(), 2);
        f->clusters().add("2 2 0");
        f->Edit1->setText("changed");
        f->Timer1Timer(); // a tick in the gap must not start over
        f->Timer1->start();
    });
    f->Timer1Timer();
    // Also proves that the gap exists: had the start-up handled no events, the count would still
    // be 0 and the checks inside would never have run.
    EXPECT_EQ(gapCalls, 1);
    // A later tick does not repeat it either.
    QTest::qWait(250);
    EXPECT_FALSE(f->Timer1->isActive());
    // The cluster from the file appears once and the one added in the gap is still there, so the
    // lists were not loaded a second time.
    EXPECT_EQ(f->clusters(), (LineList{"1 1 1", "2 2 0"}));
    EXPECT_EQ(f->Edit1->text(), "changed");
}

// BusyScope marks the window as busy for as long as it lives. Save and About then return without
// doing anything, and a close is refused but remembered.
TEST_F(Window, LongCommandsLockOutTheOthersAndACloseWaitsForThem) {
    auto f = started();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    {
        TForm1::BusyScope busy(*f);
        f->SpeedButton3Click();
        EXPECT_FALSE(QFileInfo::exists(path("!CL.txt")));
        f->SpeedButton6Click();
        EXPECT_TRUE(dialogs.boxes.empty());
        // Refused without a box and without saving; the inner block has to end before the
        // remembered close can go ahead.
        EXPECT_FALSE(f->close());
        EXPECT_TRUE(f->isVisible());
        EXPECT_FALSE(QFileInfo::exists(path("!CL.txt")));
    }
    // The close asked for during the command follows once it has ended.
    QTRY_VERIFY(!f->isVisible());
    EXPECT_TRUE(QFileInfo::exists(path("!CL.txt")));
}

// The start-up also fits the layout. It runs after the window is exposed here, because the fitting
// works with the real sizes of the panels.
TEST_F(Window, FitMapLayoutMakesTheMapPanelSquareOnATallWindow) {
    auto f = makeForm();
    f->resize(488, 542);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    f->Timer1Timer();
    // One pixel is the spacer at rest. The height is what is left over on this window, so the
    // surplus goes to Panel4 below the map and not to the spacer.
    EXPECT_EQ(f->Panel7->width(), 1);
    EXPECT_EQ(f->GroupBox1->width(), ParameterColumnWidth(*f));
    EXPECT_EQ(f->Panel3->height(), f->Panel3->width());
    EXPECT_GT(f->Panel4->height(), 0);
    EXPECT_EQ(f->ScrollBox1->geometry(), f->Panel3->contentsRect());
    // The scroll box follows its panel when the splitters move: the map's field shrinks with it.
    f->ColumnSplitter->setSizes({100, 400});
    // Lets pending layout and resize events through before the geometry is read again.
    QCoreApplication::processEvents();
    EXPECT_EQ(f->Panel3->height(), 100);
    EXPECT_EQ(f->ScrollBox1->geometry(), f->Panel3->contentsRect());
}

// A width of 1000 less the 240 of the parameter column leaves up to 760, more than the window's
// height of 560. The map cannot use that width as a square, so the spacer has to take it.
TEST_F(Window, FitMapLayoutWidensTheSpacerOnAWideWindow) {
    auto f = makeForm();
    f->resize(1000, 560);
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    // Measured before the start-up moves the border between the two panels. Their sum is what
    // Panel3 must have afterwards, when Panel4 has shrunk to nothing.
    const int columnHeight = f->Panel3->height() + f->Panel4->height();
    f->Timer1Timer();
    EXPECT_EQ(f->GroupBox1->width(), ParameterColumnWidth(*f));
    EXPECT_EQ(f->Panel4->height(), 0);
    EXPECT_EQ(f->Panel3->height(), columnHeight);
    // The spacer took the surplus: the map column is about as wide as tall.
    EXPECT_GT(f->Panel7->width(), 1);
    // The tolerance leaves room for splitter handles and frames.
    EXPECT_NEAR(f->Panel2->width(), columnHeight, 12);
    EXPECT_EQ(f->ScrollBox1->geometry(), f->Panel3->contentsRect());
}

TEST_F(Window, AboutCommandSetsTheVersionAndShowsTheBoxModally) {
    auto f = started();
    krt::TAboutBox about;
    f->setAboutBox(&about);
    // A text that differs from the expected one, so the check at the end can only pass if the
    // command has set the label.
    about.setVersionText("Version");
    f->SpeedButton6Click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, "modal");
    // The recorder notes the dialog and returns instead of running it, so the test does not hang
    // in a modal loop.
    EXPECT_EQ(dialogs.shownDialog, &about);
    EXPECT_EQ(about.Version->text(), "Version 1.00  (20.07.2002)");
}

TEST_F(Window, ShortcutsRunSaveAndAbout) {
    auto f = started();
    krt::TAboutBox about;
    f->setAboutBox(&about);
    f->show();
    f->activateWindow();
    // Shortcuts only work in the active window; being visible is not enough.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    QTest::keyClick(f.get(), Qt::Key_S, Qt::ControlModifier);
    // The settings are written after both lists, so this file shows that the whole save ran
    // through.
    EXPECT_TRUE(QFileInfo::exists(path("wKRT.ini")));
    QTest::keyClick(f.get(), Qt::Key_F1);
    // One box in all: F1 opened the dialog, and the save before it had nothing to report.
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].kind, "modal");
}

} // namespace
