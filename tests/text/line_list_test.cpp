#include "text/line_list.h"

#include <gtest/gtest.h>

using namespace krt;

namespace {

struct SplitCase {
    std::string bytes;
    std::vector<std::string> lines;
};

TEST(LinesFromBytes, EndsLinesAtCrLfOrCrLf) {
    const SplitCase cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\rc\r", {"a", "b", "c"}},
        {"a\nb\n", {"a", "b"}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\r\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
        {std::string("x\0y\xE9\xFF\r\n", 7), {std::string("x\0y\xE9\xFF", 5)}},
        {"\r", {""}},
        {"  \t \r\n", {"  \t "}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LinesFromBytes(c.bytes).lines(), c.lines) << '"' << c.bytes << '"';
}

TEST(LinesToBytes, WritesCrLfAfterEveryLine) {
    EXPECT_EQ(LinesToBytes(LineList{}), "");
    EXPECT_EQ(LinesToBytes(LineList{"a", "", "b"}), "a\r\n\r\nb\r\n");
    EXPECT_EQ(LinesToBytes(LineList{""}), "\r\n");
}

TEST(LinesToBytes, WhatTheProgramWroteLoadsBackAndSavesToTheSameBytes) {
    LineList list{"20.20 33.33 1", "", std::string("\xC8\xE3\xF0\xE0\0", 5), "  x  "};
    std::string bytes = LinesToBytes(list);
    LineList again = LinesFromBytes(bytes);
    EXPECT_EQ(again, list);
    EXPECT_EQ(LinesToBytes(again), bytes);
}

TEST(LineList, EditsInPlace) {
    LineList a{"1", "2", "3"};
    a.remove(1);
    a.put(0, "one");
    a.add("4");
    EXPECT_EQ(a.lines(), (std::vector<std::string>{"one", "3", "4"}));
    LineList b{"x"};
    b.append(a);
    EXPECT_EQ(b.count(), 4);
    b.assign(a);
    EXPECT_EQ(b, a);
    b.clear();
    EXPECT_TRUE(b.empty());
}

} // namespace
