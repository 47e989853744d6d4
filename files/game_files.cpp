/*
 * Turns the outcome of a whole-file read into the state that the model's load takes.
 */
#include "files/game_files.h"

#include "files/text_file.h"

namespace krt {

ListFileRead ReadListFile(const QString& path) {
    FileRead r = ReadWholeFile(path);
    ListFileRead read;
    read.error = r.error;
    switch (r.status) {
    case FileRead::Status::Loaded:
        // The bytes are moved, not copied, so `r.bytes` must not be used after this.
        read.file = {ListFile::State::Read, std::move(r.bytes)};
        break;
    case FileRead::Status::Missing:
        read.file.state = ListFile::State::Missing;
        break;
    case FileRead::Status::Failed:
        read.file.state = ListFile::State::Unreadable;
        break;
    }
    return read;
}

} // namespace krt
