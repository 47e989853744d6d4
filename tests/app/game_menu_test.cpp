// The menu "Партии" through the real window offscreen: a new game, opening one, saving one as
// a copy and archiving it, the recent games, and every way a switch can fail. The program is
// never really started: the start and the end of the run are recorded, the rest is real (the
// folders, the files, the saves checked byte for byte against a close of the same window).

#include "app/form1.h"
#include "app/game_menu.h"
#include "app/games_dialog.h"
#include "app/radio_group.h"
#include "files/journal_file.h"
#include "files/text_file.h"
#include "games/game_folders.h"
#include "window_support.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <cerrno>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

using krt::test::RecordingDialogs;
using krt::test::Slurp;
using krt::test::Spit;

namespace {

/// Every file of a folder with its bytes.
std::map<QString, std::string> Files(const QString& folder) {
    std::map<QString, std::string> out;
    // Names are appended straight to the folder, so it must end in a slash. Subfolders are not
    // listed, which lets a test put a folder at a file's name without it being read here.
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System))
        out[name] = Slurp(folder + name);
    return out;
}

// Each test gets a temporary tree with its own data folder, games folder and program file. A
// window comes from started(), play() gives it a game, a menu action is triggered, and the files
// left behind are compared with those closedTwin() gets from the same commands.
class GameMenuWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        krt::test::EnsureApp();
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + "/";
        places = krt::GamePlacesUnder(root + "wkrt/");
        ASSERT_TRUE(QDir().mkpath(places.dataFolder));
        ASSERT_TRUE(QDir().mkpath(root + "bin"));
        program = root + "bin/wKRT";
        // A stub is enough, because run.start below only records what would be started. It has to
        // be executable, since the first test checks that mode on the program file in the new
        // game's folder.
        Spit(program, "#!/bin/sh\n");
        ::chmod(QFile::encodeName(program).constData(), 0755);
    }

    /// The window over `folder`, started, with the games under `places` and the run recorded.
    std::unique_ptr<TForm1> started(const QString& folder, RecordingDialogs& boxes) {
        auto form = std::make_unique<TForm1>(folder, boxes);
        // The timer is stopped and its handler called by hand, so start-up is done before the
        // window is returned and cannot run a second time from the event loop.
        form->Timer1->stop();
        form->Timer1Timer();
        form->gameMenu().setGamePlaces(places);
        krt::GameMenu::Run run;
        run.programFile = program;
        // startFails is read when the start is asked for, not when this is set, so a test may fill
        // it in after started() has returned. An empty optional means the start succeeded; a text
        // is the error.
        run.start = [this](const QString& p, const QString& f) -> std::optional<QString> {
            starts.push_back({p, f});
            return startFails;
        };
        // The end is only counted, so the window outlives a switch and can still be examined.
        run.end = [this] { ++ends; };
        form->gameMenu().setRun(run);
        return form;
    }

    /// The same commands in a window of its own over a fresh folder, closed: the bytes a close
    /// of this game writes.
    std::map<QString, std::string> closedTwin(const std::function<void(TForm1&)>& commands) {
        // The counter gives each twin a fresh folder (twin1/, twin2/), so two twins in one test
        // never mix their files.
        const QString twin = root + "twin" + QString::number(++twins) + "/";
        EXPECT_TRUE(QDir().mkpath(twin));
        // The twin has its own recorder, so its questions do not show up among the boxes the test
        // counts.
        RecordingDialogs boxes;
        auto form = std::make_unique<TForm1>(twin, boxes);
        form->Timer1->stop();
        form->Timer1Timer();
        commands(*form);
        EXPECT_TRUE(form->FormCloseQuery());
        return Files(twin);
    }

    // It is static so that it can be passed to closedTwin() as it is. That comparison is byte for
    // byte, so these steps must give the same result in any window: nothing here may depend on the
    // folder or the time.
    static void play(TForm1& f) {
        f.Edit1->setText("norvik2");
        // The mode is set before the clicks, because it decides what a click on the map does. The
        // two clicks then give the two clusters that a later test counts.
        f.RG1->setItemIndex(krt::PlaceRaceCluster);
        f.Image1MouseDown(100, 100);
        f.Image1MouseDown(300, 120);
        f.SpeedButton4Click(); // answered with OK
    }

    // The program file is dropped because a twin's folder has none. Without a program file in the
    // folder the erase does nothing.
    std::map<QString, std::string> gameFiles(const QString& folder) {
        std::map<QString, std::string> out = Files(folder);
        out.erase("wKRT");
        return out;
    }

    QTemporaryDir dir;
    QString root, program;
    krt::GamePlaces places;
    // The window keeps using this recorder, so it must live longer than the window. It does,
    // because the window is a local of the test body.
    RecordingDialogs dialogs;
    struct Start {
        QString program, folder;
    };
    std::vector<Start> starts;
    // Empty lets the recorded start succeed; a text makes it fail with that message.
    std::optional<QString> startFails;
    int ends = 0;
    int twins = 0;
};

TEST_F(GameMenuWindow, ANewGameSavesThisOneAsACloseDoesAndStartsInItsOwnFolder) {
    auto form = started(places.dataFolder, dialogs);
    play(*form);
    // The spaces around the name must be cut off: the folder expected below is norvik3/, without
    // them.
    dialogs.textAnswer = "  norvik3 ";
    form->gameMenu().newGameAction->trigger();

    // The message after << is evaluated only when the check fails, so front() is never called on
    // an empty list.
    ASSERT_TRUE(dialogs.errors().empty()) << dialogs.errors().front().toStdString();
    // This game: exactly what a close of the same window writes.
    EXPECT_EQ(gameFiles(places.dataFolder), closedTwin(play));
    // The new one: its program file and the settings a first close writes under its name.
    const QString game = places.gamesFolder + "norvik3/";
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].program, game + "wKRT");
    EXPECT_EQ(starts[0].folder, game);
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(QFileInfo(game + "wKRT").isExecutable());
    // The twin sets nothing but the name, so equal bytes show that the clusters and settings
    // played in this window did not leak into the new game.
    EXPECT_EQ(Files(game).at("wKRT.ini"),
              closedTwin([](TForm1& f) { f.Edit1->setText("norvik3"); }).at("wKRT.ini"));
    // The newest comes first: the game just made, then the one that was left.
    EXPECT_EQ(krt::RecentGames(places), QStringList({game, places.dataFolder}));
    EXPECT_TRUE(form->gameMenu().newGameAction->text().contains("случайные числа с начала"));
}

TEST_F(GameMenuWindow, BadNamesAreRefusedBeforeAnythingIsSavedOrMade) {
    auto form = started(places.dataFolder, dialogs);
    ASSERT_TRUE(QDir().mkpath(places.gamesFolder + "taken"));
    // Each name goes with its exact message. The zero character is joined on as a QChar because a
    // plain literal would end at it, and 300 characters is well over the limit of 100.
    const std::pair<QString, QString> cases[] = {
        {"a/b", "Имя партии не может содержать «/»."},
        {"..", "Имя партии не может начинаться с точки."},
        {".hidden", "Имя партии не может начинаться с точки."},
        {QString("a") + QChar(0) + "b", "Имя партии не может содержать управляющие знаки."},
        {QString(300, 'x'), "Имя партии длиннее 100 знаков."},
        {"", "Имя партии пусто."},
        {"taken", "Партия «taken» уже есть: " + places.gamesFolder + "taken/."},
    };
    for (const auto& [name, error] : cases) {
        // The recorder is emptied for each name, so the two errors counted below are one from the
        // new game and one from saving as a copy.
        dialogs.boxes.clear();
        dialogs.textAnswer = name;
        form->gameMenu().newGameAction->trigger();
        form->gameMenu().saveGameAsAction->trigger();
        ASSERT_EQ(dialogs.errors().size(), 2u) << name.toStdString();
        EXPECT_EQ(dialogs.errors()[0], error);
        EXPECT_EQ(dialogs.errors()[1], error);
    }
    dialogs.textAnswer.reset(); // Cancel
    form->gameMenu().newGameAction->trigger();
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(Files(places.dataFolder).empty()) << "nothing saved";
    // Hidden entries are listed too, so a folder made for ".hidden" would be noticed. Only the one
    // made by the test may be there.
    EXPECT_EQ(
        QDir(places.gamesFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList({"taken"}));
}

TEST_F(GameMenuWindow, ASaveThatFailsKeepsTheWindowAndMakesNoGame) {
    auto form = started(places.dataFolder, dialogs);
    play(*form);
    // The planet list cannot be written: a folder stands at its name.
    ASSERT_TRUE(QDir().mkpath(places.dataFolder + "!PL.txt"));
    dialogs.textAnswer = "norvik3";
    form->gameMenu().newGameAction->trigger();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], "Cannot create file " + places.dataFolder + "!PL.txt.");
    // The save comes before the new folder is made, so a failed save must leave no trace of the
    // new game.
    EXPECT_FALSE(QFileInfo::exists(places.gamesFolder + "norvik3"));
    EXPECT_TRUE(starts.empty());
    EXPECT_EQ(ends, 0);
    EXPECT_EQ(form->clusters().count(), 2) << "the window keeps its game";
}

/// A disk that is full under one folder only: writes to files below `folder` fail.
class FullBelow : public krt::WriteCalls {
  public:
    // The name is kept in the file system's encoding because it is compared with a path read from
    // the kernel. It should end in a slash, or a sibling such as games2 would match games as well.
    explicit FullBelow(const QString& folder) : folder_(QFile::encodeName(folder).toStdString()) {}
    ssize_t write(int fd, const char* data, std::size_t size) override {
        char path[4096];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        // The seam passes only a descriptor, so the file's path is looked up through /proc.
        // readlink adds no closing zero, which is why the length n is used to build the string.
        const ssize_t n = ::readlink(link.c_str(), path, sizeof path - 1);
        // rfind with position 0 tests only the start of the path, so this is a prefix check.
        if (n > 0 && std::string(path, static_cast<std::size_t>(n)).rfind(folder_, 0) == 0) {
            errno = ENOSPC;
            return -1;
        }
        // Writes elsewhere go through, so the game in the data folder can still be saved.
        return WriteCalls::write(fd, data, size);
    }

  private:
    std::string folder_;
};

TEST_F(GameMenuWindow, AGamesFolderOnAFullDiskLeavesNoNewGameAndThisOneSaved) {
    auto form = started(places.dataFolder, dialogs);
    play(*form);
    ASSERT_TRUE(QDir().mkpath(places.gamesFolder));
    FullBelow full(places.gamesFolder);
    // The object with the failing calls is declared before the seam that uses it, so it is
    // destroyed after it.
    krt::ScopedWriteCalls seam(full);
    dialogs.textAnswer = "norvik3";
    form->gameMenu().newGameAction->trigger();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0],
              "Unable to write to " + places.gamesFolder + "norvik3/wKRT.ini.");
    // The new folder already existed when writing its settings failed, so it has to be removed
    // again.
    EXPECT_FALSE(QFileInfo::exists(places.gamesFolder + "norvik3"));
    // Without this the error of the new game would be counted again for the copy.
    dialogs.boxes.clear();
    dialogs.textAnswer = "copy";
    form->gameMenu().saveGameAsAction->trigger();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], "Cannot create file " + places.gamesFolder + "copy/!CL.txt.");
    EXPECT_FALSE(QFileInfo::exists(places.gamesFolder + "copy"));
    EXPECT_TRUE(starts.empty());
    // The twin can be written while the seam is still in place, because its folder lies outside
    // the games folder.
    EXPECT_EQ(gameFiles(places.dataFolder), closedTwin(play));
}

TEST_F(GameMenuWindow, AStartThatFailsKeepsTheWindowAndRemovesTheNewFolder) {
    auto form = started(places.dataFolder, dialogs);
    // Set after started(), which works because the recorded start reads it only when called. The
    // box shows this text with a full stop added.
    startFails = "Cannot start " + places.gamesFolder + "norvik3/wKRT";
    dialogs.textAnswer = "norvik3";
    form->gameMenu().newGameAction->trigger();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], *startFails + ".");
    EXPECT_EQ(ends, 0);
    EXPECT_FALSE(QFileInfo::exists(places.gamesFolder + "norvik3"));
}

TEST_F(GameMenuWindow, OpenListsTheKnownGamesAndSwitchesToTheChosenOne) {
    const QString other = places.gamesFolder + "alpha/";
    ASSERT_TRUE(QDir().mkpath(other));
    // The list must take the name, size and races from this file and the planet count from the
    // three lines of !PL.txt, giving alpha, 300, 2, 3.
    Spit(other + "wKRT.ini", "[COMMON]\r\nGameName=alpha\r\nGameSize=300\r\nRaces=2\r\n");
    Spit(other + "!PL.txt", "a\r\nb\r\nc\r\n");
    auto form = started(places.dataFolder, dialogs);
    play(*form);

    int rows = -1;
    QStringList firstRow;
    // This runs while the box is open and answers it. The cast to a reference throws if another
    // dialog appears, so a wrong box fails the test.
    dialogs.onModal = [&](QDialog& d) {
        auto& box = dynamic_cast<krt::GamesDialog&>(d);
        rows = box.list->topLevelItemCount();
        for (int i = 0; i < rows; ++i)
            if (box.list->topLevelItem(i)->text(5) == other) {
                for (int c = 0; c < 4; ++c)
                    firstRow << box.list->topLevelItem(i)->text(c);
                box.list->setCurrentItem(box.list->topLevelItem(i));
            }
        box.openButton->click();
    };
    form->gameMenu().openGameAction->trigger();
    EXPECT_EQ(rows, 1) << "this game has no files until it is saved";
    EXPECT_EQ(firstRow, QStringList({"alpha", "300", "2", "3"}));
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].folder, other);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(gameFiles(places.dataFolder), closedTwin(play));
    // The chosen folder had no program file before, so the switch must have put one there.
    EXPECT_EQ(Files(other).count("wKRT"), 1u);
}

TEST_F(GameMenuWindow, AChosenFolderOfAnotherProgramOrALinkOutOfTheGamesFolderIsRefused) {
    const QString documents = root + "documents/";
    ASSERT_TRUE(QDir().mkpath(documents));
    Spit(documents + "thesis.odt", "x");
    ASSERT_TRUE(QDir().mkpath(places.gamesFolder));
    ASSERT_EQ(::symlink(QFile::encodeName(documents).constData(),
                        QFile::encodeName(places.gamesFolder + "linked").constData()),
              0);
    auto form = started(places.dataFolder, dialogs);
    dialogs.onModal = [](QDialog& d) { dynamic_cast<krt::GamesDialog&>(d).folderButton->click(); };
    // The link comes last on purpose: the boxes are emptied on each round, so the error text
    // checked after the loop is the link's.
    for (const QString& chosen : {documents, places.gamesFolder + "linked"}) {
        dialogs.boxes.clear();
        dialogs.folderAnswer = chosen;
        form->gameMenu().openGameAction->trigger();
        ASSERT_EQ(dialogs.errors().size(), 1u) << chosen.toStdString();
    }
    EXPECT_TRUE(dialogs.errors()[0].contains("символическая ссылка за пределы папки партий"));
    EXPECT_TRUE(starts.empty());
    // The foreign folder still holds only its own file, so no program was copied into it.
    EXPECT_EQ(QDir(documents).entryList(QDir::Files), QStringList({"thesis.odt"}));
    EXPECT_TRUE(Files(places.dataFolder).empty()) << "nothing saved before the refusal";
}

TEST_F(GameMenuWindow, SaveAsCopiesEveryGameFileAndContinuesInTheCopy) {
    auto form = started(places.dataFolder, dialogs);
    play(*form);
    form->SpeedButton5Click(); // the report
    // An empty journal is a game file too and must turn up in the copy, although it has no bytes.
    Spit(places.dataFolder + krt::JournalFile::FileName, "");
    dialogs.textAnswer = "norvik2 final";
    form->gameMenu().saveGameAsAction->trigger();
    ASSERT_TRUE(dialogs.errors().empty()) << dialogs.errors().front().toStdString();
    const QString copy = places.gamesFolder + "norvik2 final/";
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].folder, copy);
    const auto saved = gameFiles(places.dataFolder);
    // Checked on its own so that the comparison below cannot pass with the report missing from
    // both folders.
    EXPECT_EQ(saved.count("norvik2.rep"), 1u);
    EXPECT_EQ(gameFiles(copy), saved);
}

TEST_F(GameMenuWindow, TheArchiveHoldsTheSavedGameAndAFailedOneSaysSo) {
    auto form = started(places.dataFolder, dialogs);
    play(*form);
    // The name is given without an extension; the archive must appear as norvik2.zip.
    dialogs.saveAnswer.path = root + "norvik2";
    form->gameMenu().archiveGameAction->trigger();
    ASSERT_TRUE(dialogs.errors().empty()) << dialogs.errors().front().toStdString();
    EXPECT_TRUE(QFileInfo(root + "norvik2.zip").isFile());
    EXPECT_EQ(form->statusResult(), "Архив партии записан: " + root + "norvik2.zip (файлов: 4)");
    EXPECT_EQ(Files(places.dataFolder).count("!CL.txt"), 1u) << "saved first";
    EXPECT_EQ(ends, 0) << "the game goes on";

    // A folder at the archive's name makes creating the file fail.
    ASSERT_TRUE(QDir().mkpath(root + "folder.zip"));
    dialogs.saveAnswer.path = root + "folder.zip";
    form->gameMenu().archiveGameAction->trigger();
    ASSERT_EQ(dialogs.errors().size(), 1u);
    EXPECT_EQ(dialogs.errors()[0], "Cannot create file " + root + "folder.zip.");
    EXPECT_EQ(form->statusResult(), "Архив не записан");
}

TEST_F(GameMenuWindow, TheRecentGamesAreOfferedWithTheirKeysWithoutTheOpenOne) {
    QStringList folders;
    for (const char* name : {"a", "b", "c", "d", "e", "f"}) {
        const QString f = places.gamesFolder + name + "/";
        ASSERT_TRUE(QDir().mkpath(f));
        Spit(f + "!CL.txt", "");
        // Prepending keeps the newest first, as the menu shows them: f, e, d, c, b, a.
        folders.prepend(f);
        ASSERT_FALSE(krt::RecordRecentGame(places, f));
    }
    // Recorded last, this folder would lead the list, but it is the open game and must be left
    // out. Five places remain, so f to b are shown and a drops off.
    ASSERT_FALSE(krt::RecordRecentGame(places, places.dataFolder));
    auto form = started(places.dataFolder, dialogs);
    // The signal is sent by hand, which fills the list without opening the menu.
    emit form->gameMenu().gamesMenu->aboutToShow();
    EXPECT_EQ(form->gameMenu().recentShown(), folders.mid(0, 5));
    EXPECT_TRUE(form->gameMenu().recentActions[0]->isVisible());
    // The keys count from 1, so the action at index 1 has the key 2 and opens e.
    EXPECT_TRUE(form->gameMenu().recentActions[1]->text().startsWith("&2 "));
    EXPECT_EQ(form->gameMenu().recentActions[1]->shortcut(), QKeySequence(Qt::ALT | Qt::Key_2));
    form->gameMenu().recentActions[1]->trigger();
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].folder, folders[1]);
    // The folder of this game is on the status bar.
    EXPECT_EQ(form->gameMenu().gameLabel->toolTip(), "Папка партии: " + places.dataFolder);
}

} // namespace
