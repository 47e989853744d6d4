// wkrt-cli verify FOLDER: whether the files of a game folder are what its journal gives.

#include "cli/journal_commands.h"
#include "files/cp1251.h"
#include "files/journal_file.h"
#include "files/text_file.h"

#include <QFileInfo>

namespace krt::cli {

namespace {

/// Line `number` of the journal, shortened for a message.
QString EntryText(const QString& journal, int number) {
    const FileRead read = ReadWholeFile(journal);
    std::string_view text = read.bytes;
    for (int i = 1; i < number; ++i) {
        const std::size_t end = text.find("\r\n");
        if (end == std::string_view::npos)
            return {};
        text.remove_prefix(end + 2);
    }
    std::string_view line = text.substr(0, text.find("\r\n"));
    QString shown = FromCp1251(line.substr(0, 72));
    if (line.size() > 72)
        shown += QStringLiteral("...");
    return shown;
}

} // namespace

int VerifyCommand(const QStringList& args, Streams io) {
    for (const QString& a : args)
        if (a.startsWith(QLatin1Char('-')))
            return PrintUsageError(io, QStringLiteral("unknown option: %1").arg(a));
    if (args.size() != 1)
        return PrintUsageError(io, QStringLiteral("verify takes one FOLDER"));
    if (!Cp1251Available())
        return FailWith(io,
                        QStringLiteral("the Windows-1251 text converter of Qt is not available"));
    const QString given = args.front();
    if (given.isEmpty() || !QFileInfo(given).isDir()) {
        PrintFailure(io, QStringLiteral("not a folder: %1").arg(given));
        return ExitFailed;
    }
    const QString folder = given.endsWith(QLatin1Char('/')) ? given : given + QLatin1Char('/');
    const QString journal = folder + JournalFile::FileName;

    const PlayedJournal played = PlayJournalFile(journal, io);
    if (played.failure)
        return FailWith(io, *played.failure);
    const JournalReplay& replay = *played.replay;

    // Where the files and the journal part: the earliest line found.
    int parting = 0;
    QString partingWhy;
    auto part = [&](int line, const QString& why) {
        if (parting == 0 || line < parting) {
            parting = line;
            partingWhy = why;
        }
    };
    for (const JournalParting& p : replay.partings()) {
        PrintLine(io.out,
                  QStringLiteral("differs  line %1: %2").arg(p.line).arg(FromCp1251(p.text)));
        part(p.line, FromCp1251(p.text));
    }

    struct Checked {
        QString name;
        const ReplayedFile* file;
    };
    std::vector<Checked> checked{{QStringLiteral("!CL.txt"), &replay.clusterFile()},
                                 {QStringLiteral("!PL.txt"), &replay.planetFile()}};
    for (const auto& [name, file] : replay.reports())
        checked.push_back({ReportName(name), &file});
    int matched = 0;
    for (const Checked& c : checked) {
        const FileRead disk = ReadWholeFile(folder + c.name);
        if (c.file->state == ReplayedFile::State::Unknown) {
            PrintLine(io.out, QStringLiteral("unknown  %1: the journal's last run could not read "
                                             "it (line %2)")
                                  .arg(c.name)
                                  .arg(c.file->line));
            continue;
        }
        if (disk.status == FileRead::Status::Missing &&
            c.file->state == ReplayedFile::State::Missing)
            continue;
        if (disk.status == FileRead::Status::Missing) {
            PrintLine(io.out, QStringLiteral("absent   %1").arg(c.name));
            continue;
        }
        QString why;
        if (disk.status == FileRead::Status::Failed)
            why = disk.error;
        else if (c.file->state == ReplayedFile::State::Missing)
            why = QStringLiteral("%1 is there, the journal has none (line %2)")
                      .arg(c.name)
                      .arg(c.file->line);
        else if (disk.bytes != c.file->bytes)
            why = QStringLiteral("%1 is not what line %2 wrote").arg(c.name).arg(c.file->line);
        if (why.isEmpty()) {
            ++matched;
            PrintLine(io.out,
                      QStringLiteral("ok       %1 (line %2)").arg(c.name).arg(c.file->line));
            continue;
        }
        PrintLine(io.out, QStringLiteral("differs  %1").arg(why));
        part(c.file->line, why);
    }

    if (parting == 0) {
        PrintLine(io.out, QStringLiteral("The files match the journal (%1 checked).").arg(matched));
        return ExitDone;
    }
    PrintLine(io.out, QStringLiteral("The files do not match the journal. They part at line %1: "
                                     "%2")
                          .arg(parting)
                          .arg(EntryText(journal, parting)));
    return ExitFailed;
}

} // namespace krt::cli
