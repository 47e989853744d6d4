/*
 * Writes the game's commands as lines of text and runs such lines again on a game of its own.
 * JournalRecorder passes each CommandRecord to JournalWriter, which writes a parameter only where
 * it differs from base_, the values of the lines before. JournalReplay keeps a base_ of its own
 * and applies the same differences, so it has to be fed every line in order. A run line starts a
 * session: it resets the base on both sides and names the two list files by digest, with their
 * bytes where an earlier replay cannot supply them. The replay keeps saved lists and reports as
 * values in memory.
 */
#include "game/journal.h"

#include <algorithm>
#include <charconv>

namespace krt {

namespace {

// Serves as the digit table for writing and as the accepted set for reading, so upper-case hex
// digits are refused in escapes and in digests.
constexpr std::string_view kHex = "0123456789abcdef";

/// The parameters by their keys in the journal, in the order they are written.
struct IntKey {
    const char* key;
    int GameParameters::*member;
};
// JournalWriter::changed writes from this table and ApplyParameter reads by it. An int member
// added to GameParameters needs a row here to reach the journal, and a renamed key makes journals
// already written fail as having an unknown parameter. startRun looks for its own keys first, so a
// row must not be called cl, pl, ini, clbytes or plbytes.
const IntKey kIntKeys[] = {
    {"size", &GameParameters::gameSize},
    {"races", &GameParameters::races},
    {"csize", &GameParameters::clasterSize},
    {"hw", &GameParameters::hw},
    {"dw", &GameParameters::dw},
    {"normal", &GameParameters::normal},
    {"big", &GameParameters::big},
    {"super", &GameParameters::super},
    {"rich", &GameParameters::rich},
    {"trash", &GameParameters::trash},
    {"scale", &GameParameters::pixPerYe},
    {"grid", &GameParameters::gridSize},
    {"show", &GameParameters::show},
    {"mode", &GameParameters::mode},
    {"kind", &GameParameters::kindEntry},
};
constexpr std::string_view kNameKey = "name";

struct Keyword {
    Command command;
    std::string_view word;
    // With 1 it is the selected line, with 2 the clicked x and y.
    int positional; // integer fields before the parameters
};
// Load has no row because the run line stands for it. A layout has 0 here since its count and
// lines are written and read by code of their own.
const Keyword kKeywords[] = {
    {Command::Redraw, "redraw", 0},       {Command::Place, "place", 2},
    {Command::CoupleMode, "mode", 0},     {Command::ToggleStatus, "toggle", 1},
    {Command::DeleteCluster, "delcl", 1}, {Command::DeletePlanet, "delpl", 1},
    {Command::NewMap, "newmap", 0},       {Command::Generate, "generate", 0},
    {Command::Report, "report", 0},       {Command::ShowReportedPlanets, "shown", 0},
    {Command::PlaceLayout, "layout", 0},
};

// Each blank ends a field, so two blanks in a row give an empty field between them, and an empty
// line gives one empty field. The result therefore has at least one element, which play relies on
// when it takes fields.front(). The views point into `line`.
std::vector<std::string_view> SplitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t from = 0;
    // With `<=` a blank at the end still yields its empty last field: "a " has size 2, so after
    // "a" the search goes on at 2, adds "" and stops at 3.
    while (from <= line.size()) {
        const std::size_t blank = line.find(' ', from);
        const std::size_t end = blank == std::string_view::npos ? line.size() : blank;
        fields.push_back(line.substr(from, end - from));
        from = end + 1;
    }
    return fields;
}

// The whole text must be the number: "12x" fails because parsing stops before its end, and a value
// outside int fails through ec. A minus sign is accepted, a plus sign or a blank in front is not.
std::optional<int> ParseInt(std::string_view text) {
    int v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return v;
}

bool IsDigest(std::string_view text) {
    return text.size() == 64 && text.find_first_not_of(kHex) == std::string_view::npos;
}

void AppendNumber(std::string& out, int value) {
    // The longest 32-bit int, -2147483648, takes 11 characters, so the conversion has room.
    // to_chars adds no terminating NUL, hence the append up to r.ptr.
    char digits[12];
    const auto r = std::to_chars(digits, digits + sizeof digits, value);
    out.append(digits, r.ptr);
}

void AppendInt(std::string& out, std::string_view key, int value) {
    out += ' ';
    out += key;
    out += '=';
    AppendNumber(out, value);
}

/// Applies one key=value field to `params`; false when it is not a parameter.
bool ApplyParameter(std::string_view field, GameParameters& params, std::string& error) {
    // Splits at the first '=', so a value may hold more of them: "name=a=b" gives the name "a=b".
    // EscapeField leaves '=' as it is and depends on this.
    const std::size_t eq = field.find('=');
    if (eq == std::string_view::npos) {
        error = "\"" + std::string(field) + "\" is not key=value";
        return false;
    }
    const std::string_view key = field.substr(0, eq), value = field.substr(eq + 1);
    if (key == kNameKey) {
        std::optional<std::string> name = UnescapeField(value);
        if (!name) {
            error = "broken escape in the game name";
            return false;
        }
        params.gameName = std::move(*name);
        return true;
    }
    for (const IntKey& k : kIntKeys) {
        if (key != k.key)
            continue;
        const std::optional<int> v = ParseInt(value);
        if (!v) {
            error = std::string(key) + " is not a number: \"" + std::string(value) + "\"";
            return false;
        }
        // No range is checked: an int goes into the parameters as the line gives it.
        params.*k.member = *v;
        return true;
    }
    error = "unknown parameter \"" + std::string(key) + "\"";
    return false;
}

// Gives " cl=-" for a missing file, " cl=?" for an unreadable one, else the digest, followed by "
// clbytes=" and the escaped bytes when they are embedded. An embedded empty file still writes
// "clbytes=" with nothing after it, which the replay tells apart from a field that is not there.
std::string ListField(std::string_view key, const JournalListFile& file) {
    std::string out = " " + std::string(key) + "=";
    switch (file.state) {
    case JournalListFile::State::Missing:
        return out + "-";
    case JournalListFile::State::Unreadable:
        return out + "?";
    case JournalListFile::State::Read:
        break;
    }
    out += file.digest;
    if (file.embedded)
        out += " " + std::string(key) + "bytes=" + EscapeField(*file.embedded);
    return out;
}

} // namespace

// The result holds no blank, line end or other control character, so neither SplitFields nor the
// splitting into lines can cut through a value. "A B" becomes "A\sB", and a tab becomes "\x09".
// Bytes from 0x80 up pass unchanged.
std::string EscapeField(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        // Unsigned, since with a signed char bytes from 0x80 up would be negative, count as
        // control characters and index kHex below its start.
        const auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case ' ':
            out += "\\s";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            if (b < 0x20 || b == 0x7f) {
                out += "\\x";
                out += kHex[b >> 4];
                out += kHex[b & 15];
            } else {
                out += c;
            }
        }
    }
    return out;
}

// Undoes EscapeField and gives no value for text it could not have left so: a raw blank or control
// character, an unknown escape, or one cut short at the end.
std::optional<std::string> UnescapeField(std::string_view field) {
    std::string out;
    out.reserve(field.size());
    for (std::size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        const auto b = static_cast<unsigned char>(c);
        if (c == ' ' || b < 0x20 || b == 0x7f)
            return std::nullopt;
        if (c != '\\') {
            out += c;
            continue;
        }
        // Steps onto the character after the backslash; a backslash that ends the field has none.
        if (++i == field.size())
            return std::nullopt;
        switch (field[i]) {
        case '\\':
            out += '\\';
            break;
        case 's':
            out += ' ';
            break;
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        case 'x': {
            // Here i stands on the x, and both digits must lie inside the field. For "\x1f" the
            // size is 4 and i is 1, so i + 2 = 3 still fits.
            if (i + 2 >= field.size())
                return std::nullopt;
            const std::size_t hi = kHex.find(field[i + 1]), lo = kHex.find(field[i + 2]);
            if (hi == std::string_view::npos || lo == std::string_view::npos)
                return std::nullopt;
            out += static_cast<char>(hi * 16 + lo);
            // Leaves i on the second digit; the loop's own step then moves past it.
            i += 2;
            break;
        }
        default:
            return std::nullopt;
        }
    }
    return out;
}

// ---- writing --------------------------------------------------------------------------------

void JournalWriter::changed(std::string& out, const GameParameters& params) {
    // Field by field: a line is made for every click, and most carry no parameter at all.
    if (params == base_)
        return;
    // base_ takes each value as it is written, so the next line does not repeat it: hw going from
    // 3 to 5 gives " hw=5" once, and nothing more until it changes again. A line that is made but
    // not kept would leave the replay with old values from there on.
    if (params.gameName != base_.gameName) {
        out += " name=";
        out += EscapeField(params.gameName);
        base_.gameName = params.gameName;
    }
    for (const IntKey& k : kIntKeys)
        if (params.*k.member != base_.*k.member) {
            AppendInt(out, k.key, params.*k.member);
            base_.*k.member = params.*k.member;
        }
}

std::string JournalWriter::run(const CommandRecord& load, const JournalRunFiles& files) {
    std::string out = "run";
    out += ListField("cl", files.clusters);
    out += ListField("pl", files.planets);
    out += " ini=" + files.settingsDigest;
    // Starting from the defaults makes the run line carry each parameter that differs from them.
    // startRun begins with the same defaults, so a session does not depend on the parameters of
    // the one before.
    base_ = GameParameters{};
    changed(out, load.params);
    return out + "\r\n";
}

std::string JournalWriter::command(const CommandRecord& record) {
    std::string out;
    appendCommand(out, record);
    return out;
}

// Writes the word, then the positional numbers or the layout's lines, then the changed parameters.
// play reads them in this same order, so the two have to change together.
void JournalWriter::appendCommand(std::string& out, const CommandRecord& record) {
    for (const Keyword& k : kKeywords) {
        if (k.command != record.command)
            continue;
        out += k.word;
        if (k.positional >= 1) {
            out += ' ';
            AppendNumber(out, k.positional == 2 ? record.x : record.line);
        }
        if (k.positional == 2) {
            out += ' ';
            AppendNumber(out, record.y);
        }
        if (record.command == Command::PlaceLayout) {
            // The lines themselves: the replay appends them as they were, whatever the layout
            // that made them.
            const int count = record.lines ? record.lines->count() : 0;
            // The count tells the replay where the lines end and the parameters begin, as in
            // "layout 2 LINE LINE hw=5".
            out += ' ';
            AppendNumber(out, count);
            for (int i = 0; i < count; ++i) {
                out += ' ';
                out += EscapeField(record.lines->get(i));
            }
        }
        break;
    }
    changed(out, record.params);
    out += "\r\n";
}

std::string JournalWriter::save(JournalSave what, const GameParameters& params) {
    std::string out = what == JournalSave::Clusters ? "save cl" : "save all";
    changed(out, params);
    return out + "\r\n";
}

// Stands for a save of both lists as well: the replay handles it like "save all".
std::string JournalWriter::close(const GameParameters& params) {
    std::string out = "close";
    changed(out, params);
    return out + "\r\n";
}

// ---- recording ------------------------------------------------------------------------------

JournalRecorder::JournalRecorder(Digest digest, const JournalReplay* previous, Sink sink)
    : digest_(std::move(digest)), previous_(previous), sink_(std::move(sink)) {}

// `expected` is the file as the replay of the earlier journal leaves it. Where it holds the same
// bytes, the digest alone is enough, because a later replay will have them at this point;
// otherwise, or with no earlier replay, the bytes are embedded. A null `file` counts as missing.
JournalListFile JournalRecorder::listFile(const ListFile* file,
                                          const ReplayedFile* expected) const {
    JournalListFile out;
    if (!file || file->state == ListFile::State::Missing)
        return out;
    if (file->state == ListFile::State::Unreadable) {
        out.state = JournalListFile::State::Unreadable;
        return out;
    }
    out.state = JournalListFile::State::Read;
    out.digest = digest_(file->bytes);
    if (!expected || expected->state != ReplayedFile::State::Present ||
        expected->bytes != file->bytes)
        out.embedded = file->bytes;
    return out;
}

void JournalRecorder::command(const CommandRecord& record) {
    if (record.command != Command::Load) {
        // Report writes its file right after the command.
        line_.clear();
        writer_.appendCommand(line_, record);
        sink_(line_, record.command == Command::Report);
        return;
    }
    JournalRunFiles files;
    // The record's file pointers are valid only while the hook runs, so what the line needs from
    // them is copied here.
    files.clusters = listFile(record.clusterFile, previous_ ? &previous_->clusterFile() : nullptr);
    files.planets = listFile(record.planetFile, previous_ ? &previous_->planetFile() : nullptr);
    // Must be set before the Load command arrives, as the record carries the settings but not
    // their digest.
    files.settingsDigest = settingsDigest_;
    sink_(writer_.run(record, files), true);
}

void JournalRecorder::undo() {
    sink_(writer_.undo(), false);
}

void JournalRecorder::redo() {
    sink_(writer_.redo(), false);
}

void JournalRecorder::save(JournalSave what, const GameParameters& params) {
    sink_(writer_.save(what, params), true);
}

void JournalRecorder::close(const GameParameters& params) {
    sink_(writer_.close(params), true);
}

// ---- replay ---------------------------------------------------------------------------------

std::optional<std::string> JournalReplay::feed(std::string_view line, int number) {
    if (progress_)
        progress_(number);
    // lines_ counts only the lines that succeeded. After a wrong first line it is still 0, so the
    // next line is again tested as the header.
    std::optional<std::string> error = play(line, number);
    if (!error)
        ++lines_;
    return error;
}

// Runs one line and returns the error text, or no value when it succeeded. All fields of a line
// are parsed before anything is changed, so a line with a broken field leaves the game and base_
// as they were.
std::optional<std::string> JournalReplay::play(std::string_view line, int number) {
    if (lines_ == 0) {
        if (line != JournalHeader)
            return "not a journal of wKRT (the first line is not \"" + std::string(JournalHeader) +
                   "\")";
        return std::nullopt;
    }
    const std::vector<std::string_view> fields = SplitFields(line);
    const std::string_view word = fields.front();
    if (word == "run")
        return startRun(fields, number);
    if (!started_)
        return "\"" + std::string(word) + "\" before the first run";

    // Index of the next unread field. It moves past the positional numbers, the layout's lines or
    // the word after save, and what is left from there must be parameters.
    std::size_t next = 1;
    const Keyword* keyword = nullptr;
    for (const Keyword& k : kKeywords)
        if (word == k.word)
            keyword = &k;
    int positional[2] = {0, 0};
    LineList layoutLines;
    std::optional<JournalSave> save;
    const bool isClose = word == "close";
    if (keyword) {
        for (int i = 0; i < keyword->positional; ++i, ++next) {
            const std::optional<int> v =
                next < fields.size() ? ParseInt(fields[next]) : std::optional<int>();
            if (!v)
                return std::string(word) + " needs " + std::to_string(keyword->positional) +
                       " numbers";
            positional[i] = *v;
        }
        if (keyword->command == Command::PlaceLayout) {
            const std::optional<int> count =
                next < fields.size() ? ParseInt(fields[next]) : std::optional<int>();
            // The subtraction is reached only when the count was parsed, so next is inside the
            // fields and it cannot wrap. For "layout 2 a b" there are 4 fields and next is 1,
            // which leaves 4 - 1 - 1 = 2 for the lines.
            if (!count || *count < 0 || static_cast<std::size_t>(*count) > fields.size() - next - 1)
                return std::string(word) + " needs the number of its lines and the lines";
            ++next;
            for (int i = 0; i < *count; ++i, ++next) {
                std::optional<std::string> l = UnescapeField(fields[next]);
                if (!l)
                    return "broken escape in line " + std::to_string(i + 1) + " of " +
                           std::string(word);
                layoutLines.add(*l);
            }
        }
    } else if (word == "save") {
        if (next < fields.size() && fields[next] == "cl")
            save = JournalSave::Clusters;
        else if (next < fields.size() && fields[next] == "all")
            save = JournalSave::All;
        else
            return "save needs \"cl\" or \"all\"";
        ++next;
    } else if (word == "undo" || word == "redo") {
        if (fields.size() != 1)
            return std::string(word) + " takes nothing";
        if (word == "undo" ? !steps_.canUndo() : !steps_.canRedo())
            return std::string("nothing to ") + std::string(word);
        // A step that no longer fits the lists empties the history, as in the window.
        if (word == "undo")
            steps_.undo(game_);
        else
            steps_.redo(game_);
        // Leaves before the parameters: undo and redo carry none and do not touch base_. A race
        // count they put back shows up as a difference in the next recorded line.
        return std::nullopt;
    } else if (!isClose) {
        return "unknown entry \"" + std::string(word) + "\"";
    }

    // Starts from the parameters of the last line, not from game_.params, which a command may have
    // changed since: Generate, for example, sets races and show. The writer's base_ stays behind
    // in the same way, so the next line brings such changes along.
    GameParameters params = base_;
    std::string error;
    for (; next < fields.size(); ++next)
        if (!ApplyParameter(fields[next], params, error))
            return error;
    // Reached only when every field has been applied to the copy, so an error halfway leaves the
    // base unchanged.
    base_ = params;

    if (save || isClose) {
        game_.params = params;
        // `*save` is read only when the line is not a close, and then it has a value.
        const bool all = isClose || *save == JournalSave::All;
        saveLists(true, all, number);
        return std::nullopt;
    }

    // Set before the undo step begins, so that the step starts from the state the command is about
    // to read.
    game_.params = params;
    if (IsUndoable(keyword->command))
        steps_.begin(game_, keyword->command);
    switch (keyword->command) {
    case Command::Redraw:
        game_.redraw(surface_);
        break;
    case Command::Place:
        game_.place(surface_, positional[0], positional[1]);
        break;
    case Command::CoupleMode:
        game_.coupleMode(surface_);
        break;
    case Command::ToggleStatus:
        game_.toggleStatus(surface_, positional[0]);
        break;
    case Command::DeleteCluster:
        game_.deleteCluster(surface_, positional[0]);
        break;
    case Command::DeletePlanet:
        game_.deletePlanet(surface_, positional[0]);
        break;
    case Command::NewMap:
        game_.newMap(surface_);
        break;
    case Command::Generate:
        game_.generate(surface_, [this, number] {
            if (progress_)
                progress_(number);
        });
        break;
    case Command::Report: {
        const GameReport r = game_.report([this, number] {
            if (progress_)
                progress_(number);
        });
        // Kept by file name, so a later report on the same game name replaces the earlier one. A
        // report that was not assembled adds nothing.
        if (r.assembled)
            reports_[r.fileStem + ".rep"] = {ReplayedFile::State::Present, LinesToBytes(r.memo),
                                             number};
        break;
    }
    case Command::ShowReportedPlanets:
        game_.showReportedPlanets(surface_);
        break;
    case Command::PlaceLayout:
        game_.appendLayout(surface_, layoutLines);
        break;
    // No keyword maps to Load, so this case is not reached from a journal line; loading goes
    // through startRun.
    case Command::Load:
        break;
    }
    if (IsUndoable(keyword->command))
        steps_.end(game_);
    return std::nullopt;
}

// Parses the whole run line and settles the bytes of both lists before it replaces the game.
// Fields may stand in any order, and of a repeated one the last counts.
std::optional<std::string> JournalReplay::startRun(const std::vector<std::string_view>& fields,
                                                   int number) {
    GameParameters params;
    std::optional<std::string_view> cl, pl, ini, clBytes, plBytes;
    std::string error;
    for (std::size_t i = 1; i < fields.size(); ++i) {
        const std::string_view f = fields[i];
        // The key includes its '=', so "cl=" does not match a field that starts with "clbytes=".
        auto take = [&](std::string_view key, std::optional<std::string_view>& into) {
            if (f.substr(0, key.size()) != key)
                return false;
            into = f.substr(key.size());
            return true;
        };
        if (take("cl=", cl) || take("pl=", pl) || take("ini=", ini) || take("clbytes=", clBytes) ||
            take("plbytes=", plBytes))
            continue;
        if (!ApplyParameter(f, params, error))
            return error;
    }
    if (!cl || !pl || !ini)
        return std::string("run needs cl=, pl= and ini=");

    struct Loaded {
        ListFile file;
        std::string digest;
    };
    // Turns one list field into a ListFile. Embedded bytes come first; without them the file must
    // be known from the earlier lines of this journal, and if it is not, the run is an error.
    auto list = [&](std::string_view field, const std::optional<std::string_view>& embedded,
                    const ReplayedFile& expected, const char* name,
                    Loaded& out) -> std::optional<std::string> {
        if (field == "-") {
            out.file.state = ListFile::State::Missing;
            return std::nullopt;
        }
        if (field == "?") {
            out.file.state = ListFile::State::Unreadable;
            return std::nullopt;
        }
        if (!IsDigest(field))
            return std::string(name) + " is neither -, ? nor a SHA-256";
        out.file.state = ListFile::State::Read;
        out.digest = std::string(field);
        if (embedded) {
            std::optional<std::string> bytes = UnescapeField(*embedded);
            if (!bytes)
                return std::string("broken escape in the bytes of ") + name;
            out.file.bytes = std::move(*bytes);
        } else if (expected.state == ReplayedFile::State::Present) {
            out.file.bytes = expected.bytes;
        } else {
            return std::string(name) + " is given as the journal's, but the journal does not " +
                   "say what it holds";
        }
        return std::nullopt;
    };
    Loaded clusters, planets;
    // clusterFile_ and planetFile_ still hold what the earlier runs and saves left; they are
    // replaced only after the load below.
    if (auto e = list(*cl, clBytes, clusterFile_, "!CL.txt", clusters))
        return e;
    if (auto e = list(*pl, plBytes, planetFile_, "!PL.txt", planets))
        return e;

    // Without a digest function nothing is compared. A mismatch is noted as a parting, not
    // returned as an error, and the replay goes on with the bytes it has.
    if (digest_) {
        for (const Loaded* l : {&clusters, &planets}) {
            if (l->file.state != ListFile::State::Read || digest_(l->file.bytes) == l->digest)
                continue;
            partings_.push_back(
                {number, std::string(l == &clusters ? "!CL.txt" : "!PL.txt") +
                             " as loaded is not what the journal gives for it (SHA-256 " +
                             l->digest + ")"});
        }
    }

    // A new game starts with the random source at 0, as a fresh session does, and the old undo
    // history goes with the old game. reports_ is kept, because report files outlive a session.
    game_ = Game();
    steps_ = UndoSteps();
    // The values as written, while load may bring the game's settings into their ranges. Such a
    // correction then arrives as a difference in a later line, as the recorder saw it.
    base_ = params;
    game_.params = params;
    const LoadStop stop = game_.load(clusters.file, planets.file, params);
    started_ = true;

    auto loadedAs = [number](const ListFile& file) {
        switch (file.state) {
        case ListFile::State::Missing:
            return ReplayedFile{ReplayedFile::State::Missing, {}, number};
        case ListFile::State::Read:
            return ReplayedFile{ReplayedFile::State::Present, file.bytes, number};
        case ListFile::State::Unreadable:
            break;
        }
        return ReplayedFile{ReplayedFile::State::Unknown, {}, number};
    };
    clusterFile_ = loadedAs(clusters.file);
    // A list whose file could not be read must not be written over by later saves, which saveLists
    // checks. The planet list is also shut out when the load stopped at the cluster file before
    // it.
    clustersWritable_ = stop != LoadStop::ClusterFile;
    // A load that stopped at the cluster file did not read the planet file at all.
    planetFile_ = stop == LoadStop::ClusterFile
                      ? ReplayedFile{ReplayedFile::State::Unknown, {}, number}
                      : loadedAs(planets.file);
    planetsWritable_ = stop == LoadStop::None;
    return std::nullopt;
}

// Replaces the replay's picture of the files, the one that the next run line falls back on. A list
// that is not writable keeps the state its load gave it.
void JournalReplay::saveLists(bool clusters, bool planets, int number) {
    if (clusters && clustersWritable_)
        clusterFile_ = {ReplayedFile::State::Present, LinesToBytes(game_.clusters), number};
    if (planets && planetsWritable_)
        planetFile_ = {ReplayedFile::State::Present, LinesToBytes(game_.planets), number};
}

// Length up to and including the last line end: 4 for "ab\r\ncd", and 0 for a text without one.
std::size_t WholeLinesLength(std::string_view text) {
    const std::size_t end = text.find_last_of("\r\n");
    return end == std::string_view::npos ? 0 : end + 1;
}

namespace {

// Calls `line(text, number)` for every whole line of `text` (ended by CR LF, LF or CR alone)
// until it returns false.
template <class Line> void ForEachWholeLine(std::string_view text, Line line) {
    const std::size_t whole = WholeLinesLength(text);
    std::size_t from = 0;
    int number = 0;
    while (from < whole) {
        // Always finds a line end, because `from` is below `whole` and the character at whole - 1
        // is one.
        const std::size_t end = text.find_first_of("\r\n", from);
        std::size_t next = end + 1;
        // CR LF is taken as one end, so it does not produce an empty line in between, whereas two
        // LF in a row do.
        if (text[end] == '\r' && next < text.size() && text[next] == '\n')
            ++next;
        if (!line(text.substr(from, end - from), ++number))
            return;
        from = next;
    }
}

} // namespace

std::optional<std::string_view> JournalLine(std::string_view text, int number) {
    std::optional<std::string_view> found;
    ForEachWholeLine(text, [&](std::string_view line, int n) {
        if (n == number)
            found = line;
        // Stops at the wanted line. A number of 0 or below stops after the first line and finds
        // nothing.
        return n < number;
    });
    return found;
}

int JournalLineCount(std::string_view text) {
    int lines = 0;
    // Both counters start at 1 and rise together, so the comparison holds each time and the walk
    // reaches the end.
    ForEachWholeLine(text, [&](std::string_view, int number) { return ++lines == number; });
    return lines;
}

JournalReplayResult ReplayJournal(std::string_view text, JournalReplay& replay) {
    JournalReplayResult result;
    if (WholeLinesLength(text) < text.size())
        result.tornLine = JournalLineCount(text) + 1;
    ForEachWholeLine(text, [&](std::string_view line, int number) {
        if (std::optional<std::string> e = replay.feed(line, number)) {
            result.error = JournalParting{number, *e};
            // Ends the replay at the first error, since later lines build on the state this one
            // should have left.
            return false;
        }
        return true;
    });
    return result;
}

} // namespace krt
