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

struct Subcommand {
    const char* name;
    const char* arguments;
    const char* summary;
    int (*run)(const Subcommand& self, const QStringList& args, Streams io);
};

int UsageError(Streams io, const QString& text) {
    Fail(io, text);
    Print(io.err, QStringLiteral("Try 'wkrt-cli --help'."));
    return ExitUsage;
}

bool AsksForHelp(const QStringList& args) {
    return args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));
}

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
    if (args.size() != 1)
        return UsageError(io, QStringLiteral("%1 takes one FOLDER").arg(QLatin1String(self.name)));
    if (!Cp1251Available()) {
        Fail(io, QStringLiteral("the Windows-1251 text converter of Qt is not available (Qt was "
                                "built without ICU), so the game's files cannot be read"));
        return ExitFailed;
    }

    Session s{GameFolder(args.front()), {}, {}};
    Failure failure = s.folder.check();
    // A folder with a journal keeps it: the run goes into it as the window's would.
    JournalFile journal(s.folder.path());
    auto warn = [&](const QString& error) {
        Fail(io, QStringLiteral("warning: %1 (%2); the journal is not written")
                     .arg(error, JournalTroubleReason(journal)));
    };
    auto journalTrouble = [&] {
        if (std::optional<QString> e = journal.takeError())
            warn(*e);
    };
    s.game.setCommandHook([&](const CommandRecord& record) {
        if (record.command == Command::Load) {
            if (std::optional<QString> e = journal.open())
                warn(*e);
            journal.takeSettingsFile(s.folder.filePath(JournalSettingsFile));
        }
        if (JournalRecorder* r = journal.recorder())
            r->command(record);
        journalTrouble();
    });
    if (!failure)
        failure = s.folder.load(s.game, s.surface);
    if (!failure)
        failure = s.folder.refuseCloseLinksOut();
    Outcome outcome;
    if (!failure) {
        outcome = command(s);
        failure = outcome.failure;
    }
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
        if (g.refused)
            return {QStringLiteral("too many planets: the counts of a race cluster in %1 times "
                                   "its race clusters give %2 planets, and one Generate makes "
                                   "at most %3; nothing was written")
                        .arg(s.folder.filePath(JournalSettingsFile))
                        .arg(g.planets)
                        .arg(MaxGeneratedPlanets),
                    {}};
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
        if (Failure e = s.folder.refuseLinksOut({path}))
            return {e, {}};
        const ReportSave saved = SaveReportFile(s.folder.path(), report);
        if (saved.error)
            return {saved.error, {}};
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
    return RunOnFolder(self, {place.folder}, io, [&place](Session& s) -> Outcome {
        // The layout's OK: one command, appended to the journal like any other.
        const LayoutResult r = s.game.placeLayout(s.surface, place.options);
        if (!r.ok)
            return {FromCp1251(r.message), {}};
        return {std::nullopt, PlaceSummary(r, place.options)};
    });
}

const Subcommand Subcommands[] = {
    {"generate", "FOLDER",
     "fills every race cluster with its planets (the window's Generate, answered with OK)",
     Generate},
    {"report", "FOLDER",
     "renumbers the planets at random and writes the report file, the game name with \".rep\"\n"
     "      (the window's Report)",
     Report},
    {"render", "FOLDER --png FILE [--scale N] [--marks]",
     "writes the map as the PNG picture the window saves, and no other file (--marks: with\n"
     "      the kind marks, race names and legend; --scale: pixels per light year, 1 to 20)",
     [](const Subcommand&, const QStringList& a, Streams io) {
         return AsksForHelp(a) ? (PrintHelp(io.out), ExitDone) : RenderCommand(a, io);
     }},
    {"replay", "JOURNAL --out DIR",
     "plays a journal (wKRT.journal) and writes the lists and every report it gives into DIR,\n"
     "      printing the SHA-256 of each file",
     Replay},
    {"verify", "FOLDER [--allow-absent]",
     "plays FOLDER's journal and says whether the files there are what it gives, naming the\n"
     "      journal line where they part, and checks the files against the manifest SHA256SUMS\n"
     "      of an unpacked archive (exit status 1 when they part or differ, or when a file the\n"
     "      journal wrote is absent; --allow-absent passes absent files by)",
     Verify},
    {"check", "FOLDER",
     "prints the map check's findings, one a line; exit status 1 when one is an error\n"
     "      (the window's check page; writes nothing)",
     [](const Subcommand&, const QStringList& args, Streams io) { return RunCheck(args, io); }},
    {"balance", "FOLDER [--csv FILE] [--torus | --flat]",
     "prints the fairness table of the races; --csv also writes it to FILE as UTF-8 CSV\n"
     "      (writes nothing else); distances are straight lines within the map (--flat, the\n"
     "      default) or go the shorter way round the map's edges (--torus)",
     [](const Subcommand&, const QStringList& args, Streams io) { return RunBalance(args, io); }},
    {"place",
     "FOLDER --races N [--empty M] [--shape spread|lattice|ring] [--seed S] [--flat] "
     "[--no-margin]",
     "lays out N race clusters and M empty clusters evenly, appends them to the cluster list\n"
     "      and prints the nearest-rival figures with their ratio (the race layout, then a\n"
     "      close); distances go round the map's edges unless --flat, and centres keep a radius\n"
     "      inside the edge unless --no-margin; exit status 1 when they do not fit",
     Place},
    {"archive", "FOLDER --out FILE.zip",
     "writes the game's files (both lists, the settings, every report, the journal) and their\n"
     "      SHA-256 manifest SHA256SUMS into one zip file, replaced atomically (writes nothing\n"
     "      else; verify accepts the folder unpacked from it)",
     [](const Subcommand&, const QStringList& a, Streams io) {
         return AsksForHelp(a) ? (PrintHelp(io.out), ExitDone) : ArchiveCommand(a, io);
     }},
    {"games", "",
     "lists the known game folders, the latest changed first: the program folder's game, the\n"
     "      folders in the games folder and the recent ones, with name, size, races, planets",
     [](const Subcommand&, const QStringList& a, Streams io) {
         return AsksForHelp(a) ? (PrintHelp(io.out), ExitDone) : GamesCommand(a, io);
     }},
};

} // namespace

std::string UsageText() {
    // Plain C++ over the table, no Qt: --help prints it before the tool starts anything. The
    // text is ASCII, the same bytes in any terminal encoding.
    std::string text;
    // The synopsis: every command with its arguments, one form a line, as the table has them.
    for (const Subcommand& c : Subcommands) {
        std::string form = text.empty() ? "Usage:" : "      ";
        form += " wkrt-cli ";
        form += c.name;
        form += ' ';
        form += c.arguments;
        while (form.back() == ' ') // a command without arguments
            form.pop_back();
        text += form + '\n';
    }
    text +=
        "       wkrt-cli --help\n"
        "\n"
        "Runs one command of wKRT over a game folder, the folder that holds the game's "
        "\"!CL.txt\",\n"
        "\"!PL.txt\" and \"wKRT.ini\". The files are read as the program reads them when it "
        "starts\n"
        "and written as it writes them when it closes after the command; each file is replaced\n"
        "whole, and nothing is written outside the folder. check and balance only read them.\n"
        "\n"
        "Commands:\n";
    for (const Subcommand& c : Subcommands) {
        text += "  ";
        text += c.name;
        text += ' ';
        text += c.arguments;
        text += "\n      ";
        text += c.summary;
        text += '\n';
    }
    text += "\n"
            "Exit status: 0 done, 1 failed (the message names the file or, for place, says why\n"
            "the clusters do not fit) or, for check, an error found on the map, 2 a wrong\n"
            "command line.";
    return text;
}

namespace {

void PrintHelp(std::FILE* to) {
    std::fputs(UsageText().c_str(), to);
    std::fputc('\n', to);
}

} // namespace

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
    if (first.startsWith(QLatin1Char('-')))
        return UsageError(io, QStringLiteral("unknown option: %1").arg(first));
    return UsageError(io, QStringLiteral("unknown command: %1").arg(first));
}

void PrintUsage(std::FILE* to) {
    PrintHelp(to);
}

} // namespace krt::cli
