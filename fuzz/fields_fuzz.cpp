// Fuzz target for the field toolkit: the whole input is one text. Besides "no crash, no
// sanitizer report" it checks what every reader of map lines relies on: the fields FieldCount
// counts are exactly those FieldText finds, at their place in the original text; ReplaceField
// changes the one field it is given; the number readers take exactly their grammar; FixedText
// writes plain fixed-point text that reads back to the value.

#include "fuzz/fuzz_check.h"
#include "text/fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

using namespace krt;

namespace {

bool hasMember(const DelimiterSet& set, std::string_view text) {
    return std::any_of(text.begin(), text.end(), [&](char c) { return set.contains(c); });
}

bool onlyBlanksOrMembers(const DelimiterSet& set, std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [&](char c) { return c == ' ' || set.contains(c); });
}

// The fields of the text: found for every index up to the count, in order, at their start in
// the original text, separated by members of the set, and nothing but blanks and members
// outside them.
void checkFieldScan(const DelimiterSet& set, std::string_view text) {
    const bool blank = TrimBlanks(text).empty();
    const int count = FieldCount(set, text);
    KRT_CHECK(count >= 0);
    KRT_CHECK(!blank || count == 0);

    Field whole = FieldText(set, text, 0);
    KRT_CHECK(whole.found == !blank);
    KRT_CHECK(whole.start == 0);
    if (whole.found)
        KRT_CHECK(whole.text == TrimBlanks(StripDelimiters(TrimBlanks(text), set)));
    else
        KRT_CHECK(whole.text.empty());

    std::size_t previousEnd = 0; // offset behind the previous field
    const int last = std::min(count, 255);
    for (int n = 1; n <= last; ++n) {
        const auto index = static_cast<FieldIndex>(n);
        Field f = FieldText(set, text, index);
        KRT_CHECK(f.found);
        KRT_CHECK(f.start >= 1);
        const auto begin = static_cast<std::size_t>(f.start - 1);
        KRT_CHECK(begin + f.text.size() <= text.size());
        KRT_CHECK(text.substr(begin, f.text.size()) == f.text);
        KRT_CHECK(f.text == TrimBlanks(f.text));
        KRT_CHECK(!hasMember(set, f.text));
        KRT_CHECK(begin >= previousEnd);
        std::string_view gap = text.substr(previousEnd, begin - previousEnd);
        KRT_CHECK(onlyBlanksOrMembers(set, gap));
        if (n > 1)
            KRT_CHECK(hasMember(set, gap));
        previousEnd = begin + f.text.size();

        // The number readers go through the same scan; a few indices show that (each call
        // scans the text again).
        if (n <= 16 || n == last) {
            KRT_CHECK(FieldReal(set, text, index) == TextToReal(f.text, 0.0));
            KRT_CHECK(FieldInt(set, text, index) == TextToInt(f.text, 0));
        }
    }
    if (count <= 255)
        KRT_CHECK(onlyBlanksOrMembers(set, text.substr(previousEnd)));
    if (count < 255) {
        const auto beyond = static_cast<FieldIndex>(count + 1);
        Field f = FieldText(set, text, beyond);
        KRT_CHECK(!f.found);
        KRT_CHECK(f.text.empty());
        KRT_CHECK(f.start == 0);
        KRT_CHECK(FieldReal(set, text, beyond) == 0.0);
        KRT_CHECK(FieldInt(set, text, beyond) == 0);
    }
}

std::vector<std::string> fieldTexts(const DelimiterSet& set, std::string_view text, int count) {
    std::vector<std::string> out;
    for (int n = 1; n <= std::min(count, 255); ++n)
        out.push_back(FieldText(set, text, static_cast<FieldIndex>(n)).text);
    return out;
}

// ReplaceField puts the new text at field n and leaves every other field as it was; behind
// the last field it first fills the missing ones with "0".
void checkReplaceField(const DelimiterSet& set, std::string_view text, std::uint8_t seed) {
    // Every check reads all fields again; a few dozen show the rule as well as 255 would.
    const int count = FieldCount(set, text);
    if (count > 40)
        return;
    std::string value;
    for (const char* candidate : {"7", "Q", "x9", "Drive"})
        if (!hasMember(set, candidate)) {
            value = candidate;
            break;
        }
    if (value.empty())
        return;
    const std::vector<std::string> before = fieldTexts(set, text, count);
    const int indices[] = {1, count, count + 1, count + 1 + seed % 4};
    for (int n : indices) {
        if (n < 1)
            continue;
        const auto index = static_cast<FieldIndex>(n);
        std::string replaced = ReplaceField(set, text, index, value);
        KRT_CHECK(replaced == TrimBlanks(replaced));
        KRT_CHECK(ReplaceField(set, text, index, "  ") == TrimBlanks(text));
        KRT_CHECK(ReplaceField(set, text, index, static_cast<std::int32_t>(seed) - 100, seed % 6) ==
                  ReplaceField(set, text, index,
                               PaddedInt(static_cast<std::int32_t>(seed) - 100, seed % 6, '0')));
        if (n <= count) {
            KRT_CHECK(FieldCount(set, replaced) == count);
            std::vector<std::string> after = fieldTexts(set, replaced, count);
            std::vector<std::string> expected = before;
            expected[static_cast<std::size_t>(n - 1)] = value;
            KRT_CHECK(after == expected);
        } else if (set.contains(' ') && !set.contains('0')) {
            // The fillers and the separator are spaces: with a set that separates at the
            // space they become fields of their own.
            KRT_CHECK(FieldCount(set, replaced) == n);
            std::vector<std::string> after = fieldTexts(set, replaced, n);
            std::vector<std::string> expected = before;
            expected.resize(static_cast<std::size_t>(n - 1), "0");
            expected.push_back(value);
            KRT_CHECK(after == expected);
        }
    }
}

// The grammar of TextToReal, judged by std::from_chars: a leading "+" is taken off (from_chars
// takes none), and no letter but the exponent's may appear (from_chars also reads "inf",
// "nan" and their longer spellings).
void checkTextToReal(std::string_view raw) {
    const double a = TextToReal(raw, -999.25);
    const double b = TextToReal(raw, 31.5);
    KRT_CHECK(std::isfinite(a) && std::isfinite(b));

    std::string t = TrimBlanks(raw);
    std::string_view s = t;
    if (s.size() >= 2 && s[0] == '+' && s[1] != '-' && s[1] != '+')
        s.remove_prefix(1);
    const bool letters = std::any_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z' && c != 'e') || (c >= 'A' && c <= 'Z' && c != 'E');
    });
    double v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    const bool whole = res.ptr == s.data() + s.size() && !s.empty() && !letters;
    if (!whole || (res.ec != std::errc() && res.ec != std::errc::result_out_of_range)) {
        KRT_CHECK(a == -999.25 && b == 31.5);
    } else if (res.ec == std::errc::result_out_of_range) {
        // Overflow is unreadable; underflow reads as a value next to zero.
        KRT_CHECK((a == -999.25 && b == 31.5) ||
                  (a == b && std::fabs(a) <= std::numeric_limits<double>::min()));
    } else {
        KRT_CHECK(a == v && b == v);
    }
}

// The grammar of TextToInt, judged by std::from_chars over 64 bits.
void checkTextToInt(std::string_view raw) {
    const std::int32_t a = TextToInt(raw, -7);
    const std::int32_t b = TextToInt(raw, 11);
    std::string t = TrimBlanks(raw);
    std::string_view s = t;
    if (s.size() >= 2 && s[0] == '+' && s[1] >= '0' && s[1] <= '9')
        s.remove_prefix(1);
    long long v = 0;
    auto res = std::from_chars(s.data(), s.data() + s.size(), v);
    const bool readable = !s.empty() && res.ec == std::errc() && res.ptr == s.data() + s.size() &&
                          v >= std::numeric_limits<std::int32_t>::min() &&
                          v <= std::numeric_limits<std::int32_t>::max();
    if (readable)
        KRT_CHECK(a == v && b == v);
    else
        KRT_CHECK(a == -7 && b == 11);
}

// The correctly rounded text of a finite value, halves away from zero, from the value's exact
// decimal expansion: round the magnitude up when the first dropped digit is 5 or more.
std::string expectedFixed(double value, int decimals) {
    static char buf[1600];
    auto res =
        std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::fixed, 1100);
    std::string exact(buf, res.ptr);
    std::size_t point = exact.find('.');
    std::string kept = exact.substr(0, point + 1 + static_cast<std::size_t>(decimals));
    if (decimals == 0)
        kept.pop_back();
    if (exact[point + 1 + static_cast<std::size_t>(decimals)] >= '5') {
        std::size_t i = kept.size();
        while (i-- > 0) {
            if (kept[i] == '.')
                continue;
            if (kept[i] != '9') {
                ++kept[i];
                break;
            }
            kept[i] = '0';
        }
        if (i == static_cast<std::size_t>(-1))
            kept.insert(0, 1, '1');
    }
    const bool zero = kept.find_first_not_of("0.") == std::string::npos;
    return (value < 0 && !zero ? "-" : "") + kept;
}

void checkFixedText(double value, int decimals) {
    std::string text = FixedText(value, decimals);
    if (!std::isfinite(value))
        return;
    KRT_CHECK(text.find_first_of("eE") == std::string::npos);
    KRT_CHECK(text == expectedFixed(value, decimals));
    const double back = TextToReal(text, std::numeric_limits<double>::quiet_NaN());
    KRT_CHECK(std::isfinite(back));
    std::string appended = "x";
    AppendFixedText(appended, value, decimals);
    KRT_CHECK(appended == "x" + text);
    double hundredths = 0;
    if (decimals == 2 && FixedTwoDecimalsValue(value, hundredths))
        KRT_CHECK(hundredths == back && std::signbit(hundredths) == std::signbit(back));
    if (std::fabs(value) <= 1e12) {
        const double ulp =
            std::nextafter(std::fabs(value), std::numeric_limits<double>::infinity()) -
            std::fabs(value);
        KRT_CHECK(std::fabs(back - value) <= 0.5 * std::pow(10.0, -decimals) + ulp);
    }
}

void checkSmallHelpers(std::string_view text, std::uint8_t seed) {
    std::string trimmed = TrimBlanks(text);
    KRT_CHECK(trimmed.empty() || (trimmed.front() != ' ' && trimmed.back() != ' '));
    KRT_CHECK(TrimBlanks(trimmed) == trimmed);
    KRT_CHECK(text.find(trimmed) != std::string_view::npos);
    KRT_CHECK(ReplaceChars(text, TabSpaceDelimiters, true, '_').size() == text.size());
    KRT_CHECK(!hasMember(TabSpaceDelimiters, ReplaceChars(text, TabSpaceDelimiters, true, '_')));
    const int width = seed;
    std::string padded = PadText(text, '0', width, seed % 2 == 0);
    KRT_CHECK(padded.size() ==
              (width > 255 ? text.size() : std::max(text.size(), static_cast<std::size_t>(width))));
    const std::int32_t number = TextToInt(text, static_cast<std::int32_t>(text.size()));
    if (number >= 0)
        KRT_CHECK(TextToInt(PaddedInt(number, seed % 12), -1) == number);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::uint8_t seed = size ? data[0] : 0;

    std::vector<DelimiterSet> sets{SpaceDelimiters, TabSpaceDelimiters};
    if (size) {
        // Sets made from the input, so that sets without the space and sets with unusual
        // members are scanned too.
        sets.push_back(DelimiterSet{data[0]});
        sets.push_back(DelimiterSet{data[0], data[size - 1], ' '});
    }
    for (const auto& set : sets) {
        checkFieldScan(set, text);
        checkReplaceField(set, text, seed);
    }

    checkTextToReal(text);
    checkTextToInt(text);
    checkSmallHelpers(text, seed);

    const int decimals = seed % 5;
    for (int n = 1, count = std::min(FieldCount(TabSpaceDelimiters, text), 64); n <= count; ++n) {
        std::string field = FieldText(TabSpaceDelimiters, text, static_cast<FieldIndex>(n)).text;
        checkTextToReal(field);
        checkTextToInt(field);
        const double v = TextToReal(field, 0.0);
        checkFixedText(v, 2);
        checkFixedText(v, decimals);
        checkFixedText(v / 100, 2);
    }
    // Raw bit patterns reach every double, NaN, infinities and subnormals included.
    for (std::size_t at = 0; at + sizeof(double) <= size && at < 64; at += sizeof(double)) {
        double v;
        std::memcpy(&v, data + at, sizeof v);
        checkFixedText(v, 2);
        checkFixedText(v, decimals);
    }
    return 0;
}
