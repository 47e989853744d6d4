#pragma once

// The game's journal on the disk, "wKRT.journal" beside the other files, for the window and the
// command-line tool alike. It is kept in a folder that has one: an empty file of that name
// starts it, and from then on every run appends to it. Opening it plays it back (so the first
// line of the new run can tell the loaded files from what the journal gives); its lines may end
// in CR LF, LF or CR. A journal is only ever appended to, never cut or rewritten: one whose
// last line has no line end (torn, or its end removed by hand) cannot take an append as it
// stands and is left alone; a line that cannot be read is reported and the journal goes on
// behind it. Lines wait in memory until a line comes that files are written after (a run's
// start, Report, a save, the close), then all go to the file in one append that is synced to
// the disk, so a line is always whole in the file and always there before those files are.

#include "game/journal.h"

#include <QString>
#include <memory>
#include <optional>

namespace krt {

/// SHA-256 of some bytes as 64 lowercase hex digits (Qt's QCryptographicHash).
std::string Sha256Hex(std::string_view bytes);

class JournalFile;
/// Why `journal` is not written, for the command-line tool: "its last line 3 has no line end",
/// ...; empty when it is not Failed.
QString JournalTroubleReason(const JournalFile& journal);

class JournalFile {
  public:
    /// "wKRT.journal".
    static const QString FileName;

    enum class State {
        /// The folder has no journal: nothing is written.
        Off,
        /// Lines are appended.
        On,
        /// The journal could not be read or appended to: nothing more is written this run.
        Failed,
    };

    /// `folder` ends in "/". Nothing is read until open().
    explicit JournalFile(const QString& folder);
    ~JournalFile();
    JournalFile(const JournalFile&) = delete;
    JournalFile& operator=(const JournalFile&) = delete;

    const QString& path() const { return path_; }

    /// Reads and plays the journal when the folder has one, cuts off a torn last line and
    /// readies the appends. Returns "Cannot create file <path>" when there is a journal that
    /// cannot be read or appended to (the journal is then Failed).
    std::optional<QString> open();

    /// Why a journal is Failed.
    enum class Trouble {
        None,
        /// A folder, a link or anything else but a regular file stands at its name.
        NotAFile,
        /// It cannot be read.
        Unreadable,
        /// It cannot be opened for appending.
        NotWritable,
        /// Its last line has no line end (troubleLine), so an append would run into it.
        TornLastLine,
        /// An append failed (a full disk); what it had written of its lines was taken back.
        AppendFailed,
    };

    State state() const { return state_; }
    Trouble trouble() const { return trouble_; }
    /// TornLastLine: the number of that line.
    int troubleLine() const { return troubleLine_; }
    /// What the last open found: a line that could not be read.
    const std::optional<JournalParting>& unreadable() const { return unreadable_; }

    /// The recorder whose lines go to this journal while it is On; null otherwise, so that a
    /// run without a journal makes no lines (a run line hashes and may embed both lists).
    JournalRecorder* recorder() { return state_ == State::On ? recorder_.get() : nullptr; }

    /// Hands the settings file's SHA-256 to the recorder for the run's line.
    void takeSettingsFile(const QString& iniPath);

    /// Writes the waiting lines and syncs the journal to the disk, as before files that it
    /// explains are replaced. Returns "Cannot create file <path>" when the append failed (the
    /// journal is then Failed).
    std::optional<QString> flush();
    /// Writes the waiting lines without waiting for the disk (the window's timer): they are
    /// synced with the next flush().
    std::optional<QString> flushLater();
    /// The first append failure not yet taken by the caller (flushes run inside the recorder's
    /// sink, which cannot return it).
    std::optional<QString> takeError();

  private:
    void append(std::string_view line, bool urgent);
    std::optional<QString> write(bool sync);
    QString fail(Trouble trouble);

    QString path_;
    State state_ = State::Off;
    Trouble trouble_ = Trouble::None;
    int troubleLine_ = 0;
    int fd_ = -1;
    std::string waiting_;
    /// Lines written since the last sync to the disk.
    bool unsynced_ = false;
    std::optional<JournalParting> unreadable_;
    std::optional<QString> error_;
    JournalReplay previous_;
    std::unique_ptr<JournalRecorder> recorder_;
};

} // namespace krt
