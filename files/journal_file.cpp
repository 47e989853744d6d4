#include "files/journal_file.h"

#include "files/text_file.h"

#include <QCryptographicHash>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace krt {

const QString JournalFile::FileName = QStringLiteral("wKRT.journal");

std::string Sha256Hex(std::string_view bytes) {
    const QByteArray hash =
        QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                 QCryptographicHash::Sha256);
    return hash.toHex().toStdString();
}

QString JournalTroubleReason(const JournalFile& journal) {
    switch (journal.trouble()) {
    case JournalFile::Trouble::None:
        break;
    case JournalFile::Trouble::NotAFile:
        return QStringLiteral("it is not a regular file of the folder");
    case JournalFile::Trouble::Unreadable:
        return QStringLiteral("it cannot be read");
    case JournalFile::Trouble::NotWritable:
        return QStringLiteral("it cannot be opened for appending");
    case JournalFile::Trouble::TornLastLine:
        return QStringLiteral("its last line %1 has no line end, so it is left as it is (end or "
                              "remove that line to go on)")
            .arg(journal.troubleLine());
    case JournalFile::Trouble::AppendFailed:
        return QStringLiteral("an append to it failed");
    }
    return {};
}

JournalFile::JournalFile(const QString& folder)
    : path_(folder + FileName), previous_(Sha256Hex),
      recorder_(std::make_unique<JournalRecorder>(
          Sha256Hex, &previous_,
          [this](std::string_view line, bool urgent) { append(line, urgent); })) {}

JournalFile::~JournalFile() {
    flush();
    if (fd_ >= 0)
        ::close(fd_);
}

QString JournalFile::fail(Trouble trouble) {
    state_ = State::Failed;
    trouble_ = trouble;
    waiting_.clear();
    return QStringLiteral("Cannot create file %1").arg(path_);
}

std::optional<QString> JournalFile::open() {
    if (!PathEntryExists(path_))
        return std::nullopt;
    // Only a regular file of the folder itself: a link could lead the appends anywhere.
    if (IsSymbolicLink(path_) || LookAtPath(path_) != PathUse::File)
        return fail(Trouble::NotAFile);
    const FileRead read = ReadWholeFile(path_);
    if (read.status != FileRead::Status::Loaded)
        return fail(Trouble::Unreadable);
    const JournalReplayResult played = ReplayJournal(read.bytes, previous_);
    // An append would glue the first new line to a last line without its line end. Cutting
    // that line off would change what the journal says, so the journal is left as it is.
    if (played.tornLine) {
        troubleLine_ = *played.tornLine;
        return fail(Trouble::TornLastLine);
    }
    const QByteArray name = QFile::encodeName(path_);
    fd_ = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0)
        return fail(Trouble::NotWritable);
    unreadable_ = played.error;
    if (played.error)
        previous_ = JournalReplay(Sha256Hex); // says nothing of the files: embed them
    state_ = State::On;
    if (read.bytes.empty())
        waiting_ = std::string(JournalHeader) + "\r\n";
    return std::nullopt;
}

void JournalFile::takeSettingsFile(const QString& iniPath) {
    const FileRead ini = ReadWholeFile(iniPath);
    switch (ini.status) {
    case FileRead::Status::Missing:
        recorder_->setSettingsDigest("-");
        break;
    case FileRead::Status::Failed:
        recorder_->setSettingsDigest("?");
        break;
    case FileRead::Status::Loaded:
        recorder_->setSettingsDigest(Sha256Hex(ini.bytes));
        break;
    }
}

void JournalFile::append(std::string_view line, bool urgent) {
    if (state_ != State::On)
        return;
    waiting_ += line;
    if (urgent)
        flush();
}

std::optional<QString> JournalFile::write(bool sync) {
    if (state_ != State::On)
        return std::nullopt;
    auto failed = [this] {
        fail(Trouble::AppendFailed);
        if (!error_)
            error_ = QStringLiteral("Cannot create file %1").arg(path_);
        return error_;
    };
    if (!waiting_.empty()) {
        const off_t before = ::lseek(fd_, 0, SEEK_END);
        if (!WriteAllTo(fd_, waiting_)) {
            // What went in of these lines is taken back, so the journal ends with a whole line
            // and the next run can append to it.
            if (before >= 0)
                (void)!::ftruncate(fd_, before); // best effort: the journal fails in any case
            return failed();
        }
        waiting_.clear();
        unsynced_ = true;
    }
    if (sync && unsynced_) {
        if (!SyncToDisk(fd_))
            return failed();
        unsynced_ = false;
    }
    return std::nullopt;
}

std::optional<QString> JournalFile::flush() {
    return write(true);
}

std::optional<QString> JournalFile::flushLater() {
    return write(false);
}

std::optional<QString> JournalFile::takeError() {
    std::optional<QString> e = std::move(error_);
    error_.reset();
    return e;
}

} // namespace krt
