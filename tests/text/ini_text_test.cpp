// The INI text without a file: finding and keeping the file's line end.

#include "text/ini_text.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>

using namespace krt;

namespace {

TEST(IniText, LineEndsAreFoundAndKept) {
    const std::pair<std::string, std::string> cases[] = {
        {"a\r\nb\nc\r", "\r\n"}, {"a\nb\r\n", "\n"}, {"a\rb", "\r"}, {"one", "\r\n"}, {"", "\r\n"}};
    for (const auto& [bytes, end] : cases) {
        IniText t = IniFromBytes(bytes);
        EXPECT_EQ(t.lineEnd, end) << bytes;
    }
    EXPECT_EQ(IniToBytes(IniFromBytes("a\rb\r")), "a\rb\r");
    // Mixed line ends take the first one found.
    EXPECT_EQ(IniToBytes(IniFromBytes("a\nb\r\nc")), "a\nb\nc\n");
}

} // namespace
