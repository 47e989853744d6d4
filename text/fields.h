#pragma once

// Field text toolkit: trimming, delimited fields and the number text of every
// file the program writes. Texts are 8-bit Windows-1251 bytes; positions count
// from 1 as the map and report files are described to the game master.

#include <bitset>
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

} // namespace krt
