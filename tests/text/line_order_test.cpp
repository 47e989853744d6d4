#include "text/line_order.h"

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
    EXPECT_EQ(list.lines(), expected);
}

} // namespace
} // namespace krt
