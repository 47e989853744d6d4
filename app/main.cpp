// The program's start: the single-instance guard, the application title, the main window and
// the hidden About box, then the event loop until the main window has closed.

#include "app/about_box.h"
#include "app/accessibility.h"
#include "app/app_title.h"
#include "app/dialogs.h"
#include "app/form1.h"
#include "app/free_memory.h"
#include "app/icons.h"
#include "app/qt_translations.h"
#include "app/single_instance.h"
#include "files/cp1251.h"
#include "games/game_folders.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <cstdio>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace {

// The refusal messages come before any window: a plain box with one OK button. A test build
// of this very file prints them instead, so a test can read them without a user.
void ShowStartMessage(const QString& text) {
#ifdef KRT_START_MESSAGES_TO_STDOUT
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
#else
    QMessageBox box(QMessageBox::NoIcon, krt::ApplicationTitle(), text, QMessageBox::Ok);
    box.exec();
#endif
}

// "--running-game", the launcher's question before it starts a game: prints the game folder of
// the copy of this program file name that runs, and ends with status 0; ends with status 1,
// printing nothing, when none runs. It needs no display and touches no file.
int PrintRunningGame() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    const QString program = n > 0 ? QFile::decodeName(QByteArray(self, n)) : QStringLiteral("wKRT");
    const std::optional<QString> game = krt::RunningInstanceGame(krt::InstanceMarkerPath(program));
    if (!game)
        return 1;
    std::fputs(QFile::encodeName(*game).constData(), stdout);
    std::fputc('\n', stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--running-game") == 0)
        return PrintRunningGame();
    krt::SetUpHeap();
    // The program takes no other arguments: the toolkit sees the program name alone.
    int toolkitArgc = argc > 0 ? 1 : 0;
    QApplication app(toolkitArgc, argv);
    // Before any box or window: Qt's own texts in Russian (the refusal box's button too), and
    // the accessible application that lists open menus, which Qt makes on the first question.
    krt::InstallQtTranslations(app);
    krt::InstallAccessibleRoles();

    if (!krt::CheckSingleInstance(true, QCoreApplication::applicationFilePath(), ShowStartMessage))
        return 0;
    // The marker says which game this copy runs, for the launcher; the game goes first in the
    // recent list, unless it is the program's own folder and no game was ever opened elsewhere.
    krt::RecordInstanceGame(TForm1::ProgramFolder());
    krt::RecordRecentGame(krt::UserGamePlaces(), TForm1::ProgramFolder());

    // The desktop lists the running program under the application title through its desktop
    // entry (wkrt.desktop, matched by the window class "wKRT"). No display name is set: Qt would
    // append it to every window caption, and the main window's caption is a text of its own.
    // The boxes carry the application title themselves.
    QApplication::setApplicationName(QStringLiteral("wKRT"));
    QApplication::setDesktopFileName(QStringLiteral("wkrt"));
    QApplication::setWindowIcon(krt::ProgramIcon());

    if (!krt::Cp1251Available()) {
        QMessageBox::critical(nullptr, krt::ApplicationTitle(),
                              QStringLiteral("The Windows-1251 text converter of Qt is not "
                                             "available (Qt was built without ICU), so the "
                                             "program cannot read or write its files."));
        return 1;
    }

    krt::QtDialogs dialogs;
    TForm1 form(TForm1::ProgramFolder(), dialogs);
    krt::TAboutBox aboutBox;
    form.setAboutBox(&aboutBox);
    form.showMaximized();
    // WKRT_QUIT_AFTER_START=1 closes the window (its close saves, as a user's close does) as
    // soon as the start-up has ended, so a headless run proves that the program starts. A
    // close that could not save keeps the window; the run then ends with status 1.
    if (qEnvironmentVariable("WKRT_QUIT_AFTER_START") == QLatin1String("1")) {
        QObject::connect(&form, &TForm1::startUpFinished, &form, [&form] {
            QMetaObject::invokeMethod(
                &form,
                [&form] {
                    if (!form.close())
                        QCoreApplication::exit(1);
                },
                Qt::QueuedConnection);
        });
    }
    return app.exec();
}
