#include "text/packed_lines.h"

#include <gtest/gtest.h>
#include <random>

namespace krt {
namespace {

TEST(PackedLines, DeflatedLinesUnpackToTheSameBytes) {
    // Empty lines, 8-bit bytes and NUL, and a list long enough to be worth deflating.
    LineList list{"", std::string("\xC8\xE3\xF0\xE0\0", 5), ""};
    for (int i = 0; i < 5000; ++i)
        list.add(std::to_string(i) + " 268.00 1694.00 HW-0100-12 1000.00 <\\Race001\\>");
    // Bytes that do not deflate fill more than one block of the deflated stream, and lines
    // longer than 127 and 16383 bytes take lengths of two and three bytes.
    std::mt19937 random(7);
    std::string noise(5 << 20, '\0');
    for (char& c : noise)
        c = static_cast<char>(random());
    const LineList large{noise, noise.substr(0, 200), "", noise.substr(9, 20000)};
    const std::vector<LineList> cases = {LineList{}, LineList{""}, list, large};
    for (const LineList& lines : cases) {
        const PackedLines packed = Pack(lines);
        const std::optional<PackedLines> deflated = packed.deflatedCopy();
        ASSERT_TRUE(deflated);
        EXPECT_TRUE(deflated->isDeflated());
        EXPECT_EQ(deflated->size(), packed.size());
        EXPECT_EQ(deflated->unpack(), lines);
        EXPECT_EQ(deflated->deflatedCopy()->unpack(), lines) << "deflating twice";
    }
    EXPECT_LT(Pack(list).deflatedCopy()->bytes(), Pack(list).bytes() / 2);
}

// Packing a whole list shares its lines rather than copying them; the packed lines still keep
// the lines of their moment when the list changes afterwards, and a part is a copy of its own.
TEST(PackedLines, KeepTheLinesOfTheirMomentWhenTheListChanges) {
    LineList list{"a", "b", "c"};
    const PackedLines whole = Pack(list);
    const PackedLines middle(list, 1, 2);
    EXPECT_TRUE(whole.lines().sharesWith(list));
    list.put(1, "changed, and longer than before");
    list.remove(0);
    list.add("d");
    EXPECT_FALSE(whole.lines().sharesWith(list));
    EXPECT_EQ(whole.unpack(), (LineList{"a", "b", "c"}));
    EXPECT_EQ(middle.unpack(), LineList{"b"});
    EXPECT_EQ(list, (LineList{"changed, and longer than before", "c", "d"}));
}

} // namespace
} // namespace krt
