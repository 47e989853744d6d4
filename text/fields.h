#pragma once

// Field text toolkit: trimming, delimited fields and the number text of every
// file the program writes. Texts are 8-bit Windows-1251 bytes; positions count
// from 1 as the map and report files are described to the game master.

#include <bitset>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace krt {

/// A set of 8-bit character codes that separate fields; any of the 256 codes may be a member.
class DelimiterSet {
  public:
    DelimiterSet() = default;
    DelimiterSet(std::initializer_list<unsigned char> members) {
        for (unsigned char c : members)
            bits_.set(c);
    }
    bool contains(char c) const { return bits_.test(static_cast<unsigned char>(c)); }
    void add(char c) { bits_.set(static_cast<unsigned char>(c)); }

  private:
    std::bitset<256> bits_;
};

/// Space alone: the separator of cluster lines.
extern const DelimiterSet SpaceDelimiters;
/// Tab and space: the separators of planet lines and report rows.
extern const DelimiterSet TabSpaceDelimiters;

/// Field index: 0 is the whole prepared text, fields count from 1.
using FieldIndex = std::uint8_t;

/// Removes leading and trailing spaces (code 32 only; tabs stay).
std::string TrimBlanks(std::string_view text);
/// Removes leading and trailing members of the set.
std::string StripDelimiters(std::string_view text, const DelimiterSet& set);
/// Replaces members of the set (inSet true) or non-members (inSet false) by newChar.
std::string ReplaceChars(std::string_view text, const DelimiterSet& set, bool inSet, char newChar);
/// Fills text with fill up to width, behind it when atEnd, in front otherwise.
/// A width above 255 or a text already that long returns the text unchanged.
std::string PadText(std::string_view text, char fill, int width, bool atEnd);
/// Plain decimal, filled in front up to width when width > 0; never shortened.
std::string PaddedInt(std::int32_t value, int width, char fill = '0');

/// Fixed-point text with exactly `decimals` decimals and "." whatever the locale.
/// Exact halves of the stored double go away from zero; never an exponent.
std::string FixedText(double value, int decimals);
/// Appends FixedText(value, decimals) to `out`, with no string of its own in between.
void AppendFixedText(std::string& out, double value, int decimals);
/// The whole number of hundredths FixedText(value, 2) writes, when value * 100 lies below 2^52
/// in magnitude: the nearest one, an exact half of the stored double going away from zero.
/// False for larger values, NaN and the infinities.
inline bool FixedHundredths(double value, std::int64_t& units);
/// Appends the text of `units` hundredths as FixedText writes it: "-1.25" for -125, "0.05" for
/// 5, "0.00" for 0.
inline void AppendHundredths(std::string& out, std::int64_t units);
/// Writes that text at `to` and returns its end: at most HundredthsMaxChars characters.
inline char* WriteHundredths(char* to, std::int64_t units);
inline constexpr std::size_t HundredthsMaxChars = 24;
/// The value of FixedText(value, 2) as TextToReal reads it back, when that text comes from
/// the whole number of hundredths nearest to the value (|value| below 2^52 / 100): that
/// number divided by 100, one correctly rounded division, as the text's reading is correctly
/// rounded. Nothing for larger values, NaN and the infinities.
bool FixedTwoDecimalsValue(double value, double& readBack);

/// Reads the blank-trimmed text as a real ([sign] digits [. digits] [e [sign] digits]);
/// anything else, or a value that overflows the double range, gives `fallback`.
double TextToReal(std::string_view text, double fallback);
/// Reads the blank-trimmed text as a 32-bit integer ([sign] digits); otherwise `fallback`.
std::int32_t TextToInt(std::string_view text, std::int32_t fallback);

/// Number of fields of the prepared text.
int FieldCount(const DelimiterSet& set, std::string_view text);

struct Field {
    bool found = false;
    std::string text;
    /// 1-based position of the field's first character in the original text; 0 when not found
    /// and for index 0.
    int start = 0;
};

/// Field `index` of the text (0: the whole prepared text).
Field FieldText(const DelimiterSet& set, std::string_view text, FieldIndex index);
/// The field read as a real; 0 when missing or unreadable.
double FieldReal(const DelimiterSet& set, std::string_view text, FieldIndex index);
/// The field read as an integer; 0 when missing or unreadable.
std::int32_t FieldInt(const DelimiterSet& set, std::string_view text, FieldIndex index);

/// Replaces field `index` (1 to 255) by the blank-trimmed newText, or appends it behind
/// " 0" fillers when the line has fewer fields. An empty newText only trims the line.
std::string ReplaceField(const DelimiterSet& set, std::string_view text, FieldIndex index,
                         std::string_view newText);
/// As above with PaddedInt(value, width, '0') as the new text.
std::string ReplaceField(const DelimiterSet& set, std::string_view text, FieldIndex index,
                         std::int32_t value, int width);

namespace detail {
/// Whether the exact value * scale lies toward zero of `product`, its rounded value: the sign of
/// the rounding error, which fma gives exactly.
bool ExactProductTowardZero(double value, double scale, double product);
} // namespace detail

inline bool FixedHundredths(double value, std::int64_t& units) {
    const double product = value * 100;
    if (!(std::fabs(product) < 0x1p52)) // NaN fails too
        return false;
    // Below 2^52 the whole part converts exactly and the fraction is the exact difference.
    const auto whole = static_cast<std::int64_t>(product);
    const double fraction = product - static_cast<double>(whole);
    units = whole;
    if (fraction > 0.5 || fraction < -0.5) {
        units += fraction > 0 ? 1 : -1;
    } else if (fraction == 0.5 || fraction == -0.5) {
        // A product on a half: away from zero unless the exact product lies toward zero of it.
        if (!detail::ExactProductTowardZero(value, 100, product))
            units += fraction > 0 ? 1 : -1;
    }
    return true;
}

inline char* WriteHundredths(char* to, std::int64_t units) {
    if (units < 0)
        *to++ = '-';
    std::uint64_t u =
        units < 0 ? 0 - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);
    // At least three digits ("0.05"); the text is written from its last digit backwards.
    std::size_t digits = 3;
    for (std::uint64_t limit = 1000; digits < 20 && u >= limit; limit *= 10)
        ++digits;
    char* const end = to + digits + 1;
    char* p = end;
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
    *--p = static_cast<char>('0' + u % 10);
    u /= 10;
    *--p = '.';
    while (p != to) {
        *--p = static_cast<char>('0' + u % 10);
        u /= 10;
    }
    return end;
}

inline void AppendHundredths(std::string& out, std::int64_t units) {
    char text[HundredthsMaxChars];
    out.append(text, static_cast<std::size_t>(WriteHundredths(text, units) - text));
}

} // namespace krt
