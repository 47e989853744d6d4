#include "text/line_order.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace krt {

namespace {

// The core holds no Qt and the C++ locales for Windows-1251 are not installed everywhere, so
// the code page's upper/lower pairs are listed here once.
constexpr std::array<unsigned char, 256> MakeLowerTable() {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c);
    for (int c = 'A'; c <= 'Z'; ++c)
        t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c - 'A' + 'a');
    for (int c = 0xC0; c <= 0xDF; ++c) // А..Я -> а..я
        t[static_cast<std::size_t>(c)] = static_cast<unsigned char>(c + 0x20);
    constexpr unsigned char pairs[][2] = {
        {0x80, 0x90}, // Ђ ђ
        {0x81, 0x83}, // Ѓ ѓ
        {0x8A, 0x9A}, // Љ љ
        {0x8C, 0x9C}, // Њ њ
        {0x8D, 0x9D}, // Ќ ќ
        {0x8E, 0x9E}, // Ћ ћ
        {0x8F, 0x9F}, // Џ џ
        {0xA1, 0xA2}, // Ў ў
        {0xA3, 0xBC}, // Ј ј
        {0xA5, 0xB4}, // Ґ ґ
        {0xA8, 0xB8}, // Ё ё
        {0xAA, 0xBA}, // Є є
        {0xAF, 0xBF}, // Ї ї
        {0xB2, 0xB3}, // І і
        {0xBD, 0xBE}, // Ѕ ѕ
    };
    for (const auto& p : pairs)
        t[p[0]] = p[1];
    return t;
}

constexpr std::array<unsigned char, 256> kLower = MakeLowerTable();

} // namespace

bool SortedLess(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char ca = kLower[static_cast<unsigned char>(a[i])];
        unsigned char cb = kLower[static_cast<unsigned char>(b[i])];
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

namespace {

// Byte i of the line head + tail.
char ByteAt(const SplitLine& l, std::size_t i) {
    return i < l.head.size() ? l.head[i] : l.tail[i - l.head.size()];
}

// SortedLess of the two lines written out.
bool SplitLess(const SplitLine& a, const SplitLine& b) {
    const std::size_t na = a.head.size() + a.tail.size(), nb = b.head.size() + b.tail.size();
    if (a.tail.empty() && b.tail.empty())
        return SortedLess(a.head, b.head);
    const std::size_t n = std::min(na, nb);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char ca = kLower[static_cast<unsigned char>(ByteAt(a, i))];
        unsigned char cb = kLower[static_cast<unsigned char>(ByteAt(b, i))];
        if (ca != cb)
            return ca < cb;
    }
    return na < nb;
}

} // namespace

std::vector<std::uint32_t> SortedOrder(const std::vector<SplitLine>& lines,
                                       const std::function<void()>& between) {
    // Long lists (a whole planet list) are sorted as small keys: the first eight folded bytes
    // of each line, big-endian, decide most comparisons without touching the line itself;
    // equal keys fall back to the full comparison, and equal lines to their old position.
    struct Entry {
        std::uint64_t key;
        std::uint32_t index;
    };
    std::vector<Entry> entries(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const SplitLine& line = lines[k];
        const std::size_t size = line.head.size() + line.tail.size();
        std::uint64_t key = 0;
        for (std::size_t i = 0; i < 8; ++i)
            key =
                (key << 8) | (i < size ? kLower[static_cast<unsigned char>(ByteAt(line, i))] : 0u);
        entries[k] = {key, static_cast<std::uint32_t>(k)};
    }
    // No two entries compare equal (the old positions differ), so every way of sorting them
    // gives this one order.
    const auto less = [&](const Entry& a, const Entry& b) {
        if (a.key != b.key)
            return a.key < b.key;
        const SplitLine& la = lines[a.index];
        const SplitLine& lb = lines[b.index];
        if (SplitLess(la, lb))
            return true;
        if (SplitLess(lb, la))
            return false;
        return a.index < b.index;
    };
    // With events wanted, a long list is sorted in runs of kRun entries, which are then merged
    // two by two, pass by pass; the events come after each run and each merge, the largest of
    // which is the last, a linear pass over all entries (some 15 ms for a million and a half).
    constexpr std::size_t kRun = std::size_t{1} << 16;
    const std::size_t n = entries.size();
    if (!between || n <= 2 * kRun) {
        std::sort(entries.begin(), entries.end(), less);
    } else {
        for (std::size_t from = 0; from < n; from += kRun) {
            std::sort(entries.begin() + static_cast<std::ptrdiff_t>(from),
                      entries.begin() + static_cast<std::ptrdiff_t>(std::min(n, from + kRun)),
                      less);
            between();
        }
        std::vector<Entry> merged(n);
        for (std::size_t run = kRun; run < n; run *= 2) {
            for (std::size_t from = 0; from < n; from += 2 * run) {
                const auto at = [&](std::size_t k) {
                    return entries.begin() + static_cast<std::ptrdiff_t>(std::min(n, k));
                };
                std::merge(at(from), at(from + run), at(from + run), at(from + 2 * run),
                           merged.begin() + static_cast<std::ptrdiff_t>(from), less);
                between();
            }
            entries.swap(merged);
        }
    }
    std::vector<std::uint32_t> order(entries.size());
    for (std::size_t k = 0; k < entries.size(); ++k)
        order[k] = entries[k].index;
    return order;
}

void SortLines(LineList& list) {
    std::vector<SplitLine> split(static_cast<std::size_t>(list.count()));
    for (std::size_t k = 0; k < split.size(); ++k)
        split[k].head = list.get(static_cast<int>(k));
    list.reorder(SortedOrder(split));
}

} // namespace krt
