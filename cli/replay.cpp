// wkrt-cli replay JOURNAL --out DIR: the game's lists and reports from its journal alone.

#include "cli/journal_commands.h"
#include "files/cp1251.h"
#include "files/journal_file.h"
#include "files/text_file.h"

#include <QDir>
#include <QFileInfo>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <iterator>
#include <unistd.h>

namespace krt::cli {

namespace {

// Ctrl+C during a replay. While the journal is played nothing has been written, so the process
// ends at once; while the files are written, it ends after the file being written, so that no
// file and no temporary file is left half-written in the folder.
volatile std::sig_atomic_t writingFiles = 0;
// Set by the handler and read between two files in ReplayCommand. volatile sig_atomic_t is the
// kind of object a handler may write while the main flow reads it.
volatile std::sig_atomic_t interrupted = 0;

// An array and not a pointer, so that sizeof gives its length to the handler; the 1 taken off
// there is the closing zero.
constexpr char kInterruptedWhilePlaying[] = "wkrt-cli: interrupted; nothing was written\n";

// A signal can arrive in the middle of an allocation or a print, so the handler keeps to write and
// _exit, which are allowed there. _exit runs no destructors and flushes no stdio buffers.
extern "C" void OnInterrupt(int) {
    if (!writingFiles) {
        (void)!::write(STDERR_FILENO, kInterruptedWhilePlaying,
                       sizeof kInterruptedWhilePlaying - 1);
        ::_exit(ExitFailed);
    }
    interrupted = 1;
}

/// Ctrl+C (and a terminal's hang-up or a plain kill) as above while the object lives.
class InterruptGuard {
  public:
    // Saves the earlier handling of each signal in previous_ at the same index as in kSignals, so
    // that the destructor can put it back.
    InterruptGuard() {
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &action, &previous_[i]);
    }
    // The old handlers return first and the flags are cleared after, so OnInterrupt cannot set
    // them again once they are reset, and a later guard starts in the playing stage.
    ~InterruptGuard() {
        for (std::size_t i = 0; i < std::size(kSignals); ++i)
            ::sigaction(kSignals[i], &previous_[i], nullptr);
        writingFiles = 0;
        interrupted = 0;
    }
    // A copy would restore the handlers a second time, possibly while the first guard is still
    // meant to be active.
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

  private:
    static constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};
    struct sigaction previous_[std::size(kSignals)]{};
};

// A replay that takes longer than a second says now and then on stderr how far it has come.
constexpr auto kProgressEvery = std::chrono::seconds(1);

} // namespace

QString ReportName(const std::string& name) {
    return FromCp1251(name);
}

// Reports trouble in two ways: what stops the caller goes into failure, and what does not is
// printed at once on io.err. When the file cannot be read, replay stays null, so callers have to
// look at failure before using it.
PlayedJournal PlayJournalFile(const QString& path, Streams io) {
    PlayedJournal out;
    const FileRead read = ReadWholeFile(path);
    if (read.status == FileRead::Status::Missing) {
        out.failure = QStringLiteral("no journal: %1").arg(path);
        return out;
    }
    if (read.status == FileRead::Status::Failed) {
        out.failure = read.error;
        return out;
    }
    // The replay is given the hash function from outside and so does not choose one itself.
    out.replay = std::make_unique<JournalReplay>(Sha256Hex);
    const int total = JournalLineCount(read.bytes);
    using Clock = std::chrono::steady_clock;
    Clock::time_point nextShown = Clock::now() + kProgressEvery;
    // Called with the line number during the replay. With a start at 0 s, a call at 0.4 s prints
    // nothing, one at 1.2 s prints, and the next line can come from 2.2 s on, so a short replay
    // stays silent. The lines go to io.err, leaving io.out for the results.
    out.replay->setProgress([&](int line) {
        if (Clock::now() < nextShown)
            return;
        nextShown = Clock::now() + kProgressEvery;
        PrintFailure(io,
                     QStringLiteral("replaying line %1 of %2 (Ctrl+C stops)").arg(line).arg(total));
        std::fflush(io.err);
    });
    const JournalReplayResult r = ReplayJournal(read.bytes, *out.replay);
    // The callback holds references to this function's locals, while the replay outlives the
    // function inside out; left in place, it would refer to variables that are gone.
    out.replay->setProgress({});
    // A torn last line is a warning only: failure stays empty and the lines before it count.
    if (r.tornLine)
        PrintFailure(io, QStringLiteral("%1:%2: warning: the last line is torn (it has no line "
                                        "end) and was left out")
                             .arg(path)
                             .arg(*r.tornLine));
    // The replay is kept beside the failure, so a caller can still see how far it came. A journal
    // that was read without error but started no run fails too, as there is nothing to rebuild.
    if (r.error)
        out.failure = QStringLiteral("%1:%2: cannot read the line: %3")
                          .arg(path)
                          .arg(r.error->line)
                          .arg(FromCp1251(r.error->text));
    else if (!out.replay->started())
        out.failure = QStringLiteral("%1: the journal holds no run").arg(path);
    return out;
}

// Plays the whole journal in memory before it creates the folder or a file, so a journal that
// fails leaves the disk unchanged. The files are then written one by one, and a failure among them
// leaves the earlier ones in place.
int ReplayCommand(const QStringList& args, Streams io) {
    QString journal, out;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--out")) {
            // The increment comes before the test, so i already stands on the value when it is
            // taken below.
            if (++i == args.size())
                return PrintUsageError(io, QStringLiteral("--out needs a DIR"));
            out = args[i];
        } else if (a.startsWith(QLatin1Char('-'))) {
            return PrintUsageError(io, QStringLiteral("unknown option: %1").arg(a));
        } else if (journal.isEmpty()) {
            journal = a;
        } else {
            return PrintUsageError(io, QStringLiteral("replay takes one JOURNAL"));
        }
    }
    if (journal.isEmpty() || out.isEmpty())
        return PrintUsageError(io, QStringLiteral("replay takes JOURNAL --out DIR"));
    if (!Cp1251Available())
        return FailWith(io,
                        QStringLiteral("the Windows-1251 text converter of Qt is not available"));

    // Has to stand before the playing starts and last until the final file is written; its
    // destructor restores the signals on every return below.
    InterruptGuard guard;
    const PlayedJournal played = PlayJournalFile(journal, io);
    if (played.failure)
        return FailWith(io, *played.failure);
    // From here on a signal no longer ends the process but sets interrupted. It comes before
    // mkpath, the first change to the disk, because the handler's other branch says that nothing
    // was written.
    writingFiles = 1;

    if (QFileInfo(out).exists() && !QFileInfo(out).isDir()) {
        PrintFailure(io, QStringLiteral("not a folder: %1").arg(out));
        return ExitFailed;
    }
    // Creates missing parent folders too, and succeeds when the folder already exists.
    if (!QDir().mkpath(out)) {
        PrintFailure(io, QStringLiteral("Cannot create file %1").arg(out));
        return ExitFailed;
    }
    const QString folder = out.endsWith(QLatin1Char('/')) ? out : out + QLatin1Char('/');

    // file points at data held by the replay, so played has to outlive the list.
    struct Output {
        QString name;
        const ReplayedFile* file;
    };
    const JournalReplay& replay = *played.replay;
    std::vector<Output> outputs{{QStringLiteral("!CL.txt"), &replay.clusterFile()},
                                {QStringLiteral("!PL.txt"), &replay.planetFile()}};
    for (const auto& [name, file] : replay.reports())
        outputs.push_back({ReportName(name), &file});
    // The two lists go first, then the reports in the order the replay holds them.
    for (const Output& o : outputs) {
        // Tested between files, so the file in progress is finished first. "Listed above" refers
        // to the lines printed below after each write. A signal during the last file finds no
        // further pass of the loop, and the command ends with ExitDone.
        if (interrupted)
            return FailWith(io, QStringLiteral("interrupted; the files listed above are written "
                                               "whole, the others not at all"));
        if (o.file->state == ReplayedFile::State::Missing)
            continue;
        // A file whose contents the journal cannot give is named in a warning and skipped; the
        // others are still written and the exit status stays ExitDone.
        if (o.file->state == ReplayedFile::State::Unknown) {
            PrintFailure(io, QStringLiteral("warning: %1 is not rebuilt: the journal's last run "
                                            "could not read it (line %2)")
                                 .arg(o.name)
                                 .arg(o.file->line));
            continue;
        }
        if (std::optional<QString> e = WriteWholeFile(folder + o.name, o.file->bytes,
                                                      "Cannot create file", LinkRule::Refuse)) {
            PrintFailure(io, *e);
            return ExitFailed;
        }
        // The hash, two spaces and the name, the layout that sha256sum prints. Both values go in
        // through one arg call, so a '%' in a report's name is not taken for a place marker.
        PrintLine(io.out, QStringLiteral("%1  %2").arg(
                              QString::fromStdString(Sha256Hex(o.file->bytes)), o.name));
    }
    return ExitDone;
}

} // namespace krt::cli
