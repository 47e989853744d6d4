/*
 * Picks the subcommand named by the first argument from one table and hands it the remaining
 * arguments. Generate, report and place share one run over a game folder: load it, apply the
 * command, save on close, print the result. The first failure in that run skips the steps after
 * it, so a failed command leaves the close's files unwritten. Journal trouble is only a warning
 * and does not change the exit code. Results go to `io.out`, failures and warnings to `io.err`.
 */
#include "cli/commands.h"

#include "cli/game_folder.h"
#include "cli/games_commands.h"
#include "cli/journal_commands.h"
#include "cli/map_reading.h"
#include "cli/place_command.h"
#include "cli/render.h"
#include "files/cp1251.h"
#include "files/journal_file.h"
#include "files/report_file.h"
#include "game/game.h"
#include "generator/cluster_generator.h"
#include "view/draw_surface.h"

#include <functional>
#include <string>

namespace krt::cli {

// The text is converted to the locale's 8-bit encoding and gets its line end here, so callers pass
// it without one.
void PrintLine(std::FILE* to, const QString& text) {
    std::fputs(text.toLocal8Bit().constData(), to);
    std::fputc('\n', to);
}

void PrintFailure(Streams io, const QString& text) {
    PrintLine(io.err, QStringLiteral("wkrt-cli: ") + text);
}

int PrintUsageError(Streams io, const QString& text) {
    PrintFailure(io, text);
    PrintLine(io.err, QStringLiteral("Try 'wkrt-cli --help'."));
    return ExitUsage;
}

int FailWith(Streams io, const QString& text) {
    PrintFailure(io, text);
    return ExitFailed;
}

namespace {

const QString JournalSettingsFile = QStringLiteral("wKRT.ini");

void Print(std::FILE* to, const QString& text) {
    PrintLine(to, text);
}

void Fail(Streams io, const QString& text) {
    PrintFailure(io, text);
}

/// One run of a game folder from the window's start-up to its close.
struct Session {
    // RunOnFolder fills this by position, so the order of the members matters there.
    GameFolder folder;
    Game game;
    NullSurface surface;
};

/// What a command over a folder ends with.
struct Outcome {
    /// Stops the run: nothing more is written.
    Failure failure;
    /// Printed once the close has written the files.
    QString result;
};

using FolderCommand = std::function<Outcome(Session&)>;

/// A subcommand's name (as in the usage text's table) and its function.
struct Subcommand {
    // Compared whole with the first argument, and put into RunOnFolder's usage error.
    const char* name;
    int (*run)(const Subcommand& self, const QStringList& args, Streams io);
};

int UsageError(Streams io, const QString& text) {
    Fail(io, text);
    Print(io.err, QStringLiteral("Try 'wkrt-cli --help'."));
    return ExitUsage;
}

// Looks at every argument, so `place X --help` asks for help as well.
bool AsksForHelp(const QStringList& args) {
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

// Declared ahead because the subcommands call it; the body stands after the table.
void PrintHelp(std::FILE* to);

/// FOLDER, the start-up, `command`, the close; the command's result is printed last.
int RunOnFolder(const Subcommand& self, const QStringList& args, Streams io,
                const FolderCommand& command) {
    if (AsksForHelp(args)) {
        PrintHelp(io.out);
        return ExitDone;
    }
    for (const QString& a : args)
        if (a.startsWith(QLatin1Char('-')))
            return UsageError(io, QStringLiteral("unknown option: %1").arg(a));
    // Options are already refused, so only folders are counted here.
    if (args.size() != 1)
        return UsageError(io, QStringLiteral("%1 takes one FOLDER").arg(QLatin1String(self.name)));
    // Tested before the folder is loaded, so a missing converter stops the run with nothing read
    // or written.
    if (!Cp1251Available()) {
        Fail(io, QStringLiteral("the Windows-1251 text converter of Qt is not available (Qt was "
                                "built without ICU), so the game's files cannot be read"));
        return ExitFailed;
    }

    Session s{GameFolder(args.front()), {}, {}};
    // Carried through the whole run: each later step starts only while this is empty, so the first
    // failure is the one reported.
    Failure failure = s.folder.check();
    // A folder with a journal keeps it: the run goes into it as the window's would.
    JournalFile journal(s.folder.path());
    // Only prints: `failure` stays empty, so the run goes on and still saves the folder.
    auto warn = [&](const QString& error) {
        Fail(io, QStringLiteral("warning: %1 (%2); the journal is not written")
                     .arg(error, JournalTroubleReason(journal)));
    };
    auto journalTrouble = [&] {
        if (std::optional<QString> e = journal.takeError())
            warn(*e);
    };
    // Set before the folder is loaded, because the Load command is what opens the journal. The
    // hook holds references to `s` and `journal`, so both must stay where they are while the game
    // runs commands.
    s.game.setCommandHook([&](const CommandRecord& record) {
        if (record.command == Command::Load) {
            if (std::optional<QString> e = journal.open())
                warn(*e);
            journal.takeSettingsFile(s.folder.filePath(JournalSettingsFile));
        }
        // Comes after the opening above, so the Load record itself reaches the recorder. Without a
        // recorder the command is simply not recorded.
        if (JournalRecorder* r = journal.recorder())
            r->command(record);
        journalTrouble();
    });
    if (!failure)
        failure = s.folder.load(s.game, s.surface);
    // Asked before the command runs, so a refusal here stops the run before the game is changed or
    // a report written.
    if (!failure)
        failure = s.folder.refuseCloseLinksOut();
    Outcome outcome;
    if (!failure) {
        outcome = command(s);
        failure = outcome.failure;
    }
    // The close is recorded with the parameters as the command left them, then the folder is
    // saved. A failed save, unlike journal trouble, ends in ExitFailed.
    if (!failure) {
        if (JournalRecorder* r = journal.recorder())
            r->close(s.game.params);
        journalTrouble();
        failure = s.folder.saveAsOnClose(s.game);
    }
    if (failure) {
        Fail(io, *failure);
        return ExitFailed;
    }
    // Printed after the save, so a run whose save failed shows no result.
    if (!outcome.result.isEmpty())
        Print(io.out, outcome.result);
    return ExitDone;
}

// ---- the subcommands ------------------------------------------------------------------

int Replay(const Subcommand&, const QStringList& args, Streams io) {
    if (AsksForHelp(args)) {
        PrintHelp(io.out);
        return ExitDone;
    }
    return ReplayCommand(args, io);
}

int Verify(const Subcommand&, const QStringList& args, Streams io) {
    if (AsksForHelp(args)) {
        PrintHelp(io.out);
        return ExitDone;
    }
    return VerifyCommand(args, io);
}

int Generate(const Subcommand& self, const QStringList& args, Streams io) {
    return RunOnFolder(self, args, io, [](Session& s) -> Outcome {
        // The confirmation is answered with OK.
        const Generated g = s.game.generate(s.surface, {});
        // Returned as a failure, so RunOnFolder skips the close and its save.
        if (g.refused)
            return {QStringLiteral("too many planets: the counts of a race cluster in %1 times "
                                   "its race clusters give %2 planets, and one Generate makes "
                                   "at most %3; nothing was written")
                        .arg(s.folder.filePath(JournalSettingsFile))
                        .arg(g.planets)
                        .arg(MaxGeneratedPlanets),
                    {}};
        // The planets are counted in the game's list after the command, not taken from
        // `g.planets`.
        return {std::nullopt,
                QStringLiteral("Races: %1, planets: %2").arg(g.races).arg(s.game.planets.count())};
    });
}

int Report(const Subcommand& self, const QStringList& args, Streams io) {
    return RunOnFolder(self, args, io, [](Session& s) -> Outcome {
        const GameReport report = s.game.report({});
        if (!report.assembled)
            return {QStringLiteral("nothing to report in %1: the planet list is empty or the "
                                   "race count (Races in wKRT.ini) is not above 0")
                        .arg(s.folder.path()),
                    {}};
        const QString path = ReportFilePath(s.folder.path(), s.game.params.gameName);
        // The path is checked before SaveReportFile writes. The report is written inside the
        // command, ahead of the close, so it needs its own check.
        if (Failure e = s.folder.refuseLinksOut({path}))
            return {e, {}};
        const ReportSave saved = SaveReportFile(s.folder.path(), report);
        if (saved.error)
            return {saved.error, {}};
        // Reached only once the report file is saved.
        s.game.showReportedPlanets(s.surface);
        return {std::nullopt, QStringLiteral("Ok. -> ") + saved.path};
    });
}

int Place(const Subcommand& self, const QStringList& args, Streams io) {
    if (AsksForHelp(args)) {
        PrintHelp(io.out);
        return ExitDone;
    }
    PlaceArguments place;
    if (std::optional<QString> e = ParsePlaceArguments(args, place))
        return UsageError(io, *e);
    // The options are parsed already, so only the folder is passed on, which satisfies
    // RunOnFolder's test for one argument. `place` may be captured by reference because the
    // command runs before RunOnFolder returns.
    return RunOnFolder(self, {place.folder}, io, [&place](Session& s) -> Outcome {
        // The layout's OK: one command, appended to the journal like any other.
        const LayoutResult r = s.game.placeLayout(s.surface, place.options);
        if (!r.ok)
            return {FromCp1251(r.message), {}};
        return {std::nullopt, PlaceSummary(r, place.options)};
    });
}

// Serves both the dispatch and SubcommandNames, so a new row reaches both. `check` and `balance`
// answer `--help` themselves; the other rows test for it here or in their functions.
const Subcommand Subcommands[] = {
    {"generate", Generate},
    {"report", Report},
    {"render",
     [](const Subcommand&, const QStringList& a, Streams io) {
         // The comma prints the help, then yields ExitDone as the value.
         return AsksForHelp(a) ? (PrintHelp(io.out), ExitDone) : RenderCommand(a, io);
     }},
    {"replay", Replay},
    {"verify", Verify},
    {"check",
     [](const Subcommand&, const QStringList& args, Streams io) { return RunCheck(args, io); }},
    {"balance",
     [](const Subcommand&, const QStringList& args, Streams io) { return RunBalance(args, io); }},
    {"place", Place},
    {"archive",
     [](const Subcommand&, const QStringList& a, Streams io) {
         return AsksForHelp(a) ? (PrintHelp(io.out), ExitDone) : ArchiveCommand(a, io);
     }},
    {"games",
     [](const Subcommand&, const QStringList& a, Streams io) {
         return AsksForHelp(a) ? (PrintHelp(io.out), ExitDone) : GamesCommand(a, io);
     }},
};

} // namespace

std::vector<std::string> SubcommandNames() {
    std::vector<std::string> names;
    for (const Subcommand& c : Subcommands)
        names.emplace_back(c.name);
    return names;
}

namespace {

void PrintHelp(std::FILE* to) {
    std::fputs(UsageText().c_str(), to);
    std::fputc('\n', to);
}

} // namespace

// `args` starts at the subcommand, without the program's name: for "check D" the row `check` is
// found by exact match and gets just "D".
int RunCommandLine(const QStringList& args, Streams io) {
    if (args.isEmpty())
        return UsageError(io, QStringLiteral("no command given"));
    const QString& first = args.front();
    if (first == QLatin1String("--help") || first == QLatin1String("-h")) {
        PrintHelp(io.out);
        return ExitDone;
    }
    for (const Subcommand& c : Subcommands)
        if (first == QLatin1String(c.name))
            return c.run(c, args.mid(1), io);
    // Reached when no name matched; a leading dash only changes the wording of the error.
    if (first.startsWith(QLatin1Char('-')))
        return UsageError(io, QStringLiteral("unknown option: %1").arg(first));
    return UsageError(io, QStringLiteral("unknown command: %1").arg(first));
}

// Gives the subcommands in other files access to PrintHelp, which is local to this one.
void PrintUsage(std::FILE* to) {
    PrintHelp(to);
}

} // namespace krt::cli
