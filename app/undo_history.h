#pragma once

// Undo and redo in the window, and the journal: one object attached to the main window that
// takes every command of the game model from its hooks. A command that changed the lists, the
// random source or the race count becomes a step on a QUndoStack (what it changed is kept in
// the model's UndoSteps); undo and redo put a state back, show it and redraw the
// map. The same hooks write the journal, "wKRT.journal", when the folder has one; its state is
// shown in LabelJournal in the bottom bar.

#include "app/window_hooks.h"
#include "game/journal.h"
#include "game/undo_steps.h"

#include <QObject>
#include <memory>
#include <set>

class QAction;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;
class QUndoStack;
class QWidget;

namespace krt {

class Dialogs;
class Game;
class JournalFile;

class UndoHistory : public QObject {
    Q_OBJECT
  public:
    /// The widgets the history adds its own beside.
    struct Places {
        /// The main window: it holds the undo and redo keys (they work anywhere in it).
        QWidget* window;
        /// The command buttons' panel (Panel5), whose layout's first item is the row of
        /// buttons; undo and redo go right after `reportButton` in it.
        QWidget* buttonPanel;
        QToolButton* reportButton;
        /// The status bar; LabelJournal goes right after `statusLine` in it.
        QWidget* statusBar;
        QWidget* statusLine;
        /// The view menu, which gets "Вести журнал игры…".
        QMenu* viewMenu;
    };

    /// Adds the undo and redo buttons, their shortcuts and LabelJournal, and takes the command
    /// hooks of `game`, whose journal lives in `appFolder` (ending in "/").
    UndoHistory(Game& game, Dialogs& dialogs, WindowHooks hooks, const QString& appFolder,
                const Places& places);
    ~UndoHistory() override;

    QUndoStack& stack() { return *stack_; }
    const UndoSteps& steps() const { return steps_; }
    QToolButton* undoButton() const { return undoButton_; }
    QToolButton* redoButton() const { return redoButton_; }
    QLabel* journalLabel() const { return journalLabel_; }
    /// "Вести журнал игры…": in the view menu and the journal label's menu, enabled while the
    /// folder has no journal.
    QAction* startJournalAction() const { return startJournal_; }

    /// Lowers the history's budget to `bytes` from the next step on (a test's way to the
    /// dropping of old steps without a quarter gigabyte of them).
    void limitForTests(std::size_t bytes) { steps_.setBudget(bytes); }
    /// Deflates the steps' lines from `bytes` on instead of from a megabyte.
    void deflateFromForTests(std::size_t bytes) { deflateFrom_ = bytes; }

    /// For the form's saves and its close: the journal's line, on the disk before the files.
    void saving(JournalSave what);
    void closing();

  public slots:
    /// Nothing while a long command runs or when there is nothing to undo / redo.
    void undo();
    void redo();
    /// Asks, then creates the empty journal file, which the next start of the program begins
    /// to keep. A journal begins at a start, with the random source at 0 and the files as
    /// loaded, so that its replay gives the same bytes.
    void startJournal();

  private:
    class Step;
    friend class Step;

    void commandStarts(const CommandRecord& record);
    void commandEnds(Command command);
    /// Shows the game's state after an undo or redo and redraws the map.
    void show();
    void afterStep();
    /// The QUndoStack again from the steps the model's history still holds (after it dropped
    /// its oldest ones).
    void rebuildStack();
    /// Hands the steps' large lines to a worker to deflate.
    void deflateSteps();
    void openJournal();
    void journalFailed(const QString& error);
    void showJournalState();

    Game& game_;
    Dialogs& dialogs_;
    WindowHooks hooks_;
    QWidget* window_;
    UndoSteps steps_;
    std::unique_ptr<JournalFile> journal_;
    QUndoStack* stack_;
    QToolButton* undoButton_;
    QToolButton* redoButton_;
    QLabel* journalLabel_;
    QAction* startJournal_;
    /// The empty journal file was made in this run: it is kept from the next start on.
    bool journalFromNextStart_ = false;
    /// Writes the lines that no file waits for at most a second after the first of them.
    QTimer* flushTimer_;
    /// The last undo or redo found the lists other than its step left them.
    bool lost_ = false;
    /// QUndoStack calls redo() on a push and undo()/redo() when rebuilt; neither changes the
    /// game.
    bool silent_ = false;
    bool journalErrorShown_ = false;
    /// The lines a worker is deflating now, so none is handed out twice.
    std::set<const PackedLines*> deflating_;
    std::size_t deflateFrom_;
};

} // namespace krt
