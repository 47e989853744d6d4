#pragma once

// Whole-file reads and atomic whole-file writes. The core turns lines into bytes and back;
// this layer alone touches the disk. Paths are QStrings in the file system's encoding, so a
// folder or a game name outside Windows-1251 still names the right file.

#include "text/line_list.h"

#include <QString>
#include <optional>
#include <string>

namespace krt {

struct FileRead {
    enum class Status { Loaded, Missing, Failed };
    Status status = Status::Missing;
    std::string bytes;
    /// "Cannot open file <path>" when the file exists but cannot be read.
    QString error;
};

/// Reads a whole file. A missing file is no error; one that exists but cannot be read is.
FileRead ReadWholeFile(const QString& path);

/// Replaces the file with `bytes` atomically (written beside it, then renamed over it), so an
/// interrupted save leaves the old file or the new one. Returns the error text
/// "<what> <path>" on failure; `what` defaults to "Cannot create file".
std::optional<QString> WriteWholeFile(const QString& path, const std::string& bytes,
                                      const char* what = "Cannot create file");

struct ListRead {
    FileRead::Status status = FileRead::Status::Missing;
    LineList lines;
    QString error;
};

/// Loads a list file (lines end at CR, LF or CR LF).
ListRead LoadLineFile(const QString& path);
/// Saves a list file (CR LF after every line), atomically.
std::optional<QString> SaveLineFile(const QString& path, const LineList& lines);

} // namespace krt
