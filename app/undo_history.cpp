/*
 * Keeps undo and redo of the game's commands in step with two buttons, their shortcuts and a
 * journal on disk. Two hooks set on the game bracket a command: the first journals it and begins a
 * step when it is undoable, the second ends the step and puts an entry on the QUndoStack. The
 * entries carry no data; the states lie in steps_, so both must agree on count and position, and
 * silent_ lets the stack move without touching the game. Big steps are deflated by workers, whose
 * results are taken in on this object's thread.
 */
#include "app/undo_history.h"

#include "app/accessibility.h"
#include "app/dialogs.h"
#include "app/free_memory.h"
#include "app/window_hooks.h"
#include "files/journal_file.h"
#include "files/text_file.h"
#include "game/game.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QtConcurrent/QtConcurrentRun>

namespace krt {

namespace {

// How long journal lines that no file waits for may stay in memory, in milliseconds.
constexpr int kJournalFlushDelay = 1000;

// Steps' lines from this size on are deflated in the background (a placing's are never).
constexpr std::size_t kDeflateFrom = std::size_t{1} << 20;

QToolButton* MakeButton(QWidget* parent, const char* name, const QString& hint,
                        const QString& accessibleName, const char* theme,
                        QStyle::StandardPixmap fallback) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(hint);
    b->setAccessibleName(accessibleName);
    b->setFixedSize(23, 22);
    b->setIconSize(QSize(16, 16));
    b->setIcon(QIcon::fromTheme(QLatin1String(theme), parent->style()->standardIcon(fallback)));
    b->setAutoRaise(true);
    // A click leaves the keyboard focus in the field where the user was working.
    b->setFocusPolicy(Qt::NoFocus);
    // The stack starts empty and its signals report changes only, so the first enabling comes with
    // the first step.
    b->setEnabled(false);
    return b;
}

} // namespace

/// One step on the QUndoStack; the states live in the history's UndoSteps.
class UndoHistory::Step : public QUndoCommand {
  public:
    explicit Step(UndoHistory& history) : history_(history) {}
    void undo() override {
        // The stack also calls this when setIndex moves it back in rebuildStack; silent_ then
        // keeps the game as it is. In a real undo, a refusal by steps_ is only noted in lost_, for
        // afterStep to handle.
        if (!history_.silent_)
            history_.lost_ = !history_.steps_.undo(history_.game_);
    }
    void redo() override {
        if (!history_.silent_)
            history_.lost_ = !history_.steps_.redo(history_.game_);
    }

  private:
    // Used by undo and redo alone, so the stack, a child that ~QObject deletes after the history's
    // own members are gone, can still drop its entries.
    UndoHistory& history_;
};

UndoHistory::UndoHistory(Game& game, Dialogs& dialogs, WindowHooks hooks, const QString& appFolder,
                         const Places& places)
    : QObject(places.window), game_(game), dialogs_(dialogs), hooks_(std::move(hooks)),
      window_(places.window), journal_(std::make_unique<JournalFile>(appFolder)),
      deflateFrom_(kDeflateFrom) {
    stack_ = new QUndoStack(this);
    stack_->setObjectName(QStringLiteral("UndoStack"));

    undoButton_ = MakeButton(
        places.reportButton->parentWidget(), "SpeedButtonUndo",
        QStringLiteral("Отменить (Ctrl+Z). Уже записанный файл отчета остается на диске"),
        QStringLiteral("Отменить"), "edit-undo", QStyle::SP_ArrowBack);
    redoButton_ = MakeButton(places.reportButton->parentWidget(), "SpeedButtonRedo",
                             QStringLiteral("Вернуть отмененное (Ctrl+Shift+Z, Ctrl+Y)"),
                             QStringLiteral("Вернуть"), "edit-redo", QStyle::SP_ArrowForward);
    // The command buttons' row is the first item of Panel5's layout.
    if (auto* panel = qobject_cast<QBoxLayout*>(places.buttonPanel->layout()))
        if (auto* row = qobject_cast<QBoxLayout*>(panel->itemAt(0)->layout())) {
            // With the report button at index 2, Undo goes to 3 and Redo to 4. If the row does not
            // hold the button, indexOf gives -1 and the pair starts the row at 0.
            const int at = row->indexOf(places.reportButton) + 1;
            row->insertWidget(at, undoButton_);
            row->insertWidget(at + 1, redoButton_);
        }
    connect(undoButton_, &QToolButton::clicked, this, &UndoHistory::undo);
    connect(redoButton_, &QToolButton::clicked, this, &UndoHistory::redo);
    connect(stack_, &QUndoStack::canUndoChanged, undoButton_, &QWidget::setEnabled);
    connect(stack_, &QUndoStack::canRedoChanged, redoButton_, &QWidget::setEnabled);

    // The shortcuts are separate from the buttons and stay live while a button is disabled, so
    // undo and redo must check the stack themselves.
    auto* undoKeys = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), window_);
    undoKeys->setObjectName(QStringLiteral("SpeedButtonUndoShortcut"));
    connect(undoKeys, &QShortcut::activated, this, &UndoHistory::undo);
    auto* redoKeys = new QShortcut(window_);
    redoKeys->setObjectName(QStringLiteral("SpeedButtonRedoShortcut"));
    redoKeys->setKeys(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    connect(redoKeys, &QShortcut::activated, this, &UndoHistory::redo);

    journalLabel_ = new QLabel(places.statusBar);
    journalLabel_->setObjectName(QStringLiteral("LabelJournal"));
    journalLabel_->setContentsMargins(4, 0, 4, 0);
    if (auto* bar = qobject_cast<QBoxLayout*>(places.statusBar->layout()))
        bar->insertWidget(bar->indexOf(places.statusLine) + 1, journalLabel_);

    startJournal_ = new QAction(QStringLiteral("Вести журнал игры…"), this);
    startJournal_->setObjectName(QStringLiteral("StartJournalAction"));
    // The key works anywhere in the window, as the view menu's keys do.
    startJournal_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    startJournal_->setShortcutContext(Qt::WindowShortcut);
    window_->addAction(startJournal_);
    connect(startJournal_, &QAction::triggered, this, &UndoHistory::startJournal);
    journalLabel_->addAction(startJournal_);
    // With this policy the label's own actions, here just the one, form its right-click menu.
    journalLabel_->setContextMenuPolicy(Qt::ActionsContextMenu);
    places.viewMenu->addSeparator();
    places.viewMenu->addAction(startJournal_);

    flushTimer_ = new QTimer(this);
    flushTimer_->setSingleShot(true);
    flushTimer_->setInterval(kJournalFlushDelay);
    connect(flushTimer_, &QTimer::timeout, this, [this] {
        if (std::optional<QString> e = journal_->flushLater())
            journalFailed(*e);
    });

    // Set last, when the journal, stack and timer that the hooks use exist. Both capture this, so
    // the game must run no command after the history is gone.
    game_.setCommandHook([this](const CommandRecord& r) { commandStarts(r); });
    game_.setCommandEndHook([this](Command c) { commandEnds(c); });
}

UndoHistory::~UndoHistory() = default;

void UndoHistory::commandStarts(const CommandRecord& record) {
    // The journal opens before its recorder is asked for, so the Load that opens it can be
    // recorded too.
    if (record.command == Command::Load)
        openJournal();
    if (JournalRecorder* r = journal_->recorder())
        r->command(record);
    // A running timer is not restarted, so a burst of commands cannot keep putting the flush off:
    // commands at 0, 400 and 800 ms all wait for the one timeout due at 1000 ms.
    if (std::optional<QString> e = journal_->takeError())
        journalFailed(*e);
    else if (journal_->state() == JournalFile::State::On && !flushTimer_->isActive())
        flushTimer_->start();
    if (IsUndoable(record.command))
        steps_.begin(game_, record.command);
}

void UndoHistory::commandEnds(Command command) {
    // steps_.end is reached only under the same test that guarded steps_.begin, which keeps the
    // two paired. When it returns false, the command leaves no entry.
    if (!IsUndoable(command) || !steps_.end(game_))
        return;
    // push calls redo on the new entry at once; the command has already run, so without silent_ it
    // would be applied again.
    silent_ = true;
    stack_->push(new Step(*this));
    silent_ = false;
    // Counts that differ, say 51 entries for 50 steps, mean that steps_ did not simply grow by
    // one. As entries carry no data, refilling the stack is enough to match them.
    if (static_cast<std::size_t>(stack_->count()) != steps_.count())
        rebuildStack();
    deflateSteps();
}

void UndoHistory::deflateSteps() {
    // A step of Generate or Report over a large map keeps megabytes of lines that are read
    // again only by an undo; a worker deflates them to about a quarter while the window goes
    // on. An undo before that simply uses the lines as they are.
    for (std::shared_ptr<const PackedLines>& lines : steps_.toDeflate(deflateFrom_)) {
        // toDeflate may offer the same lines again while a worker still has them; the set keeps
        // them from being queued twice. Its keys are bare addresses, which stay unique because the
        // lambdas' shared pointer keeps the lines alive until the key is erased.
        if (!deflating_.insert(lines.get()).second)
            continue;
        DeflateStarts();
        // The worker only reads the lines and makes a copy. Passing this to then() runs the second
        // lambda on this object's thread, so deflating_ and steps_ need no lock, and drops it if
        // the history is destroyed first.
        QtConcurrent::run([lines] {
            std::optional<PackedLines> deflated = lines->deflatedCopy();
            DeflateEnds();
            return deflated;
        }).then(this, [this, lines](QFuture<std::optional<PackedLines>> done) {
            // Taken out of the future, not copied: a million lines deflate to tens of MiB.
            std::optional<PackedLines> deflated = done.takeResult();
            // Erased even when no deflated copy came back, so a later pass may offer these lines
            // again.
            deflating_.erase(lines.get());
            if (deflated)
                steps_.adoptDeflated(lines, std::move(*deflated));
        });
    }
}

// Makes the stack follow steps_, which counts as the truth for both the number of steps and the
// position.
void UndoHistory::rebuildStack() {
    silent_ = true;
    stack_->clear();
    for (std::size_t i = 0; i < steps_.count(); ++i)
        stack_->push(new Step(*this));
    // The pushes leave the index at the end. With 5 steps and steps_ at 3, setIndex calls undo on
    // two entries, which silent_ turns into mere moves.
    stack_->setIndex(static_cast<int>(steps_.index()));
    silent_ = false;
}

void UndoHistory::undo() {
    if (hooks_.isBusy() || !stack_->canUndo())
        return;
    // Recorded after the guard, so a refused undo leaves no journal line, and before the stack
    // changes the game through Step::undo.
    if (JournalRecorder* r = journal_->recorder())
        r->undo();
    stack_->undo();
    afterStep();
}

void UndoHistory::redo() {
    if (hooks_.isBusy() || !stack_->canRedo())
        return;
    // The same order as in undo: guard, journal, then the game through Step::redo.
    if (JournalRecorder* r = journal_->recorder())
        r->redo();
    stack_->redo();
    afterStep();
}

void UndoHistory::afterStep() {
    deflateSteps(); // the step holds the lines that left the lists
    // A step that no longer fits the lists has emptied the history: the stack follows.
    if (lost_) {
        // Done here, after the stack's own call has returned: clearing the stack from inside
        // Step::undo or redo would delete the entry that is still running.
        lost_ = false;
        rebuildStack();
    }
    show();
}

void UndoHistory::show() {
    hooks_.showModel();
}

void UndoHistory::saving(JournalSave what) {
    // The controls are read only when there is a recorder to take them.
    if (JournalRecorder* r = journal_->recorder())
        r->save(what, hooks_.readControls());
    if (std::optional<QString> e = journal_->takeError())
        journalFailed(*e);
}

// Does for the close what saving does for a save; the window's controls must still exist, as
// readControls is called from here.
void UndoHistory::closing() {
    if (JournalRecorder* r = journal_->recorder())
        r->close(hooks_.readControls());
    if (std::optional<QString> e = journal_->takeError())
        journalFailed(*e);
}

// A failed open does not end the method: the settings file is still handed over, and the label is
// refreshed last so that it shows the state after both calls.
void UndoHistory::openJournal() {
    if (std::optional<QString> e = journal_->open())
        journalFailed(*e);
    journal_->takeSettingsFile(hooks_.pathInFolder(QStringLiteral("wKRT.ini")));
    showJournalState();
}

// Each failure refreshes the label, but only the first reaches putError, so a disk that stays full
// gives one message instead of one per command.
void UndoHistory::journalFailed(const QString& error) {
    showJournalState();
    if (journalErrorShown_)
        return;
    // Set before putError, so that a failure arriving during that call is not reported a second
    // time.
    journalErrorShown_ = true;
    hooks_.putError(error);
}

void UndoHistory::startJournal() {
    if (hooks_.isBusy() || journal_->state() != JournalFile::State::Off || journalFromNextStart_)
        return;
    if (!dialogs_.question(window_, QStringLiteral("Вести журнал игры в файле wKRT.journal? "
                                                   "Журнал начнется при следующем запуске "
                                                   "программы.")))
        return;
    // Never through a link or over a file that appeared meanwhile: an existing journal is kept.
    if (PathEntryExists(journal_->path())) {
        // The file that turned up is not opened now; as with a newly made one, only the flag
        // changes and the journal stays Off for this run.
        journalFromNextStart_ = true;
    } else if (std::optional<QString> e = WriteWholeFile(journal_->path(), std::string(),
                                                         "Cannot create file", LinkRule::Refuse)) {
        // Goes straight to putError, past journalFailed's once-only limit. The flag stays false,
        // so the user can try again and is told of each failure.
        hooks_.putError(*e);
        return;
    } else {
        journalFromNextStart_ = true;
    }
    showJournalState();
}

namespace {

// The tooltip's reason why the journal is not written.
QString JournalTroubleText(const JournalFile& journal) {
    const QString leftAlone = QStringLiteral(" Файл журнала оставлен как есть.");
    switch (journal.trouble()) {
    case JournalFile::Trouble::None:
        break;
    case JournalFile::Trouble::NotAFile:
        return QStringLiteral("На месте журнала стоит не обычный файл (папка, ссылка или "
                              "другое).") +
               leftAlone;
    case JournalFile::Trouble::Unreadable:
        return QStringLiteral("Журнал не читается.") + leftAlone;
    case JournalFile::Trouble::NotWritable:
        return QStringLiteral("Журнал нельзя дописать: нет права на запись.") + leftAlone;
    case JournalFile::Trouble::TornLastLine:
        return QStringLiteral("Последняя строка %1 журнала не окончена (у нее нет конца строки), "
                              "и новая строка слилась бы с ней.")
                   .arg(journal.troubleLine()) +
               leftAlone +
               QStringLiteral(" Допишите конец строки или удалите эту строку, и журнал будет "
                              "вестись со следующего запуска.");
    // The one reason without the "left as is" sentence, because here this run's lines were taken
    // out of the file.
    case JournalFile::Trouble::AppendFailed:
        return QStringLiteral("Дописать журнал не удалось (нет места на диске?). Строки, "
                              "начатые в этот раз, убраны; журнал будет вестись со следующего "
                              "запуска.");
    }
    return {};
}

} // namespace

void UndoHistory::showJournalState() {
    QString text, hint;
    switch (journal_->state()) {
    case JournalFile::State::Off:
        // The flag matters only while Off: it replaces the advice on how to start a journal, which
        // the user has already followed.
        if (journalFromNextStart_) {
            text = QStringLiteral("Журнал: со следующего запуска");
            hint = journal_->path();
            break;
        }
        text = QStringLiteral("Журнал: нет");
        hint = QStringLiteral("Журнал игры не ведется. Чтобы вести его, выберите «Вести журнал "
                              "игры…» в меню «Вид» или нажмите Ctrl+J (или создайте пустой файл "
                              "wKRT.journal в папке игры): программа начнет его при следующем "
                              "запуске");
        break;
    case JournalFile::State::On:
        text = QStringLiteral("Журнал: ведется");
        if (const auto& bad = journal_->unreadable())
            text += QStringLiteral(", строка %1 не читается").arg(bad->line);
        hint = journal_->path();
        break;
    case JournalFile::State::Failed:
        text = QStringLiteral("Журнал: не пишется");
        hint = JournalTroubleText(*journal_) + QLatin1Char('\n') + journal_->path();
        break;
    }
    ShowAnnouncedText(journalLabel_, text);
    journalLabel_->setToolTip(hint);
    // A tooltip needs the mouse; the description gives the same hint to screen readers.
    journalLabel_->setAccessibleDescription(hint);
    // The same conditions as startJournal's guard except isBusy, which can change without a call
    // to this method and is therefore tested when the action is triggered.
    startJournal_->setEnabled(journal_->state() == JournalFile::State::Off &&
                              !journalFromNextStart_);
}

} // namespace krt
