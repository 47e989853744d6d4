/*
 * Packs a game folder into a zip and turns its checksum manifest into text and back. ArchiveGame
 * holds the files and their sums in memory, lets libzip build the archive in a memory buffer, and
 * only then hands the finished bytes to WriteWholeFile, so a failure before that step leaves
 * zipPath untouched. ManifestText and ParseManifest follow one escaping rule for names and must
 * change together.
 */
#include "games/game_archive.h"

#include "files/journal_file.h"
#include "files/text_file.h"
#include "games/game_folders.h"

#include <QFileInfo>
#include <ctime>
#include <zip.h>

namespace krt {

namespace {

// LF and CR would break the one-line form of an entry, and the backslash is the escape sign
// itself.
bool NeedsEscape(const std::string& name) {
    return name.find_first_of("\\\r\n") != std::string::npos;
}

// Takes both letter cases; ParseManifest lowers them afterwards, so sums can be compared as plain
// strings.
bool IsHex64(std::string_view text) {
    if (text.size() != 64)
        return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')))
            return false;
    return true;
}

/// The bytes the archive's buffer source holds once the archive is closed.
std::optional<std::string> SourceBytes(zip_source_t* source) {
    // Works after zip_close only because ArchiveGame holds its own reference to the source.
    if (zip_source_open(source) != 0)
        return std::nullopt;
    std::string bytes;
    char block[65536];
    for (;;) {
        const zip_int64_t n = zip_source_read(source, block, sizeof block);
        if (n < 0) {
            zip_source_close(source);
            return std::nullopt;
        }
        if (n == 0)
            break;
        bytes.append(block, static_cast<std::size_t>(n));
    }
    zip_source_close(source);
    return bytes;
}

} // namespace

std::string ManifestText(const std::vector<ManifestEntry>& entries) {
    std::string text;
    for (const ManifestEntry& e : entries) {
        std::string name;
        if (NeedsEscape(e.name)) {
            // The mark stands before the sum, not before the name: the name a\b gives a backslash,
            // the sum, two spaces and a\\b.
            text += '\\';
            for (char c : e.name) {
                if (c == '\\')
                    name += "\\\\";
                else if (c == '\n')
                    name += "\\n";
                else if (c == '\r')
                    name += "\\r";
                else
                    name += c;
            }
        } else {
            name = e.name;
        }
        text += e.sha256 + "  " + name + "\n";
    }
    return text;
}

std::optional<std::vector<ManifestEntry>> ParseManifest(const std::string& text) {
    std::vector<ManifestEntry> entries;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        // A last line without LF is taken too; `at` then becomes size + 1, which ends the loop.
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + at, end - at);
        at = end + 1;
        if (line.empty())
            continue;
        const bool escaped = line.front() == '\\';
        if (escaped)
            line.remove_prefix(1);
        // 64 digits, a space, a second space or `*` (sha256sum's binary mark) and at least one
        // character of name make 67. The length is tested first, so that line[64] and line[65]
        // exist.
        if (line.size() < 67 || !IsHex64(line.substr(0, 64)) || line[64] != ' ' ||
            (line[65] != ' ' && line[65] != '*'))
            return std::nullopt;
        ManifestEntry e;
        for (char c : line.substr(0, 64))
            e.sha256 += static_cast<char>(c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c);
        const std::string_view name = line.substr(66);
        // Without the mark at the line's start, a backslash in the name is an ordinary character.
        if (!escaped) {
            e.name = std::string(name);
        } else {
            for (std::size_t i = 0; i < name.size(); ++i) {
                if (name[i] != '\\') {
                    e.name += name[i];
                    continue;
                }
                // A backslash at the very end escapes nothing; like an unknown escape, it makes
                // the whole manifest invalid.
                if (++i == name.size())
                    return std::nullopt;
                if (name[i] == '\\')
                    e.name += '\\';
                else if (name[i] == 'n')
                    e.name += '\n';
                else if (name[i] == 'r')
                    e.name += '\r';
                else
                    return std::nullopt;
            }
        }
        // Names are bare, so an entry cannot point into another folder.
        if (e.name.empty() || e.name.find('/') != std::string::npos)
            return std::nullopt;
        entries.push_back(std::move(e));
    }
    return entries;
}

ArchiveResult ArchiveGame(const QString& given, const QString& zipPath) {
    ArchiveResult result;
    const QString folder = FolderPath(given);
    // The canonical path follows links and has no trailing slash, so fileName gives the real
    // folder's name: a link `last` to /g/duel gives `duel`. The root folder and a path that does
    // not resolve give an empty name.
    QString top = QFileInfo(QFileInfo(folder).canonicalFilePath()).fileName();
    if (top.isEmpty())
        top = QStringLiteral("game");

    // Every file is read first: the archive holds them as they were at one moment.
    struct Member {
        QString name;
        std::string bytes;
        time_t mtime;
    };
    std::vector<Member> members;
    std::vector<ManifestEntry> manifest;
    for (const QString& name : GameFileNames(folder)) {
        FileRead read = ReadWholeFile(folder + name);
        // A file may vanish between the listing and the reading; it then gets neither a manifest
        // line nor an archive entry.
        if (read.status == FileRead::Status::Missing)
            continue;
        if (read.status == FileRead::Status::Failed) {
            result.error = read.error;
            return result;
        }
        manifest.push_back({QFile::encodeName(name).toStdString(), Sha256Hex(read.bytes)});
        members.push_back({name, std::move(read.bytes),
                           QFileInfo(folder + name).lastModified().toSecsSinceEpoch()});
    }
    if (members.empty()) {
        result.error = QStringLiteral("no game files in %1").arg(folder);
        return result;
    }
    // Appended after the manifest's text is made, so the manifest does not list itself. From here
    // on `members` must stay unchanged until zip_close, because libzip reads the bytes straight
    // from it.
    members.push_back({ManifestFileName, ManifestText(manifest), std::time(nullptr)});

    const QString cannotCreate = QStringLiteral("Cannot create file %1").arg(zipPath);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    // On success the archive takes over this reference to the buffer; on failure it stays with the
    // caller, who frees it below.
    zip_t* archive = buffer ? zip_open_from_source(buffer, ZIP_TRUNCATE, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        if (buffer)
            zip_source_free(buffer);
        result.error = cannotCreate;
        return result;
    }
    // The buffer outlives the archive's close, which leaves the zip file's bytes in it.
    zip_source_keep(buffer);
    bool added = true;
    for (const Member& m : members) {
        const QString entry = top + QLatin1Char('/') + m.name;
        // The last argument 0 leaves the bytes with `members`: libzip neither copies nor frees
        // them.
        zip_source_t* data = zip_source_buffer(archive, m.bytes.data(), m.bytes.size(), 0);
        const zip_int64_t index =
            data ? zip_file_add(archive, entry.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8) : -1;
        // zip_file_add takes over `data` only when it succeeds, so a failed call leaves it to be
        // freed here.
        if (index < 0) {
            if (data)
                zip_source_free(data);
            added = false;
            break;
        }
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 9);
        zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), m.mtime, 0);
        result.entries << entry;
    }
    if (!added) {
        // Two references end here: the archive's own with zip_discard, the one from
        // zip_source_keep with zip_source_free.
        zip_discard(archive);
        zip_source_free(buffer);
        result.entries.clear();
        result.error = cannotCreate;
        return result;
    }
    // The members are compressed and written only now. A close that fails leaves the archive open,
    // so it must still be discarded.
    const bool closed = zip_close(archive) == 0;
    if (!closed)
        zip_discard(archive);
    const std::optional<std::string> bytes = closed ? SourceBytes(buffer) : std::nullopt;
    zip_source_free(buffer);
    if (!bytes) {
        result.entries.clear();
        result.error = cannotCreate;
        return result;
    }
    if (std::optional<QString> e =
            WriteWholeFile(zipPath, *bytes, "Cannot create file", LinkRule::Refuse)) {
        result.entries.clear();
        result.error = e;
    }
    return result;
}

} // namespace krt
