#include "files/journal_file.h"

#include "files/text_file.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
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

std::optional<QString> JournalFile::open() {
    if (!PathEntryExists(path_))
        return std::nullopt;
    auto fail = [this] {
        state_ = State::Failed;
        return QStringLiteral("Cannot create file %1").arg(path_);
    };
    // Only a regular file of the folder itself: a link could lead the appends anywhere.
    if (QFileInfo(path_).isSymLink())
        return fail();
    const FileRead read = ReadWholeFile(path_);
    if (read.status != FileRead::Status::Loaded)
        return fail();
    const QByteArray name = QFile::encodeName(path_);
    fd_ = ::open(name.constData(), O_WRONLY | O_APPEND | O_CLOEXEC | O_NOFOLLOW);
    if (fd_ < 0)
        return fail();

    const JournalReplayResult played = ReplayJournal(read.bytes, previous_);
    tornLine_ = played.tornLine;
    unreadable_ = played.error;
    if (played.error)
        previous_ = JournalReplay(Sha256Hex); // says nothing of the files: embed them
    const std::size_t whole = WholeLinesLength(read.bytes);
    if (whole < read.bytes.size() && ::ftruncate(fd_, static_cast<off_t>(whole)) != 0)
        return fail();
    state_ = State::On;
    if (whole == 0)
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

std::optional<QString> JournalFile::flush() {
    if (state_ != State::On || waiting_.empty())
        return std::nullopt;
    const char* data = waiting_.data();
    std::size_t left = waiting_.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            state_ = State::Failed;
            waiting_.clear();
            if (!error_)
                error_ = QStringLiteral("Cannot create file %1").arg(path_);
            return error_;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    waiting_.clear();
    return std::nullopt;
}

std::optional<QString> JournalFile::takeError() {
    std::optional<QString> e = std::move(error_);
    error_.reset();
    return e;
}

} // namespace krt
