#pragma once

// A minimal implementation of the Report rules for the benchmarks to measure the project
// against on the same machine in the same run, for planet lines as the generator writes them
// ("<number> <12 fields> <\owner\>"): one draw per line for its shuffled number, the lines
// sorted without regard to letter case, renumbered, bucketed by their owner, and the header,
// status block and every table written straight into one buffer of file bytes (CR LF). It is
// not the program: it takes only well-formed generated lines.

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace krt::bench {

class MinimalReport {
  public:
    /// Writes the report of `planets` for `races` races into `bytes`; `lines` ends holding the
    /// renumbered planet lines.
    void run(std::uint32_t& state, int races, int mapSize, const std::vector<std::string>& planets,
             std::vector<std::string>& lines, std::string& bytes) {
        // Shuffle: each line with a drawn number in front of the rest of it.
        std::vector<std::string> shuffled;
        shuffled.reserve(planets.size());
        for (const std::string& line : planets) {
            state = state * 134775813u + 1u;
            const auto n = 1 + static_cast<std::uint32_t>(
                                   (static_cast<std::uint64_t>(999999998u) * state) >> 32);
            char digits[16];
            char* end = std::to_chars(digits, digits + sizeof digits, n).ptr;
            std::string s(digits, end);
            s += std::string_view(line).substr(line.find(' '));
            shuffled.push_back(std::move(s));
        }
        // Sorted by the first eight folded bytes, the whole lines where those are equal.
        struct Entry {
            std::uint64_t key;
            std::uint32_t index;
        };
        std::vector<Entry> entries(shuffled.size());
        for (std::uint32_t i = 0; i < shuffled.size(); ++i) {
            std::uint64_t key = 0;
            for (std::size_t c = 0; c < 8; ++c)
                key = key << 8 | (c < shuffled[i].size() ? fold(shuffled[i][c]) : 0u);
            entries[i] = {key, i};
        }
        std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            if (a.key != b.key)
                return a.key < b.key;
            const std::string &x = shuffled[a.index], &y = shuffled[b.index];
            const std::size_t n = std::min(x.size(), y.size());
            for (std::size_t i = 0; i < n; ++i) {
                const unsigned char cx = fold(x[i]), cy = fold(y[i]);
                if (cx != cy)
                    return cx < cy;
            }
            return x.size() != y.size() ? x.size() < y.size() : a.index < b.index;
        });
        lines.clear();
        lines.reserve(shuffled.size());
        std::uint32_t k = 0;
        for (const Entry& e : entries) {
            const std::string& s = shuffled[e.index];
            char digits[16];
            char* end = std::to_chars(digits, digits + sizeof digits, ++k).ptr;
            std::string line(digits, end);
            line += std::string_view(s).substr(s.find(' '));
            lines.push_back(std::move(line));
        }

        bytes.clear();
        bytes += "Vantor PLUS bench game FULL Report Turn 0 \r\n\r\n"
                 "Vantor PLUS version 1.00 - Local qvServer v 1.00\r\n\r\nSize: ";
        appendInt(bytes, mapSize);
        bytes += " Planets: ";
        appendInt(bytes, static_cast<std::int64_t>(lines.size()));
        bytes += " Players: ";
        appendInt(bytes, races);
        bytes += "\r\n\r\nStatus of Players (total ";
        bytes += std::to_string(races * 2); // 2.00 votes a race with the default counts
        bytes += ".00 votes)\r\n\r\nN D W S C P I # M V T\r\n";
        // The status lines in the order of their text ("Race100 " before "Race1000 ").
        std::vector<std::string> names;
        names.reserve(static_cast<std::size_t>(races));
        for (int r = 1; r <= races; ++r) {
            std::string name;
            raceName(name, r);
            names.push_back(std::move(name) + ' ');
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            bytes += name;
            bytes += "1.00 1.00 1.00 1.00 2000.00 2000.00 3 0.00 2.00 ";
            bytes.append(name, 0, name.size() - 1);
            bytes += "\r\n";
        }

        // Buckets by owner: the race number read from the tag, 0 for the uninhabited planets.
        std::vector<std::uint32_t> count(static_cast<std::size_t>(races) + 2, 0);
        std::vector<std::pair<std::uint32_t, std::uint32_t>> owned; // owner, line
        owned.reserve(lines.size());
        for (std::uint32_t i = 0; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            const std::size_t tag = line.rfind("<\\");
            std::uint32_t owner = 0;
            if (line.compare(tag + 2, 4, "Race") == 0)
                std::from_chars(line.data() + tag + 6, line.data() + line.size(), owner);
            owned.emplace_back(owner == 0 ? static_cast<std::uint32_t>(races) + 1 : owner, i);
            ++count[owned.back().first];
        }
        std::vector<std::uint32_t> first(count.size() + 1, 0);
        for (std::size_t o = 0; o < count.size(); ++o)
            first[o + 1] = first[o] + count[o];
        std::vector<std::uint32_t> order(owned.size());
        for (const auto& [owner, line] : owned)
            order[first[owner]++] = line;
        for (std::size_t o = count.size(); o-- > 1;)
            first[o] = first[o - 1];
        first[0] = 0;

        for (int r = 1; r <= races + 1; ++r) {
            const std::uint32_t from = first[static_cast<std::size_t>(r)],
                                to = from + count[static_cast<std::size_t>(r)];
            if (from == to)
                continue;
            const bool uninhabited = r == races + 1;
            bytes += "\r\n";
            if (uninhabited)
                bytes += "Uninhabited";
            else
                raceName(bytes, r);
            bytes += uninhabited ? " Planets\r\n\r\n# X Y N S R $ M\r\n"
                                 : " Planets\r\n\r\n# X Y N S P I R P $ M C L\r\n";
            for (std::uint32_t e = from; e < to; ++e) {
                const std::string& line = lines[order[e]];
                const std::string_view cut = std::string_view(line).substr(0, line.rfind(" <\\"));
                if (!uninhabited) {
                    bytes += cut;
                } else {
                    // # X Y N S, then R, $ and M: fields 1-5, 8, 10 and 11.
                    std::size_t field = 0, start = 0;
                    for (std::size_t i = 0; i <= cut.size(); ++i) {
                        if (i < cut.size() && cut[i] != ' ')
                            continue;
                        ++field;
                        if (field <= 5 || field == 8 || field == 10 || field == 11) {
                            if (start != 0)
                                bytes += ' ';
                            bytes += cut.substr(start, i - start);
                        }
                        start = i + 1;
                    }
                }
                bytes += "\r\n";
            }
        }
    }

  private:
    static unsigned char fold(char c) {
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? static_cast<unsigned char>(u + 32) : u;
    }
    static void appendInt(std::string& out, std::int64_t v) {
        char digits[24];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
    }
    static void raceName(std::string& out, int r) {
        out += "Race";
        if (r < 100)
            out += '0';
        if (r < 10)
            out += '0';
        appendInt(out, r);
    }
};

} // namespace krt::bench
