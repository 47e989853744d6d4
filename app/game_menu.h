#pragma once

// The games of the window: the button "Партии" on the status bar with its menu ("Новая партия…",
// "Открыть партию…", "Сохранить партию как…", "Архивировать партию…" and the five most recent
// games) and the label that shows the open game's folder. A game is a folder with a program file
// of its own; switching games saves this one as a close does, places the program file into the
// other folder, starts the program there (its random source at 0, as a new run's) and ends this
// run, handing the single-instance marker over so that no other copy can start in between.

#include "app/window_hooks.h"
#include "games/game_folders.h"

#include <QList>
#include <QObject>
#include <functional>
#include <optional>

class QAction;
class QLabel;
class QMenu;
class QToolButton;
class QWidget;

namespace krt {

class Dialogs;

class GameMenu : public QObject {
    Q_OBJECT
  public:
    /// The widgets the menu attaches to.
    struct Places {
        /// The main window: it holds the menu's actions (their keys work anywhere in it).
        QWidget* window;
        /// The status bar; the folder label and the button go right after `after` in it.
        QWidget* statusBar;
        QWidget* after;
    };

    /// How another game's program is started and this run ended.
    struct Run {
        /// The running program's own file, placed into the other game's folder.
        QString programFile;
        /// Starts the program file in a folder; the error text when it could not.
        std::function<std::optional<QString>(const QString& program, const QString& folder)> start;
        /// Ends this run once the other has started (the game is saved).
        std::function<void()> end;
    };

    /// The program's own run: its file, StartSuccessor, and the end of the event loop.
    static Run ProgramRun();

    GameMenu(Dialogs& dialogs, WindowHooks hooks, const QString& appFolder, GamePlaces places,
             Run run, const Places& where);

    /// Another start and end (tests).
    void setRun(Run run) { run_ = std::move(run); }
    /// Other places for the games (tests).
    void setGamePlaces(const GamePlaces& places);
    const GamePlaces& gamePlaces() const { return places_; }

    /// The recent games the menu offers: at most five, without the open one.
    QStringList recentShown() const;

    QToolButton* gamesButton;
    QMenu* gamesMenu;
    QLabel* gameLabel;
    QAction* newGameAction;
    QAction* openGameAction;
    QAction* saveGameAsAction;
    QAction* archiveGameAction;
    QList<QAction*> recentActions;

  public slots:
    void newGame();
    void openGame();
    void saveGameAs();
    void archiveGame();
    void openRecent(int index);
    /// Saves this game as a close does and continues in `folder`; false when it stays here
    /// (a bad folder, a failed save or start: the box has said why).
    bool switchTo(const QString& folder);

  private:
    /// Asks for a new game's name; the trimmed name, or nothing after a refusal or Cancel.
    std::optional<QString> askName(const QString& title, const QString& label,
                                   const QString& initial);
    /// Places the program file into `folder`, records both games as recent, starts the program
    /// there and ends this run; false, after the error box, when it could not start.
    bool startIn(const QString& folder);
    void refreshRecent();
    QString programName() const;

    Dialogs& dialogs_;
    WindowHooks hooks_;
    QWidget* window_;
    QString appFolder_;
    GamePlaces places_;
    Run run_;
    QStringList recent_;
};

} // namespace krt
