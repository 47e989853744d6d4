// Writes the picture of the box "Открыть партию…" (open_game.png) into the folder given as the
// only argument: three games made in a temporary games folder, their list as the box shows it,
// drawn offscreen.
//   QT_QPA_PLATFORM=offscreen build/test/tests/app/games_screenshot docs

#include "app/games_dialog.h"
#include "games/game_folders.h"
#include "window_support.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>

namespace {

// Writes a file and dates it, returning false if any step fails. The flush comes before the time
// is set, because bytes still buffered would be written on closing and change the time again.
bool Write(const QString& path, const QByteArray& bytes, const QDateTime& when) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return false;
    return f.flush() && f.setFileTime(when, QFileDevice::FileModificationTime);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);

    QTemporaryDir dir;
    const krt::GamePlaces places = krt::GamePlacesUnder(dir.path() + QStringLiteral("/wkrt/"));
    // What one row of the list is made from: the folder's name, the lines of its settings file,
    // the number of planets and the age in days.
    struct Game {
        const char* folder;
        const char* ini;
        int planets;
        int daysAgo;
    };
    const Game games[] = {
        {"norvik3", "GameName=norvik3\r\nGameSize=400\r\nRaces=12\r\n", 168, 0},
        {"arcturus", "GameName=arcturus\r\nGameSize=300\r\nRaces=8\r\n", 112, 3},
        {"norvik2 final", "GameName=norvik2\r\nGameSize=200\r\nRaces=6\r\n", 84, 40},
    };
    // A fixed moment instead of the clock keeps the dates in the picture the same on each run.
    const QDateTime now = QDateTime(QDate(2024, 5, 14), QTime(21, 40));
    for (const Game& g : games) {
        const QString folder = places.gamesFolder + QLatin1String(g.folder) + QLatin1Char('/');
        QDir().mkpath(folder);
        QByteArray planets;
        // One line stands for one planet, so norvik3 gets 168 lines. What a line says does not
        // matter for the count.
        for (int i = 0; i < g.planets; ++i)
            planets += "1\r\n";
        // With 40 days the last game is dated 4 April 2024.
        const QDateTime when = now.addDays(-g.daysAgo);
        if (!Write(folder + QStringLiteral("wKRT.ini"), QByteArray("[COMMON]\r\n") + g.ini, when) ||
            !Write(folder + QStringLiteral("!PL.txt"), planets, when))
            return 1;
    }
    krt::test::RecordingDialogs dialogs;
    krt::GamesDialog box(krt::KnownGames(places), places.gamesFolder + QStringLiteral("norvik3/"),
                         places.gamesFolder, dialogs);
    // The temporary folder's path would show; the picture shows the usual one instead.
    for (int i = 0; i < box.list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = box.list->topLevelItem(i);
        // Column 5 is the folder. Only the shown text changes; the files stay where they are.
        item->setText(5, item->text(5).replace(dir.path() + QStringLiteral("/wkrt/"),
                                               QStringLiteral("~/.local/share/wkrt/")));
    }
    box.resize(720, 220);
    box.show();
    // Lets the pending layout and paint events run before the box is grabbed.
    QApplication::processEvents();
    const QString path = out + QStringLiteral("/open_game.png");
    if (!box.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::printf("%s\n", qPrintable(path));
    return 0;
}
