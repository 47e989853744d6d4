#include "text/line_order.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>

namespace krt {
namespace {

TEST(SortedLess, CaseIsIgnoredForAsciiAndCyrillic) {
    struct Case {
        const char* upper;
        const char* lower;
    };
    // Windows-1251 bytes: А/а, Я/я, Ё/ё, Ї/ї, Ў/ў, Ѓ/ѓ, Ј/ј, Ґ/ґ.
    const Case pairs[] = {
        {"ABC", "abc"},   {"\xC0", "\xE0"},       {"\xDF", "\xFF"}, {"\xA8", "\xB8"},
        {"\xAF", "\xBF"}, {"\xA1", "\xA2"},       {"\x81", "\x83"}, {"\xA3", "\xBC"},
        {"\xA5", "\xB4"}, {"Race001", "rACE001"},
    };
    for (const auto& c : pairs) {
        EXPECT_FALSE(SortedLess(c.upper, c.lower)) << c.upper;
        EXPECT_FALSE(SortedLess(c.lower, c.upper)) << c.lower;
    }
}

TEST(SortedLess, OrdersBytesAfterFolding) {
    struct Case {
        const char* less;
        const char* greater;
    };
    const Case cases[] = {
        {"1 a", "10 a"},          // the space before every digit
        {"1", "1 "},              // a line that starts another comes first
        {"12093 x", "5540021 x"}, // numbers order as text
        {"5540021 x", "734512987 x"},
        {"734512987 x", "98 x"},
        {"a", "B"}, // case does not lift upper-case letters
        {"_", "a"}, // letters compare lower-cased: "_" before "a" and "A"
        {"_", "A"},
        {"\xC0", "\xC1"}, // А before Б
        {"\xE0", "\xC1"}, // а before Б
        {"z", "\xC0"},    // Cyrillic after ASCII
        {"\xB8", "\xC0"}, // ё (as Windows-1251 byte 0xB8) before А
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(SortedLess(c.less, c.greater)) << c.less << " < " << c.greater;
        EXPECT_FALSE(SortedLess(c.greater, c.less)) << c.greater << " > " << c.less;
    }
}

TEST(SortLines, StableForLinesEqualButForCase) {
    LineList list{"98 t", "b one", "1 a", "B ONE", "10 a", "b One", "\xE0", "a", "\xC0"};
    SortLines(list);
    const std::vector<std::string> expected{"1 a",   "10 a",  "98 t", "a",   "b one",
                                            "B ONE", "b One", "\xE0", "\xC0"};
    EXPECT_EQ(list.toStrings(), expected);
}

} // namespace
} // namespace krt

namespace krt {
namespace {

TEST(SortLines, SameOrderAsAStableSortByTheComparison) {
    // Short lines over a small alphabet give many prefixes, case twins, NUL bytes and lines
    // that agree in their first eight bytes, where the sort must fall back to whole lines.
    const char alphabet[] = {' ', '0', '1', '9', 'a', 'A', '_', '\0', '\xC0', '\xE0', '\xA8'};
    std::uint32_t state = 12345;
    auto next = [&](std::uint32_t n) {
        state = state * 134775813u + 1u;
        return static_cast<std::uint32_t>((std::uint64_t{state} * n) >> 32);
    };
    LineList list;
    for (int k = 0; k < 3000; ++k) {
        std::string line = k % 3 == 0 ? "Race0010" : "";
        const std::uint32_t length = next(12);
        for (std::uint32_t i = 0; i < length; ++i)
            line += alphabet[next(sizeof alphabet)];
        list.add(line);
    }
    std::vector<std::string> expected = list.toStrings();
    std::stable_sort(expected.begin(), expected.end(),
                     [](const std::string& a, const std::string& b) { return SortedLess(a, b); });
    SortLines(list);
    EXPECT_EQ(list.toStrings(), expected);
}

} // namespace
} // namespace krt

namespace krt {
namespace {

// A long list sorted in parts, with events between them, takes the order of the sort in one go:
// lines split into a head and a tail, many of them equal in their first eight bytes and many
// equal but for case or altogether, which keep their old order.
TEST(SortedOrder, InPartsWithEventsBetweenGivesTheSameOrder) {
    std::uint32_t state = 2024;
    auto next = [&](std::uint32_t n) {
        state = state * 134775813u + 1u;
        return static_cast<std::uint32_t>((std::uint64_t{state} * n) >> 32);
    };
    const char* const tails[] = {" a", " A", " b", "", " a b"};
    std::vector<std::string> heads;
    for (std::uint32_t k = 0; k < 200000; ++k)
        heads.push_back(std::to_string(100000000 + next(5000)) +
                        (next(2) != 0u ? "" : std::to_string(next(10))));
    std::vector<SplitLine> lines;
    for (const std::string& head : heads)
        lines.push_back({head, tails[next(5)]});
    int events = 0;
    const std::vector<std::uint32_t> inParts = SortedOrder(lines, [&] { ++events; });
    EXPECT_GT(events, 4);
    EXPECT_EQ(inParts, SortedOrder(lines));
    std::vector<std::uint32_t> stable(lines.size());
    for (std::uint32_t k = 0; k < stable.size(); ++k)
        stable[k] = k;
    auto whole = [&](std::uint32_t k) {
        return std::string(lines[k].head) + std::string(lines[k].tail);
    };
    std::stable_sort(stable.begin(), stable.end(), [&](std::uint32_t a, std::uint32_t b) {
        return SortedLess(whole(a), whole(b));
    });
    EXPECT_EQ(inParts, stable);
}

} // namespace
} // namespace krt
