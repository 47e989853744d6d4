// wkrt-cli verify FOLDER: whether the files of a game folder are what its journal gives, and,
// in a folder unpacked from an archive, what its manifest says they were.

#include "cli/journal_commands.h"
#include "files/cp1251.h"
#include "files/journal_file.h"
#include "files/text_file.h"
#include "games/game_archive.h"

#include <QFile>
#include <QFileInfo>

namespace krt::cli {

namespace {

/// Line `number` of the journal, shortened for a message.
QString EntryText(const QString& journal, int number) {
    // The line found is a view into the bytes of this read, so the read has to live until the text
    // is converted. A number without a line gives an empty string.
    const FileRead read = ReadWholeFile(journal);
    const std::optional<std::string_view> line = JournalLine(read.bytes, number);
    if (!line)
        return {};
    // Windows-1251 has one byte for each character, so a cut after 72 bytes never splits one. A
    // line of 72 bytes is shown whole; one of 80 becomes its first 72 characters and "...".
    QString shown = FromCp1251(line->substr(0, 72));
    if (line->size() > 72)
        shown += QStringLiteral("...");
    return shown;
}

// What the manifest said. Without a manifest `present` stays false and the counts stay 0.
// `failure` is about the manifest itself; a listed file that cannot be read counts in `differing`
// instead.
struct ManifestCheck {
    bool present = false;
    int checked = 0;
    int differing = 0;
    std::optional<QString> failure;
};

/// Checks every file the folder's manifest names against its SHA-256, one line each.
ManifestCheck CheckManifest(const QString& folder, Streams io) {
    ManifestCheck check;
    const QString path = folder + ManifestFileName;
    const FileRead read = ReadWholeFile(path);
    if (read.status == FileRead::Status::Missing)
        return check;
    check.present = true;
    if (read.status == FileRead::Status::Failed) {
        check.failure = read.error;
        return check;
    }
    const std::optional<std::vector<ManifestEntry>> entries = ParseManifest(read.bytes);
    if (!entries) {
        check.failure =
            QStringLiteral("%1: not a list of SHA-256 sums as sha256sum writes it").arg(path);
        return check;
    }
    for (const ManifestEntry& e : *entries) {
        // The manifest holds the name as raw bytes, which are decoded the way Qt decodes file
        // names.
        const QString name = QFile::decodeName(QByteArray::fromStdString(e.name));
        const FileRead file = ReadWholeFile(folder + name);
        // Counted before the comparison, so `checked` includes the differing files: with 5 names
        // and 2 mismatches the summary says 2 of 5 differ.
        ++check.checked;
        if (file.status == FileRead::Status::Loaded && Sha256Hex(file.bytes) == e.sha256) {
            PrintLine(io.out, QStringLiteral("ok       %1 (%2)").arg(name, ManifestFileName));
            continue;
        }
        // Absent and unreadable files count as differing too; the branches below only choose the
        // message.
        ++check.differing;
        if (file.status == FileRead::Status::Missing)
            PrintLine(io.out, QStringLiteral("absent   %1 (%2)").arg(name, ManifestFileName));
        else if (file.status == FileRead::Status::Failed)
            PrintLine(io.out, QStringLiteral("differs  %1").arg(file.error));
        else
            PrintLine(io.out, QStringLiteral("differs  %1 is not what %2 says it was")
                                  .arg(name, ManifestFileName));
    }
    return check;
}

} // namespace

// Checks the manifest first and then the journal, going on after a mismatch so that one run names
// every file that differs. Wrong arguments end in a usage error, while trouble with the folder,
// the manifest or the journal ends the command as failed.
int VerifyCommand(const QStringList& args, Streams io) {
    QStringList folders;
    bool allowAbsent = false;
    for (const QString& a : args) {
        // Anything else that starts with "-" is taken for an option, so a folder with such a name
        // has to be given as "./-name".
        if (a == QLatin1String("--allow-absent"))
            allowAbsent = true;
        else if (a.startsWith(QLatin1Char('-')))
            return PrintUsageError(io, QStringLiteral("unknown option: %1").arg(a));
        else
            folders << a;
    }
    if (folders.size() != 1)
        return PrintUsageError(io, QStringLiteral("verify takes one FOLDER"));
    if (!Cp1251Available())
        return FailWith(io,
                        QStringLiteral("the Windows-1251 text converter of Qt is not available"));
    const QString given = folders.front();
    if (given.isEmpty() || !QFileInfo(given).isDir()) {
        PrintFailure(io, QStringLiteral("not a folder: %1").arg(given));
        return ExitFailed;
    }
    // File names are appended to the folder directly, so it has to end in "/": "game" becomes
    // "game/", which gives "game/!CL.txt".
    const QString folder = given.endsWith(QLatin1Char('/')) ? given : given + QLatin1Char('/');
    const QString journal = folder + JournalFile::FileName;

    // An unpacked archive carries its manifest; a game without a journal is checked by it alone.
    const ManifestCheck manifest = CheckManifest(folder, io);
    if (manifest.failure)
        return FailWith(io, *manifest.failure);
    // A lambda because the summary has two places: before the early return for a folder without a
    // journal, and after the file lines when there is one.
    auto manifestSummary = [&] {
        if (manifest.differing == 0)
            PrintLine(io.out, QStringLiteral("The files match %1 (%2 checked).")
                                  .arg(ManifestFileName)
                                  .arg(manifest.checked));
        else
            PrintLine(io.out, QStringLiteral("The files do not match %1: %2 of %3 differ.")
                                  .arg(ManifestFileName)
                                  .arg(manifest.differing)
                                  .arg(manifest.checked));
    };
    // The test is whether an entry stands at the journal's name, not whether it can be read. A
    // journal that is there but broken therefore goes on to PlayJournalFile and is not passed over
    // in favour of the manifest.
    if (manifest.present && !PathEntryExists(journal)) {
        manifestSummary();
        return manifest.differing == 0 ? ExitDone : ExitFailed;
    }

    const PlayedJournal played = PlayJournalFile(journal, io);
    if (played.failure)
        return FailWith(io, *played.failure);
    // The list of files below points into this replay, so `played` has to outlive the loop over
    // it.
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
    // Partings that the replay met inside the journal count just like files that differ on the
    // disk.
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
        // There are no known contents to compare with, so the file counts neither as a match nor
        // as a parting and leaves the exit status alone.
        if (c.file->state == ReplayedFile::State::Unknown) {
            PrintLine(io.out, QStringLiteral("unknown  %1: the journal's last run could not read "
                                             "it (line %2)")
                                  .arg(c.name)
                                  .arg(c.file->line));
            continue;
        }
        // Absent on both sides is agreement, but it prints no line and is not added to the matched
        // count.
        if (disk.status == FileRead::Status::Missing &&
            c.file->state == ReplayedFile::State::Missing)
            continue;
        if (disk.status == FileRead::Status::Missing) {
            // A file the journal wrote and the folder lacks proves nothing: it fails the check
            // unless the caller said that absent files are to be passed by.
            PrintLine(io.out,
                      QStringLiteral("absent   %1 (line %2)").arg(c.name).arg(c.file->line));
            // With --allow-absent the "absent" line is still printed, but the file no longer makes
            // the journal part.
            if (!allowAbsent)
                part(c.file->line, QStringLiteral("%1 is absent").arg(c.name));
            continue;
        }
        // An empty `why` means a match. A failed read is tested first, because its bytes say
        // nothing about the file and must not reach the comparison.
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

    if (manifest.present)
        manifestSummary();
    if (parting == 0) {
        PrintLine(io.out, QStringLiteral("The files match the journal (%1 checked).").arg(matched));
        // Matching the journal is not enough: one file that differs from the manifest still makes
        // the command fail.
        return manifest.differing == 0 ? ExitDone : ExitFailed;
    }
    // The journal is read a second time here to quote the line where the earliest parting lies.
    PrintLine(io.out, QStringLiteral("The files do not match the journal. They part at line %1: "
                                     "%2")
                          .arg(parting)
                          .arg(EntryText(journal, parting)));
    return ExitFailed;
}

} // namespace krt::cli
