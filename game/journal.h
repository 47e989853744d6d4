#pragma once

// The journal of a game: one text line per event of its runs (the start of a run with the
// files it loaded, every command with the values it read, undo, redo, save, close), enough to
// play the whole game again and get the same lists and reports byte for byte. The lines are
// Windows-1251 text ending in CR LF, like the game's other files.
//
// A line is a keyword and fields separated by single blanks. Positional fields come first
// (the pixel of a click, the selected line, a layout's count of lines and the lines it
// appended, each escaped as one field), then the parameters that changed since the line
// before, as key=value (a run's line: those that differ from a fresh game's). Values are
// escaped so that a field holds no blank and a line no line end: "\\" "\s" "\r" "\n" and
// "\xHH" for the other control bytes; every other byte, Cyrillic included, stays as it is.
//
//   wKRT journal 1
//   run cl=<sha256> pl=- ini=<sha256> clbytes=50.00\s50.00\s1\r\n name=Big\sgame races=7
//   redraw
//   place 120 340 mode=3 kind=4
//   layout 2 25.00\s25.00\s1 75.00\s75.00\s0
//   undo
//   generate hw=2
//   report
//   save all
//   close
//
// A list file of a run's line is "-" (there was none), "?" (it could not be read) or its
// SHA-256; its bytes follow as clbytes= / plbytes= whenever they are not what the journal's
// own replay says the file holds (the first run, a hand edit between runs, a failed save).

#include "game/game.h"
#include "game/undo_steps.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace krt {

/// The journal's first line, without its line end.
inline constexpr std::string_view JournalHeader = "wKRT journal 1";

/// The SHA-256 of some bytes as 64 lowercase hex digits; the caller brings the hash.
using Digest = std::function<std::string(std::string_view bytes)>;

/// A field's value escaped (see above): no blank, no control byte, no line end.
std::string EscapeField(std::string_view value);
/// The value back; nothing for a broken escape.
std::optional<std::string> UnescapeField(std::string_view field);

/// A list file as a run's line records it.
struct JournalListFile {
    enum class State { Missing, Unreadable, Read };
    State state = State::Missing;
    /// SHA-256 of the bytes when Read.
    std::string digest;
    /// The bytes to embed when Read and not what the replay gives; nothing otherwise.
    std::optional<std::string> embedded;
};

/// The files of a run's start as the journal records them.
struct JournalRunFiles {
    JournalListFile clusters, planets;
    /// SHA-256 of the settings file, "-" when there is none, "?" when it cannot be read.
    std::string settingsDigest = "-";
};

/// What a save wrote: the cluster list alone (the list menu) or every file (the button).
enum class JournalSave { Clusters, All };

/// Makes the journal's lines (each with its CR LF). It keeps the parameters of the last line,
/// so each line carries only those that changed.
class JournalWriter {
  public:
    /// The start of a run: the Load command's record and its files.
    std::string run(const CommandRecord& load, const JournalRunFiles& files);
    /// Any other command, as its hook gives it.
    std::string command(const CommandRecord& record);
    /// command() appended to `out`: the recorder reuses one buffer for every click.
    void appendCommand(std::string& out, const CommandRecord& record);
    std::string undo() const { return "undo\r\n"; }
    std::string redo() const { return "redo\r\n"; }
    /// A save, and the close, with the parameters the settings are written from.
    std::string save(JournalSave what, const GameParameters& params);
    std::string close(const GameParameters& params);

  private:
    /// Appends the parameters that differ from the last line's and takes them.
    void changed(std::string& out, const GameParameters& params);
    GameParameters base_;
};

class JournalReplay;
struct ReplayedFile;

/// Turns a game's events into journal lines for a sink: the commands as the game's command hook
/// gives them (forward every record to command()), and the undo, redo, save and close the
/// caller says. The line of a run's start embeds each list file whose bytes are not what the
/// replay of the journal so far gives.
class JournalRecorder {
  public:
    /// `urgent`: the caller writes files right after this line, so it must reach the disk
    /// first; other lines may wait in a buffer.
    using Sink = std::function<void(std::string_view line, bool urgent)>;

    /// `previous` is the replay of the journal as it stood (nothing: the journal says nothing
    /// of the files, so the first run embeds them all).
    JournalRecorder(Digest digest, const JournalReplay* previous, Sink sink);

    /// The settings file's SHA-256 ("-" none, "?" unreadable) for the next run's line.
    void setSettingsDigest(std::string digest) { settingsDigest_ = std::move(digest); }

    void command(const CommandRecord& record);
    void undo();
    void redo();
    void save(JournalSave what, const GameParameters& params);
    void close(const GameParameters& params);

  private:
    JournalListFile listFile(const ListFile* file, const ReplayedFile* expected) const;

    Digest digest_;
    const JournalReplay* previous_;
    Sink sink_;
    JournalWriter writer_;
    std::string line_;
    std::string settingsDigest_ = "-";
};

/// A file as the replay says it stands after the journal.
struct ReplayedFile {
    enum class State { Unknown, Missing, Present };
    State state = State::Unknown;
    std::string bytes;
    /// The journal line (1-based) of the entry that last wrote or loaded it.
    int line = 0;
};

/// A place where the journal disagrees with itself: a run that loaded a file whose SHA-256 is
/// not that of the bytes the journal gives for it.
struct JournalParting {
    int line = 0;
    std::string text;
};

/// Plays a journal line by line.
class JournalReplay {
  public:
    /// With a digest, every run's line is checked against the bytes it stands for (see
    /// partings()); without one, nothing is checked.
    explicit JournalReplay(Digest digest = {}) : digest_(std::move(digest)) {}

    /// Plays line `number` (1-based; the line without its line end). Nothing when it was
    /// played; the reason it cannot be read otherwise (the game then stays as it was).
    std::optional<std::string> feed(std::string_view line, int number);

    const Game& game() const { return game_; }
    /// "!CL.txt" and "!PL.txt" as the last run left them on the disk.
    const ReplayedFile& clusterFile() const { return clusterFile_; }
    const ReplayedFile& planetFile() const { return planetFile_; }
    /// Every report written, by file name (the game's name cleaned, ".rep").
    const std::map<std::string, ReplayedFile>& reports() const { return reports_; }
    const std::vector<JournalParting>& partings() const { return partings_; }
    /// Lines played so far (the header included).
    int lines() const { return lines_; }
    bool started() const { return started_; }

    /// Called with the line's number before each line is played and, while a long Generate or
    /// Report of that line runs, again and again, so that a caller can show how far the replay
    /// has come. The callee must not change the replay.
    void setProgress(std::function<void(int line)> progress) { progress_ = std::move(progress); }

  private:
    std::optional<std::string> play(std::string_view line, int number);
    std::optional<std::string> startRun(const std::vector<std::string_view>& fields, int number);
    void saveLists(bool clusters, bool planets, int number);

    Digest digest_;
    Game game_;
    UndoSteps steps_;
    NullSurface surface_;
    GameParameters base_;
    ReplayedFile clusterFile_, planetFile_;
    bool clustersWritable_ = false, planetsWritable_ = false;
    std::map<std::string, ReplayedFile> reports_;
    std::vector<JournalParting> partings_;
    int lines_ = 0;
    bool started_ = false;
    std::function<void(int)> progress_;
};

/// A whole journal played.
struct JournalReplayResult {
    /// The line that could not be read and why; the replay stopped before it.
    std::optional<JournalParting> error;
    /// A last line without its line end (torn by an interrupted write) was left out.
    std::optional<int> tornLine;
};

/// Plays every line of `text` into `replay`: the header first, then the entries. A line ends
/// at CR LF, LF or CR alone, so a journal whose line ends an editor or a copy changed reads the
/// same. A last line without a line end is left out (tornLine); any other line that cannot be
/// read stops the replay (error).
JournalReplayResult ReplayJournal(std::string_view text, JournalReplay& replay);

/// The length of `text` up to and including its last line end: without a torn last line.
std::size_t WholeLinesLength(std::string_view text);

/// Whole line `number` (1-based) of `text`, without its line end; nothing past the last one.
std::optional<std::string_view> JournalLine(std::string_view text, int number);

/// The number of whole lines of `text`.
int JournalLineCount(std::string_view text);

} // namespace krt
