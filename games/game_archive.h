#pragma once

// The archive of a game: its files (both lists, the settings, every report, the journal when
// there is one) and a manifest of their SHA-256 sums in one zip file, written through libzip and
// put on the disk atomically. Unpacked, the archive is a game folder again: the program runs in
// it, `sha256sum -c SHA256SUMS` checks it, and so does `wkrt-cli verify`.

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace krt {

/// The manifest's file name, in the archive's folder beside the game's files.
inline const QString ManifestFileName = QStringLiteral("SHA256SUMS");

struct ManifestEntry {
    /// The file's bare name, as the file system's bytes.
    std::string name;
    /// Its SHA-256 in lower-case hex.
    std::string sha256;

    friend bool operator==(const ManifestEntry&, const ManifestEntry&) = default;
};

/// The manifest's text in the form sha256sum writes and checks: "<hex>  <name>" and LF per
/// file; a name holding a backslash, CR or LF is written escaped behind a leading backslash.
std::string ManifestText(const std::vector<ManifestEntry>& entries);

/// The entries of a manifest's text; nothing when a line is not of that form.
std::optional<std::vector<ManifestEntry>> ParseManifest(const std::string& text);

struct ArchiveResult {
    /// The archive's entries in their order, the manifest last: "<folder name>/<file name>".
    QStringList entries;
    /// "Cannot open file <path>" for a game file that cannot be read, "Cannot create file
    /// <path>" for an archive that cannot be written, "no game files in <folder>" when the
    /// folder holds none.
    std::optional<QString> error;
};

/// Writes the game files of `folder` and their manifest into the zip file `zipPath`, all under
/// one folder named as the game's folder. The file is replaced whole and atomically, never
/// through a symbolic link; on failure the old file stays as it was.
ArchiveResult ArchiveGame(const QString& folder, const QString& zipPath);

} // namespace krt
