#pragma once

// A minimal implementation of the Report rules, the floor the benchmarks measure the project
// against on the same machine in the same run. It shares nothing with the project: it is handed
// the planet lines as plain strings, as the generator writes them ("<number> <12 fields>
// <\owner\>"), and writes two sets of file bytes (CR LF after each line) into one string each:
// the renumbered planet list and the report. It does only what those bytes need: one draw per
// line, the lines ordered by their first eight bytes with the drawn number in front (the whole
// lines compared where those are equal), the owner read once from each line's tag, the lines
// grouped by owner with one counting pass, the tables read from the renumbered list in its
// order, and every number written straight into the buffers.
// It checks nothing, keeps no lines as lines and leaves out what a window shows: the report as a
// list of lines and the uninhabited planets' lines. It takes only well-formed generated lines.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace krt::bench {

class MinimalReport {
  public:
    /// Writes the report of `planets` for `races` races with `hw` and `dw` planets per race
    /// cluster into `report`, and the renumbered planet list into `renumbered`.
    void run(std::uint32_t& state, std::string_view gameName, int races, int mapSize, int hw,
             int dw, const std::vector<std::string>& planets, std::string& renumbered,
             std::string& report) {
        const std::size_t n = planets.size();
        const std::uint32_t uninhabited = static_cast<std::uint32_t>(races) + 1;
        lines_.resize(n);
        entries_.resize(n);
        std::size_t restBytes = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const std::string& line = planets[i];
            Line& l = lines_[i];
            const std::size_t space = line.find(' ');
            l.rest = line.data() + space;
            l.restSize = static_cast<std::uint32_t>(line.size() - space);
            const std::size_t tag = line.rfind("<\\");
            l.cut = static_cast<std::uint32_t>(tag - 1 - space);
            std::uint32_t owner = uninhabited;
            if (line[tag + 2] == 'R') {
                owner = 0;
                for (std::size_t c = tag + 6; line[c] != '\\'; ++c)
                    owner = owner * 10 + static_cast<std::uint32_t>(line[c] - '0');
            }
            l.owner = owner;
            restBytes += l.restSize;
            // The shuffle's number, and the first eight bytes of the line it makes.
            state = state * 134775813u + 1u;
            l.drawn = 1 + static_cast<std::uint32_t>(
                              (static_cast<std::uint64_t>(999999998u) * state) >> 32);
            char head[32];
            char* e = writeInt(head, l.drawn);
            const std::size_t take = std::min<std::size_t>(l.restSize, 16);
            std::memcpy(e, l.rest, take);
            const std::size_t size = static_cast<std::size_t>(e - head) + take;
            std::uint64_t key = 0;
            for (std::size_t c = 0; c < 8; ++c)
                key = key << 8 | (c < size ? fold(head[c]) : 0u);
            entries_[i] = {key, static_cast<std::uint32_t>(i)};
        }
        std::sort(entries_.begin(), entries_.end(), [this](const Entry& a, const Entry& b) {
            if (a.key != b.key)
                return a.key < b.key;
            const int c = compareLines(lines_[a.index], lines_[b.index]);
            return c != 0 ? c < 0 : a.index < b.index;
        });

        // The renumbered planet list: number k and the rest of the k-th line. Each line's start
        // and the end of its row (before " <\") are kept: the tables are read from here, in
        // the list's order, instead of from the lines in their old order.
        renumbered.resize(restBytes + n * 12);
        char* p = renumbered.data();
        rows_.resize(n);
        for (std::size_t k = 0; k < n; ++k) {
            const Line& l = lines_[entries_[k].index];
            const char* start = p;
            p = writeInt(p, static_cast<std::uint32_t>(k + 1));
            rows_[k] = {static_cast<std::uint32_t>(start - renumbered.data()),
                        static_cast<std::uint32_t>(p - start) + l.cut, l.owner};
            std::memcpy(p, l.rest, l.restSize);
            p += l.restSize;
            p = put(p, "\r\n");
        }
        renumbered.resize(static_cast<std::size_t>(p - renumbered.data()));

        // Positions 1 to n grouped by owner, in their order: a counting pass.
        first_.assign(static_cast<std::size_t>(uninhabited) + 2, 0);
        for (const Row& row : rows_)
            ++first_[row.owner + 1];
        for (std::size_t o = 1; o < first_.size(); ++o)
            first_[o] += first_[o - 1];
        next_.assign(first_.begin(), first_.end());
        order_.resize(n);
        for (std::uint32_t k = 0; k < n; ++k)
            order_[next_[rows_[k].owner]++] = k;

        report.resize(restBytes + n * 12 + static_cast<std::size_t>(races) * 160 + gameName.size() +
                      512);
        p = report.data();
        p = put(p, "Vantor PLUS ");
        p = put(p, gameName);
        p = put(p, " FULL Report Turn 0 \r\n\r\nVantor PLUS version 1.00 - Local qvServer v 1.00"
                   "\r\n\r\nSize: ");
        p = writeInt(p, static_cast<std::uint32_t>(mapSize));
        p = put(p, " Planets: ");
        p = writeInt(p, static_cast<std::uint32_t>(n));
        p = put(p, " Players: ");
        p = writeInt(p, static_cast<std::uint32_t>(races));
        p = put(p, "\r\n\r\n");
        // The status lines, all alike but for the name, in the order of their names as text.
        const double votes = (hw * 1000.0 + dw * 500.0) * 0.001;
        double total = 0;
        names_.clear();
        for (int r = 1; r <= races; ++r) {
            total += votes;
            char name[16];
            names_.emplace_back(name, raceName(name, static_cast<std::uint32_t>(r)));
        }
        std::sort(names_.begin(), names_.end());
        p = put(p, "Status of Players (total ");
        p = writeHundredths(p, total);
        p = put(p, " votes)\r\n\r\nN D W S C P I # M V T\r\n");
        char values[96];
        char* v = put(values, " 1.00 1.00 1.00 1.00 ");
        v = writeHundredths(v, hw * 1000.0 + dw * 500.0);
        *v++ = ' ';
        v = writeHundredths(v, hw * 1000.0 + dw * 500.0);
        *v++ = ' ';
        v = writeInt(v, static_cast<std::uint32_t>(hw + dw));
        v = put(v, " 0.00 ");
        v = writeHundredths(v, votes);
        *v++ = ' ';
        const std::string_view statusValues(values, static_cast<std::size_t>(v - values));
        for (const std::string& name : names_) {
            p = put(p, name);
            p = put(p, statusValues);
            p = put(p, name);
            p = put(p, "\r\n");
        }

        for (std::uint32_t owner = 1; owner <= uninhabited; ++owner) {
            const std::uint32_t from = first_[owner], to = first_[owner + 1];
            if (from == to)
                continue;
            if (owner == uninhabited) {
                p = put(p, "\r\nUninhabited Planets\r\n\r\n# X Y N S R $ M\r\n");
            } else {
                p = put(p, "\r\n");
                p = raceName(p, owner);
                p = put(p, " Planets\r\n\r\n# X Y N S P I R P $ M C L\r\n");
            }
            for (std::uint32_t e = from; e < to; ++e) {
                const Row& row = rows_[order_[e]];
                const char* r = renumbered.data() + row.start;
                if (owner != uninhabited) {
                    std::memcpy(p, r, row.size);
                    p += row.size;
                } else {
                    // "# X Y N S", then " R", then " $ M": fields 1 to 5, 8, 10 and 11.
                    const char* s[12];
                    int found = 0;
                    for (std::uint32_t c = 0; c < row.size && found < 12; ++c)
                        if (r[c] == ' ')
                            s[found++] = r + c;
                    p = copy(p, r, s[4]);
                    p = copy(p, s[6], s[7]);
                    p = copy(p, s[8], s[10]);
                }
                p = put(p, "\r\n");
            }
        }
        report.resize(static_cast<std::size_t>(p - report.data()));
    }

  private:
    struct Line {
        const char* rest; // the line from the space after its number
        std::uint32_t restSize;
        std::uint32_t cut; // bytes of the rest before " <\"
        std::uint32_t owner;
        std::uint32_t drawn;
    };
    struct Entry {
        std::uint64_t key;
        std::uint32_t index;
    };
    struct Row {
        std::uint32_t start; // in the renumbered list's bytes
        std::uint32_t size;  // up to " <\"
        std::uint32_t owner;
    };

    static unsigned char fold(char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + 32) : u;
    }
    // The shuffled lines (drawn number and rest) compared without regard to letter case.
    static int compareLines(const Line& a, const Line& b) {
        char da[12], db[12];
        const std::string_view na(da, static_cast<std::size_t>(writeInt(da, a.drawn) - da));
        const std::string_view nb(db, static_cast<std::size_t>(writeInt(db, b.drawn) - db));
        const std::size_t sa = na.size() + a.restSize, sb = nb.size() + b.restSize;
        for (std::size_t i = 0; i < std::min(sa, sb); ++i) {
            const unsigned char ca = fold(i < na.size() ? na[i] : a.rest[i - na.size()]);
            const unsigned char cb = fold(i < nb.size() ? nb[i] : b.rest[i - nb.size()]);
            if (ca != cb)
                return ca < cb ? -1 : 1;
        }
        return sa == sb ? 0 : sa < sb ? -1 : 1;
    }
    static char* put(char* p, std::string_view s) {
        std::memcpy(p, s.data(), s.size());
        return p + s.size();
    }
    static char* copy(char* p, const char* from, const char* to) {
        std::memcpy(p, from, static_cast<std::size_t>(to - from));
        return p + (to - from);
    }
    static char* writeInt(char* p, std::uint32_t v) {
        char digits[12];
        char* d = digits + sizeof digits;
        do {
            *--d = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        return copy(p, d, digits + sizeof digits);
    }
    static char* writeHundredths(char* p, double value) {
        const auto units = static_cast<std::uint32_t>(value * 100 + 0.5);
        p = writeInt(p, units / 100);
        *p++ = '.';
        *p++ = static_cast<char>('0' + units / 10 % 10);
        *p++ = static_cast<char>('0' + units % 10);
        return p;
    }
    static char* raceName(char* p, std::uint32_t r) {
        p = put(p, "Race");
        if (r < 100)
            *p++ = '0';
        if (r < 10)
            *p++ = '0';
        return writeInt(p, r);
    }

    std::vector<Line> lines_;
    std::vector<Entry> entries_;
    std::vector<Row> rows_;
    std::vector<std::uint32_t> first_, next_, order_;
    std::vector<std::string> names_;
};

} // namespace krt::bench
