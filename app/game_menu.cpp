/*
 * Builds the window's game actions, their menu, and the status bar label and button, then carries
 * out the commands behind them. A command gives up while the window is busy, and asks and checks
 * what it can before the game is saved through the hooks. The commands that leave this game then
 * meet in startIn, which places the program file, notes both folders as recent, starts the other
 * program and ends this run. A failure before that end leaves this run going, and a folder made
 * for the attempt is removed. The recent list is kept in recent_, whose indexes match the recent
 * actions.
 */
#include "app/game_menu.h"

#include "app/dialogs.h"
#include "app/games_dialog.h"
#include "app/single_instance.h"
#include "files/cp1251.h"
#include "files/settings.h"
#include "files/text_file.h"
#include "games/game_archive.h"

#include <QAction>
#include <QBoxLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QToolButton>

namespace krt {

namespace {

// Bounds both recent_ and the number of recent actions. The keys are counted up from Alt+1, so
// more than nine would run past the digit keys.
constexpr int kRecentShown = 5;

/// A folder as the window shows it: the home folder as "~".
QString ShownFolder(const QString& folder) {
    // The slash is part of the comparison, so with the home /home/u the folder /home/u2/a/ stays
    // whole while /home/u/a/ becomes ~/a/. A home of the slash alone is passed over, since every
    // absolute path would match it.
    const QString home = QDir::homePath() + QLatin1Char('/');
    if (home.size() > 1 && folder.startsWith(home))
        return QStringLiteral("~/") + folder.mid(home.size());
    return folder;
}

// Gives one spelling per folder, with links and ".." resolved, so that folders can be compared as
// strings with appFolder_. canonicalFilePath is empty for a path that does not exist; the path as
// given is used then.
QString RealFolderOf(const QString& folder) {
    const QString real = QFileInfo(folder).canonicalFilePath();
    return real.isEmpty() ? FolderPath(folder) : FolderPath(real);
}

} // namespace

GameMenu::Run GameMenu::ProgramRun() {
    Run run;
    run.programFile = QCoreApplication::applicationFilePath();
    run.start = [](const QString& program, const QString& folder) {
        return StartSuccessor(program, folder);
    };
    // exit only tells the event loop to finish, so the code that called end still runs to its
    // return.
    run.end = [] { QCoreApplication::exit(0); };
    return run;
}

// The window is the QObject parent and deletes this menu with itself; the dialogs are held by
// reference and must outlive it. appFolder_ is stored in its real form once, because the later
// comparisons put only the other folder through RealFolderOf.
GameMenu::GameMenu(Dialogs& dialogs, WindowHooks hooks, const QString& appFolder, GamePlaces places,
                   Run run, const Places& where)
    : QObject(where.window), dialogs_(dialogs), hooks_(std::move(hooks)), window_(where.window),
      appFolder_(RealFolderOf(appFolder)), places_(std::move(places)), run_(std::move(run)) {
    setObjectName(QStringLiteral("GameMenu"));

    // The action is added to the window as well as to the menu, so its keys work while the menu is
    // closed. An empty key list leaves the action without a shortcut.
    auto action = [&](const char* name, const QString& text, const QString& tip,
                      QList<QKeySequence> keys) {
        auto* a = new QAction(text, window_);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(tip);
        a->setStatusTip(tip);
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        window_->addAction(a);
        return a;
    };
    newGameAction = action(
        "NewGameAction", QStringLiteral("Новая партия… (перезапуск: случайные числа с начала)"),
        QStringLiteral("Сохраняет эту партию, создаёт папку новой и перезапускает программу в ней; "
                       "случайные числа начинаются с начала, как при новом запуске"),
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)});
    openGameAction =
        action("OpenGameAction", QStringLiteral("Открыть партию…"),
               QStringLiteral("Сохраняет эту партию и перезапускает программу в папке другой; "
                              "случайные числа начинаются с начала"),
               {QKeySequence(Qt::CTRL | Qt::Key_O)});
    saveGameAsAction = action(
        "SaveGameAsAction", QStringLiteral("Сохранить партию как…"),
        QStringLiteral("Сохраняет эту партию, копирует её файлы в новую папку и продолжает там; "
                       "случайные числа начинаются с начала"),
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S)});
    archiveGameAction = action(
        "ArchiveGameAction", QStringLiteral("Архивировать партию…"),
        QStringLiteral("Сохраняет партию и пишет её файлы с их суммами SHA-256 в zip-файл"), {});
    // The five actions are made once and refilled by refreshRecent; each keeps its index, not a
    // folder. Index 0 is RecentGameAction1 with Alt+1, index 4 is RecentGameAction5 with Alt+5.
    for (int i = 0; i < kRecentShown; ++i) {
        // The temporary byte array lives until the call ends, and the lambda copies the name into
        // the object name, so the pointer is not kept.
        QAction* a = action(QStringLiteral("RecentGameAction%1").arg(i + 1).toLatin1().constData(),
                            QString(), QString(),
                            {QKeySequence(Qt::ALT | static_cast<Qt::Key>(Qt::Key_1 + i))});
        a->setVisible(false);
        connect(a, &QAction::triggered, this, [this, i] { openRecent(i); });
        recentActions << a;
    }
    connect(newGameAction, &QAction::triggered, this, &GameMenu::newGame);
    connect(openGameAction, &QAction::triggered, this, &GameMenu::openGame);
    connect(saveGameAsAction, &QAction::triggered, this, &GameMenu::saveGameAs);
    connect(archiveGameAction, &QAction::triggered, this, &GameMenu::archiveGame);

    gamesMenu = new QMenu(window_);
    gamesMenu->setObjectName(QStringLiteral("GamesMenu"));
    gamesMenu->addActions({newGameAction, openGameAction, saveGameAsAction});
    gamesMenu->addSeparator();
    gamesMenu->addAction(archiveGameAction);
    gamesMenu->addSeparator();
    gamesMenu->addActions(recentActions);
    gamesMenu->setToolTipsVisible(true);
    // The list is read again at each opening, as the recent games or their names may have changed
    // since.
    connect(gamesMenu, &QMenu::aboutToShow, this, &GameMenu::refreshRecent);

    gameLabel = new QLabel(where.statusBar);
    gameLabel->setObjectName(QStringLiteral("LabelGame"));
    gameLabel->setAccessibleName(QStringLiteral("Папка партии"));
    gameLabel->setContentsMargins(4, 0, 4, 0);
    gameLabel->setMaximumWidth(260);
    // The text is cut to 250 pixels; with the margins of 4 on both sides that makes 258, within
    // the maximum width of 260. Once is enough, since appFolder_ stays the same for the whole run.
    gameLabel->setText(
        gameLabel->fontMetrics().elidedText(ShownFolder(appFolder_), Qt::ElideMiddle, 250));
    gameLabel->setToolTip(QStringLiteral("Папка партии: %1").arg(appFolder_));
    gameLabel->setAccessibleDescription(appFolder_);

    gamesButton = new QToolButton(where.statusBar);
    gamesButton->setObjectName(QStringLiteral("GamesButton"));
    gamesButton->setText(QStringLiteral("Партии"));
    gamesButton->setToolTip(QStringLiteral("Новая партия, открыть, сохранить как, архив, "
                                           "недавние партии"));
    gamesButton->setAccessibleName(QStringLiteral("Партии"));
    gamesButton->setMenu(gamesMenu);
    gamesButton->setPopupMode(QToolButton::InstantPopup);
    gamesButton->setAutoRaise(true);
    gamesButton->setFixedHeight(22);
    if (auto* row = qobject_cast<QBoxLayout*>(where.statusBar->layout())) {
        // If `after` is at 2, the label goes to 3 and the button to 4. If it is not in the row,
        // indexOf gives -1 and both go to the front.
        const int at = row->indexOf(where.after) + 1;
        row->insertWidget(at, gameLabel);
        row->insertWidget(at + 1, gamesButton);
    }
    // Filled now too, so that the Alt keys have their games before the menu is first opened.
    refreshRecent();
}

void GameMenu::setGamePlaces(const GamePlaces& places) {
    places_ = places;
    refreshRecent();
}

QString GameMenu::programName() const {
    return QFileInfo(run_.programFile).fileName();
}

QStringList GameMenu::recentShown() const {
    return recent_;
}

// Rebuilds recent_ and the actions together, so that the text at an index and the folder
// openRecent takes from it agree.
void GameMenu::refreshRecent() {
    recent_.clear();
    for (const QString& folder : RecentGames(places_)) {
        // The open game is left out before the count is checked, so it does not use up one of the
        // five places. Comparing real folders also catches it when it was recorded through a link.
        if (RealFolderOf(folder) == appFolder_)
            continue;
        recent_ << folder;
        if (recent_.size() == kRecentShown)
            break;
    }
    for (int i = 0; i < recentActions.size(); ++i) {
        QAction* a = recentActions[i];
        const bool shown = i < recent_.size();
        a->setVisible(shown);
        if (!shown)
            continue;
        // Only the name is shown: a recent game's planet list (a million lines, perhaps) is not
        // read at every start.
        const std::optional<GameSummary> game = SummarizeGame(recent_[i], PlanetCount::Skipped);
        // A folder that gives no summary is shown by its last part. cleanPath drops the closing
        // slash first, as fileName() of "/g/one/" would be empty, not "one".
        const QString name = game ? game->name : QFileInfo(QDir::cleanPath(recent_[i])).fileName();
        // The "&" makes the digit the entry's key in the open menu. Name and folder are filled in
        // by one arg call, so a "%3" inside a name is not taken for a placeholder.
        a->setText(QStringLiteral("&%1 %2 — %3").arg(i + 1).arg(name, ShownFolder(recent_[i])));
        a->setToolTip(recent_[i]);
    }
}

// Cancel and a refused name both give nothing, and the question is not asked again; only a refusal
// shows an error. A taken name is found here, before the caller saves or creates anything.
std::optional<QString> GameMenu::askName(const QString& title, const QString& label,
                                         const QString& initial) {
    const std::optional<QString> typed = dialogs_.askText(window_, title, label, initial);
    if (!typed)
        return std::nullopt;
    if (std::optional<QString> problem = GameNameProblem(*typed)) {
        hooks_.putError(*problem);
        return std::nullopt;
    }
    const QString name = TrimmedGameName(*typed);
    const QString path = FolderPath(places_.gamesFolder) + name;
    if (PathEntryExists(path)) {
        hooks_.putError(QStringLiteral("Партия «%1» уже есть: %2/").arg(name, path));
        return std::nullopt;
    }
    return name;
}

// The program file must be in the folder before it can be started there, and this run ends only
// after the start succeeded. On false this run goes on, and a caller that made the folder has to
// remove it.
bool GameMenu::startIn(const QString& folder) {
    if (std::optional<QString> e = PlaceProgram(run_.programFile, folder)) {
        hooks_.putError(*e);
        return false;
    }
    // The list is only a help: a failure to keep it does not keep the game from opening.
    RecordRecentGames(places_, {folder, appFolder_});
    if (std::optional<QString> e = run_.start(FolderPath(folder) + programName(), folder)) {
        hooks_.putError(*e);
        return false;
    }
    run_.end();
    return true;
}

// The checks that can refuse come before the save, so a refused folder leaves this game's files
// untouched. The busy check is needed here as well, because openRecent comes straight to this
// method.
bool GameMenu::switchTo(const QString& given) {
    if (hooks_.isBusy())
        return false;
    const QString folder = FolderPath(given);
    if (RealFolderOf(folder) == appFolder_) {
        hooks_.putStatus(QStringLiteral("Эта партия уже открыта"));
        return false;
    }
    if (std::optional<QString> problem = GameFolderProblem(folder, places_, programName())) {
        hooks_.putError(*problem);
        return false;
    }
    if (!hooks_.saveAsClose())
        return false;
    return startIn(folder);
}

// Once the folder exists, each later failure takes it away again, naming the files that may have
// been put there by then.
void GameMenu::newGame() {
    if (hooks_.isBusy())
        return;
    const std::optional<QString> name = askName(
        QStringLiteral("Новая партия"),
        QStringLiteral("Имя новой партии (её папка в %1). Эта партия будет сохранена, программа "
                       "перезапустится, случайные числа начнутся с начала:")
            .arg(ShownFolder(FolderPath(places_.gamesFolder))),
        QString());
    if (!name || !hooks_.saveAsClose())
        return;
    // This can still fail although askName found the name free, as the folder may have appeared
    // during the question or the save.
    const MadeFolder made = MakeGameFolder(places_, *name);
    if (made.error) {
        hooks_.putError(*made.error);
        return;
    }
    // The new game's settings as a first close would write them, with its name as the game's.
    Settings settings;
    settings.gameName = ToCp1251(*name);
    const QString ini = made.path + QStringLiteral("wKRT.ini");
    if (std::optional<QString> e = WriteSettingsOnClose(ini, settings)) {
        RemoveMadeFolder(made.path, {QStringLiteral("wKRT.ini")});
        hooks_.putError(*e);
        return;
    }
    // The program file is on the list too, since startIn may have placed it before the start
    // failed.
    if (!startIn(made.path))
        RemoveMadeFolder(made.path, {QStringLiteral("wKRT.ini"), programName()});
}

void GameMenu::openGame() {
    if (hooks_.isBusy())
        return;
    GamesDialog box(KnownGames(places_), appFolder_, FolderPath(places_.gamesFolder), dialogs_,
                    window_);
    dialogs_.showModal(box);
    // Only an accepted box with a folder goes on; the folder itself is checked in switchTo.
    if (box.result() != QDialog::Accepted || box.chosenFolder().isEmpty())
        return;
    switchTo(box.chosenFolder());
}

void GameMenu::saveGameAs() {
    if (hooks_.isBusy())
        return;
    const std::optional<GameSummary> now = SummarizeGame(appFolder_, PlanetCount::Skipped);
    const std::optional<QString> name = askName(
        QStringLiteral("Сохранить партию как"),
        QStringLiteral("Имя копии партии (её папка в %1). Работа продолжится в копии, программа "
                       "перезапустится, случайные числа начнутся с начала:")
            .arg(ShownFolder(FolderPath(places_.gamesFolder))),
        now ? now->name + QStringLiteral(" копия") : QString());
    // The save comes before the copying, so that the copy holds the game as it stands now.
    if (!name || !hooks_.saveAsClose())
        return;
    const MadeFolder made = MakeGameFolder(places_, *name);
    if (made.error) {
        hooks_.putError(*made.error);
        return;
    }
    // Receives the names of the copied files, so that a failure here or in startIn can remove them
    // from the new folder.
    QStringList copied;
    if (std::optional<QString> e = CopyGameFiles(appFolder_, made.path, &copied)) {
        RemoveMadeFolder(made.path, copied);
        hooks_.putError(*e);
        return;
    }
    if (!startIn(made.path))
        RemoveMadeFolder(made.path, copied << programName());
}

void GameMenu::archiveGame() {
    if (hooks_.isBusy())
        return;
    const QString stem = QFileInfo(QDir::cleanPath(appFolder_)).fileName();
    QString path =
        dialogs_.askSavePath(window_, QStringLiteral("Архивировать партию"),
                             QDir::homePath() + QLatin1Char('/') + stem + QStringLiteral(".zip"),
                             QStringLiteral("Архив zip (*.zip)"));
    if (path.isEmpty())
        return;
    // The ending is compared without regard to case: "one" becomes "one.zip", "one.ZIP" stays.
    if (!path.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
        path += QStringLiteral(".zip");
    // Saved with saveNow and not saveAsClose, because this run goes on afterwards. It comes after
    // the path is chosen, so that Cancel saves nothing.
    if (!hooks_.saveNow())
        return;
    const ArchiveResult archived = ArchiveGame(appFolder_, path);
    if (archived.error) {
        hooks_.putError(*archived.error);
        hooks_.putStatus(QStringLiteral("Архив не записан"));
        return;
    }
    hooks_.putStatus(QStringLiteral("Архив партии записан: %1 (файлов: %2)")
                         .arg(path)
                         .arg(archived.entries.size()));
}

void GameMenu::openRecent(int index) {
    // The slot is public and the list may hold fewer than five games, so an index without a game
    // is ignored.
    if (index < 0 || index >= recent_.size())
        return;
    switchTo(recent_[index]);
}

} // namespace krt
