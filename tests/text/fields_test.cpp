/*
 * Checks the text helpers that trim and pad, turn numbers into text and back without regard to
 * locale, and find, count or replace fields split by a delimiter set. Most tests run a table of
 * inputs through one function and add the input to the failure message. Number readers are given a
 * default that shows when a text was refused. Field numbers and positions count from 1, with index
 * 0 meaning the whole text. One test changes the locale of the whole process and sets it back at
 * its end.
 */
#include "text/fields.h"

#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace krt;

namespace {

// References rather than copies, so the case tables below can hold the addresses of the shared
// sets.
const DelimiterSet& Space = SpaceDelimiters;
const DelimiterSet& TabSpace = TabSpaceDelimiters;

TEST(TrimBlanks, RemovesSpacesOnlyAtBothEnds) {
    EXPECT_EQ(TrimBlanks("  a b  "), "a b");
    // A tab is not a blank here, so the tabs at both ends also shield the space inside.
    // StripDelimiters, further down, removes whatever its set holds.
    EXPECT_EQ(TrimBlanks("\ta \t"), "\ta \t");
    EXPECT_EQ(TrimBlanks(" \ta"), "\ta");
    EXPECT_EQ(TrimBlanks("   "), "");
    EXPECT_EQ(TrimBlanks(""), "");
    EXPECT_EQ(StripDelimiters("\t a b \t", TabSpace), "a b");
    EXPECT_EQ(StripDelimiters(",,x,", DelimiterSet{','}), "x");
}

TEST(ReplaceChars, KeepsLengthAndHonoursTheInSetFlag) {
    DelimiterSet bad{' ', '/', ':'};
    EXPECT_EQ(ReplaceChars("a b/c:d", bad, true, '_'), "a_b_c_d");
    // With the flag false the choice is reversed: the letters, being outside the set, become dots,
    // while the space and slash stay.
    EXPECT_EQ(ReplaceChars("a b/c", bad, false, '.'), ". ./.");
    EXPECT_EQ(ReplaceChars("", bad, true, '_'), "");
}

TEST(PadText, FillsInFrontOrBehindUpTo255) {
    EXPECT_EQ(PadText("7", '0', 3, false), "007");
    EXPECT_EQ(PadText("7", '.', 3, true), "7..");
    EXPECT_EQ(PadText("1234", '0', 3, false), "1234");
    // A width above 255 means no padding at all, not padding cut off at 255.
    EXPECT_EQ(PadText("x", '0', 256, false), "x");
    EXPECT_EQ(PadText("x", '0', 255, false).size(), 255u);
    EXPECT_EQ(PaddedInt(7, 3), "007");
    EXPECT_EQ(PaddedInt(1234, 3), "1234");
    EXPECT_EQ(PaddedInt(5, 0), "5");
    EXPECT_EQ(PaddedInt(-5, 0), "-5");
    EXPECT_EQ(PaddedInt(42, 4, ' '), "  42");
    // The magnitude of this value does not fit in 32 bits, so simply negating it before writing
    // the digits would overflow.
    EXPECT_EQ(PaddedInt(std::numeric_limits<std::int32_t>::min(), 0), "-2147483648");
}

struct FixedCase {
    double value;
    const char* text;
};

// Rounding goes by the stored double: 12.625 is an exact tie and goes up, while 2.675 is stored
// just below the half and gives 2.67. A result that rounds to zero loses its minus sign.
TEST(FixedText, TwoDecimalsHalvesAwayFromZero) {
    const FixedCase cases[] = {
        {1000, "1000.00"},
        {0, "0.00"},
        {33.3333, "33.33"},
        {12.625, "12.63"},
        {0.125, "0.13"},
        {-0.125, "-0.13"},
        {2.675, "2.67"},
        {0.375, "0.38"},
        {-2.5, "-2.50"},
        {1.005, "1.00"},
        {-0.001, "0.00"},
        {-0.0, "0.00"},
        {1e21, "1000000000000000000000.00"},
        {123456789.125, "123456789.13"},
        {5e-324, "0.00"},
        {-12.5, "-12.50"},
        {99.995, "100.00"},
        {0.005, "0.01"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedText(c.value, 2), c.text) << c.value;
    // With no decimals the point is left out too. Rounding halves to even would give 2 here.
    EXPECT_EQ(FixedText(2.5, 0), "3");
    EXPECT_EQ(FixedText(0.0625, 3), "0.063");
}

TEST(FixedText, HalvesGoAwayFromZeroAtEveryMagnitude) {
    // From 2^46 on a double's neighbours lie more than 0.01 apart, so a tie must be settled on
    // the digits, not by moving the value.
    const FixedCase cases[] = {
        {std::ldexp(1.0, 46) + 0.125, "70368744177664.13"},
        {std::ldexp(1.0, 47) + 0.375, "140737488355328.38"},
        {-(std::ldexp(1.0, 48) + 0.625), "-281474976710656.63"},
        {std::ldexp(1.0, 49) + 0.875, "562949953421312.88"},
        {-9.995, "-9.99"}, // stored as -9.99499...: no tie
        {-0.375, "-0.38"},
        {9.875, "9.88"},
        {-99.875, "-99.88"},
        // Stored just below or above the half, though value * 100 rounds to the half itself.
        {0.015, "0.01"},
        {-0.015, "-0.01"},
        {0.025, "0.03"},
        {-0.025, "-0.03"},
        {1234.185, "1234.18"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FixedText(c.value, 2), c.text) << c.value;
    EXPECT_EQ(FixedText(9.5, 0), "10");
    EXPECT_EQ(FixedText(-0.5, 0), "-1");
    // Between 2^51 and 2^52 doubles are 0.5 apart, so this is the largest range in which a half
    // can still occur.
    EXPECT_EQ(FixedText(std::ldexp(1.0, 51) + 0.5, 0), "2251799813685249");
    EXPECT_EQ(FixedText(0.9375, 3), "0.938");
}

TEST(FixedText, NeverAnExponentForAnyFiniteValue) {
    std::string big = FixedText(std::numeric_limits<double>::max(), 2);
    // The largest double has 309 digits before the point; the other three characters are the point
    // and two decimals.
    EXPECT_EQ(big.size(), 309u + 3u);
    EXPECT_EQ(big.find_first_of("eE"), std::string::npos);
    EXPECT_EQ(FixedText(-1e300, 2).substr(0, 3), "-10");
}

// The generator keeps a planet's position as the value its written text reads back as, without
// reading the text: the two must never differ, at ties, near zero and up to the largest value.
TEST(FixedText, TwoDecimalsValueIsWhatTheTextReadsBackAs) {
    // The last two inputs lie just inside the accepted range, whose limit is near 2^52 / 100,
    // about 4.5e13.
    for (double v : {0.125, -0.125, 2.675, 1.005, -0.004, -0.0, 0.0, 99.995, 1234.565, -98.5,
                     1e13 + 0.015, std::ldexp(1.0, 52) / 100 - 1, -std::ldexp(1.0, 52) / 101}) {
        double value = 1;
        ASSERT_TRUE(FixedTwoDecimalsValue(v, value)) << v;
        const double back = TextToReal(FixedText(v, 2), 1);
        EXPECT_EQ(value, back) << v;
        // Zero and negative zero compare equal, so the sign needs its own check: -0.004 is written
        // as 0.00 and must give a positive zero.
        EXPECT_EQ(std::signbit(value), std::signbit(back)) << v;
    }
    // A refused value must leave the output alone. All four calls share this variable, so a write
    // by one of them shows in the check after the loop.
    double untouched = 7;
    for (double v : {std::ldexp(1.0, 52) / 100 + 1, 1e300, std::numeric_limits<double>::quiet_NaN(),
                     -std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(FixedTwoDecimalsValue(v, untouched)) << v;
    EXPECT_EQ(untouched, 7);
}

TEST(FixedText, IgnoresACommaDecimalLocale) {
    const char* names[] = {"de_DE.UTF-8", "de_DE", "ru_RU.UTF-8", "fr_FR.UTF-8"};
    const char* set = nullptr;
    // setlocale returns null for a locale that is not installed and changes nothing, so the first
    // name that works is kept.
    for (const char* n : names)
        if ((set = std::setlocale(LC_ALL, n)))
            break;
    if (!set)
        GTEST_SKIP() << "no comma-decimal locale installed";
    ASSERT_EQ(std::string(std::localeconv()->decimal_point), ",");
    EXPECT_EQ(FixedText(12.625, 2), "12.63");
    EXPECT_EQ(TextToReal("12.5", -1), 12.5);
    EXPECT_EQ(TextToReal("12,5", -1), -1);
    // The locale belongs to the whole process; left as it was, it would reach the tests that run
    // later.
    std::setlocale(LC_ALL, "C");
}

struct RealCase {
    const char* text;
    double expected; // -999.25 stands for "the default"
};

TEST(TextToReal, ReadsExactlyTheNumberGrammar) {
    // This default is exact in binary, so comparing with == is sound. The last row reads the same
    // number from text and therefore cannot tell success from refusal.
    const double d = -999.25;
    const RealCase cases[] = {
        {"  12.5 ", 12.5}, {"", d},       {"x", d},      {"7", 7},      {"+7", 7},
        {"-7.25", -7.25},  {".5", 0.5},   {"5.", 5},     {"1e3", 1000}, {"1E+3", 1000},
        {"2.5e-1", 0.25},  {"1,5", d},    {"1\t", d},    {"\t1", d},    {"inf", d},
        {"nan", d},        {"INF", d},    {"0x1p3", d},  {"+", d},      {"-", d},
        {".", d},          {"+.", d},     {"1e", d},     {"1e+", d},    {"1 2", d},
        {"1e999", d},      {"-1e999", d}, {"1e-999", 0}, {"--1", d},    {"1.2.3", d},
        {"-999.25", d},
    };
    // Spaces around the number are allowed, tabs are not. Overflow such as 1e999 gives the
    // default, but underflow such as 1e-999 gives 0.
    for (const auto& c : cases)
        EXPECT_EQ(TextToReal(c.text, d), c.expected) << '"' << c.text << '"';
}

TEST(TextToInt, ReadsSignAndDigitsInThe32BitRange) {
    EXPECT_EQ(TextToInt(" 3 ", 0), 3);
    EXPECT_EQ(TextToInt("1.0", 0), 0);
    EXPECT_EQ(TextToInt("+12", 0), 12);
    EXPECT_EQ(TextToInt("-12", 0), -12);
    EXPECT_EQ(TextToInt("2147483647", 0), 2147483647);
    EXPECT_EQ(TextToInt("-2147483648", 0), std::numeric_limits<std::int32_t>::min());
    // One past the largest value is refused, neither wrapped nor clamped, while the negative side
    // reaches one further.
    EXPECT_EQ(TextToInt("2147483648", -1), -1);
    EXPECT_EQ(TextToInt("-2147483649", -1), -1);
    EXPECT_EQ(TextToInt("99999999999999999999", -1), -1);
    // The whole text must be a number: reading only the start of "1e3" or "1 2" would return 1
    // instead of -7.
    for (const char* bad : {"", " ", "+", "-", "1e3", "\t1", "1\t", "0x10", "1 2", "+-1", "a"})
        EXPECT_EQ(TextToInt(bad, -7), -7) << '"' << bad << '"';
}

TEST(FieldScan, CountsFieldsOfThePreparedText) {
    EXPECT_EQ(FieldCount(Space, ""), 0);
    EXPECT_EQ(FieldCount(Space, "  a   b  "), 2);
    // A run of delimiters separates once, so no empty field arises between the two tabs. For
    // Space, on the next line, tabs are ordinary characters.
    EXPECT_EQ(FieldCount(TabSpace, "a\t\tb"), 2);
    EXPECT_EQ(FieldCount(Space, "a\t\tb"), 1);
    EXPECT_EQ(FieldCount(TabSpace, "\t \t"), 0);
}

// The start is counted in the untrimmed text; it is 0 when nothing is found and also for index 0.
struct FieldCase {
    const DelimiterSet* set;
    const char* text;
    int index;
    bool found;
    const char* field;
    int start;
};

TEST(FieldText, FindsFieldsWithPositionsInTheOriginalText) {
    const FieldCase cases[] = {
        {&Space, "10.00 20.00 1", 3, true, "1", 13},
        {&Space, "10.00 20.00 1", 4, false, "", 0},
        {&Space, "10.00 20.00 1", 0, true, "10.00 20.00 1", 0},
        {&Space, "  10.00 20.00 1", 1, true, "10.00", 3},
        {&Space, "  10.00   20.00 1  ", 2, true, "20.00", 11},
        {&Space, "   ", 0, false, "", 0},
        {&Space, "", 1, false, "", 0},
        {&Space, "a\tb c", 1, true, "a\tb", 1},
        {&TabSpace, "\t a\tb ", 2, true, "b", 5},
        {&TabSpace, "\t a\tb ", 0, true, "a\tb", 0},
    };
    for (const auto& c : cases) {
        // For "\t a\tb " field 2 is the b at position 5, since the leading tab and space still
        // count.
        Field f = FieldText(*c.set, c.text, static_cast<FieldIndex>(c.index));
        EXPECT_EQ(f.found, c.found) << c.text << " #" << c.index;
        EXPECT_EQ(f.text, c.field) << c.text << " #" << c.index;
        EXPECT_EQ(f.start, c.start) << c.text << " #" << c.index;
    }
    // A set without the space can have a field made only of blanks: it is counted, so it is
    // found, with an empty text at its first character.
    const DelimiterSet comma{','};
    ASSERT_EQ(FieldCount(comma, "a,  ,b"), 3);
    Field blank = FieldText(comma, "a,  ,b", 2);
    EXPECT_TRUE(blank.found);
    EXPECT_EQ(blank.text, "");
    EXPECT_EQ(blank.start, 3);
    EXPECT_EQ(FieldText(comma, "a,  ,b", 3).text, "b");
    // The blank field has an empty text, so nothing is taken out: x goes in at position 3 and both
    // blanks stay behind it.
    EXPECT_EQ(ReplaceField(comma, "a,  ,b", 2, "x"), "a,x  ,b");
    // Index 0 of a text made only of delimiters: found, but the prepared text is empty.
    Field f = FieldText(TabSpace, " \t ", 0);
    EXPECT_TRUE(f.found);
    EXPECT_EQ(f.text, "");
}

TEST(FieldText, ReadsNumbersOrZero) {
    // A comma is no decimal point, so 1,5 is one unreadable field and gives 0, just as a missing
    // field does.
    EXPECT_EQ(FieldReal(Space, "1,5 2", 1), 0);
    EXPECT_EQ(FieldReal(Space, "1,5 2", 2), 2);
    EXPECT_EQ(FieldInt(Space, "7.0", 1), 0);
    EXPECT_EQ(FieldInt(Space, "7 8", 3), 0);
    EXPECT_EQ(FieldReal(TabSpace, "1\t2.5", 2), 2.5);
}

struct ReplaceCase {
    const char* text;
    int index;
    const char* value;
    const char* expected;
};

// Setting field 5 of "1 2" fills fields 3 and 4 with 0. A blank value removes nothing and only
// trims the text; otherwise the value is trimmed and the inner spacing kept.
TEST(ReplaceField, ReplacesInPlaceOrAppendsWithZeroFillers) {
    const ReplaceCase cases[] = {
        {"1 22 3", 2, "7", "1 7 3"},
        {"1 2", 3, "9", "1 2 9"},
        {"1 2", 5, "9", "1 2 0 0 9"},
        {"", 2, "9", "0 9"},
        {"  1 2  ", 1, "", "1 2"},
        {"  1 2  ", 1, "   ", "1 2"},
        {" 1   22 3 ", 2, " 777 ", "1   777 3"},
        {"a", 1, "b", "b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceField(Space, c.text, static_cast<FieldIndex>(c.index), c.value),
                  c.expected)
            << '"' << c.text << "\" #" << c.index;
}

TEST(ReplaceField, IntegerFormWritesPlanetNumbers) {
    EXPECT_EQ(ReplaceField(TabSpace, "3 10.00 20.00 N-1234-56", 1, 7, 0),
              "7 10.00 20.00 N-1234-56");
    EXPECT_EQ(ReplaceField(TabSpace, "  3 10.00", 1, 7, 0), "7 10.00");
    // The tab after the replaced field survives; only the field itself is rewritten.
    EXPECT_EQ(ReplaceField(TabSpace, "3\t10.00", 1, 123456, 0), "123456\t10.00");
    EXPECT_EQ(ReplaceField(TabSpace, "", 1, 5, 0), "5");
    // The last argument is a minimum width filled with zeros, so 5 becomes 005. A field appended
    // at the end is joined with a space.
    EXPECT_EQ(ReplaceField(TabSpace, "x", 2, 5, 3), "x 005");
}

} // namespace
