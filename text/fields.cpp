#include "text/fields.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <locale.h>
#include <stdlib.h>
#include <system_error>

namespace krt {

const DelimiterSet SpaceDelimiters{' '};
const DelimiterSet TabSpaceDelimiters{'\t', ' '};

namespace {

// Offsets of the prepared text inside the original: blanks, then delimiters, then blanks
// again are cut from both ends. Returns [begin, end) as offsets into `text`.
std::pair<std::size_t, std::size_t> preparedRange(std::string_view text, const DelimiterSet& set) {
    std::size_t b = 0, e = text.size();
    auto trimBlanks = [&] {
        while (e > b && text[e - 1] == ' ')
            --e;
        while (b < e && text[b] == ' ')
            ++b;
    };
    trimBlanks();
    while (e > b && set.contains(text[e - 1]))
        --e;
    while (b < e && set.contains(text[b]))
        ++b;
    trimBlanks();
    return {b, e};
}

struct Run {
    std::size_t begin; // offset in the original text
    std::size_t length;
};

// Walks the prepared text's fields; `visit` returns true to stop. Returns the number of
// fields seen (including the one that stopped the walk).
template <class Visit> int scanFields(std::string_view text, const DelimiterSet& set, Visit visit) {
    auto [b, e] = preparedRange(text, set);
    int count = 0;
    std::size_t i = b;
    while (i < e) {
        while (i < e && set.contains(text[i]))
            ++i;
        if (i >= e)
            break;
        std::size_t start = i;
        while (i < e && !set.contains(text[i]))
            ++i;
        ++count;
        if (visit(Run{start, i - start}))
            break;
    }
    return count;
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The C locale, so that strtod reads "." whatever the user's locale says.
locale_t cLocale() {
    static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

// The text without leading and trailing spaces, as a view into it.
std::string_view trimmedView(std::string_view text) {
    std::size_t b = 0, e = text.size();
    while (e > b && text[e - 1] == ' ')
        --e;
    while (b < e && text[b] == ' ')
        ++b;
    return text.substr(b, e - b);
}

// Adds one unit in the last place to a decimal text, away from zero: "12.62" gives "12.63",
// "-9.99" gives "-10.00".
void addLastPlaceUnit(std::string& text) {
    for (std::size_t i = text.size(); i-- > 0;) {
        char& c = text[i];
        if (c == '.')
            continue;
        if (c == '-') {
            text.insert(i + 1, 1, '1');
            return;
        }
        if (c != '9') {
            ++c;
            return;
        }
        c = '0';
    }
    text.insert(0, 1, '1');
}

} // namespace

std::string TrimBlanks(std::string_view text) {
    return std::string(trimmedView(text));
}

std::string StripDelimiters(std::string_view text, const DelimiterSet& set) {
    std::size_t b = 0, e = text.size();
    while (e > b && set.contains(text[e - 1]))
        --e;
    while (b < e && set.contains(text[b]))
        ++b;
    return std::string(text.substr(b, e - b));
}

std::string ReplaceChars(std::string_view text, const DelimiterSet& set, bool inSet, char newChar) {
    std::string out(text);
    for (char& c : out)
        if (set.contains(c) == inSet)
            c = newChar;
    return out;
}

std::string PadText(std::string_view text, char fill, int width, bool atEnd) {
    if (width > 255 || static_cast<long>(text.size()) >= width)
        return std::string(text);
    std::string pad(static_cast<std::size_t>(width) - text.size(), fill);
    return atEnd ? std::string(text) + pad : pad + std::string(text);
}

std::string PaddedInt(std::int32_t value, int width, char fill) {
    std::string plain = std::to_string(value);
    return width > 0 ? PadText(plain, fill, width, false) : plain;
}

// Exact powers of ten for the fast path of FixedText.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

namespace {

// The whole number of 10^-decimals units nearest to the value, halves of the exact stored
// double away from zero, when the scaled value lies below 2^52. fma gives the product's
// rounding error exactly, and only a product that lands on a half needs it: the exact product
// then lies below the half (toward zero), on it (a tie, away from zero) or above it. Every
// half below 2^52 is a double, so a product that is no half rounds like the exact one.
bool fixedUnits(double value, int decimals, std::int64_t& units) {
    if (decimals >= static_cast<int>(std::size(kPowersOfTen)))
        return false;
    const double scale = kPowersOfTen[decimals];
    const double product = value * scale;
    if (!(std::fabs(product) < 0x1p52)) // NaN fails too
        return false;
    double rounded = std::round(product); // halves away from zero
    if (std::fabs(product - std::trunc(product)) == 0.5 &&
        detail::ExactProductTowardZero(value, scale, product))
        rounded = std::trunc(product);
    units = static_cast<std::int64_t>(rounded);
    return true;
}

// Digits of |n|, at least decimals + 1 of them, with the point before the last `decimals`; a
// value that rounds to zero is written without a sign.
void appendUnits(std::string& out, std::int64_t n, int decimals) {
    char digits[64];
    const auto wanted = static_cast<std::size_t>(decimals) + 1;
    // Zeros in front up to the wanted count, then the digits.
    std::size_t count = 0;
    char raw[24];
    auto res = std::to_chars(raw, raw + sizeof raw, n < 0 ? -n : n);
    const auto rawCount = static_cast<std::size_t>(res.ptr - raw);
    for (std::size_t k = rawCount; k < wanted; ++k)
        digits[count++] = '0';
    for (std::size_t k = 0; k < rawCount; ++k)
        digits[count++] = raw[k];
    const std::size_t whole = count - static_cast<std::size_t>(decimals);
    if (n < 0)
        out += '-';
    out.append(digits, whole);
    if (decimals > 0) {
        out += '.';
        out.append(digits + whole, static_cast<std::size_t>(decimals));
    }
}

} // namespace

bool detail::ExactProductTowardZero(double value, double scale, double product) {
    const double error = std::fma(value, scale, -product);
    return error != 0 && (error > 0) != (product > 0);
}

bool FixedTwoDecimalsValue(double value, double& readBack) {
    std::int64_t units = 0;
    if (!FixedHundredths(value, units))
        return false;
    // An integer below 2^52 is a double exactly; the division is correctly rounded, as is the
    // reading of its decimal text, so both give the double nearest to units / 100. A zero is
    // read without its sign.
    readBack = static_cast<double>(units) / 100.0 + 0.0;
    return true;
}

void AppendFixedText(std::string& out, double value, int decimals) {
    if (std::isnan(value)) {
        out += "NAN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-INF" : "INF";
        return;
    }
    decimals = std::clamp(decimals, 0, 30);
    std::int64_t units = 0;
    if (decimals == 2 && FixedHundredths(value, units)) {
        AppendHundredths(out, units);
        return;
    }
    if (decimals == 0 && std::fabs(value) < 0x1p52) {
        // Whole units: the value itself is the product, so a half is an exact one and goes
        // away from zero; below 2^52 the whole part and the fraction are exact.
        const auto whole = static_cast<std::int64_t>(value);
        const double fraction = value - static_cast<double>(whole);
        units = whole + (fraction >= 0.5) - (fraction <= -0.5);
        char digits[24];
        char* end = std::to_chars(digits, digits + sizeof digits, units).ptr;
        out.append(digits, static_cast<std::size_t>(end - digits));
        return;
    }
    if (fixedUnits(value, decimals, units)) {
        appendUnits(out, units, decimals);
        return;
    }

    char buf[400];
    // A double lies exactly halfway between two results iff value * 2^(decimals+1) is an
    // odd integer. to_chars breaks such ties to even, so a tie is written with one decimal
    // more (exact, ending in "5"), and that "5" becomes one unit more in the last kept place.
    // (Stepping one ulp away from zero instead gives wrong digits from 2^46 on, where the
    // ulp exceeds 0.01.)
    double scaled = std::ldexp(value, decimals + 1);
    if (std::isfinite(scaled) && scaled == std::trunc(scaled) && std::fmod(scaled, 2.0) != 0.0) {
        auto res =
            std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals + 1);
        std::string text(buf, res.ptr - 1);
        if (decimals == 0)
            text.pop_back(); // the point
        addLastPlaceUnit(text);
        out += text;
        return;
    }
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    std::string_view text(buf, static_cast<std::size_t>(res.ptr - buf));
    // A value that rounds to zero is written without a sign.
    if (!text.empty() && text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos)
        text.remove_prefix(1);
    out += text;
}

std::string FixedText(double value, int decimals) {
    std::string out;
    AppendFixedText(out, value, decimals);
    return out;
}

double TextToReal(std::string_view text, double fallback) {
    const std::string_view t = trimmedView(text);
    std::size_t i = 0, n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < n && isDigit(t[i]))
        ++i, ++digits;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && isDigit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return fallback;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < n && (t[i] == '+' || t[i] == '-'))
            ++i;
        std::size_t expDigits = 0;
        while (i < n && isDigit(t[i]))
            ++i, ++expDigits;
        if (expDigits == 0)
            return fallback;
    }
    if (i != n)
        return fallback;
    // The grammar is checked above; the readers below only convert, both correctly rounded
    // and blind to the user's locale. from_chars takes no "+", which the grammar allows once.
    const std::string_view number = t[0] == '+' ? t.substr(1) : t;
    double v = 0;
    auto res = std::from_chars(number.data(), number.data() + number.size(), v,
                               std::chars_format::general);
    if (res.ec == std::errc() && res.ptr == number.data() + number.size())
        return v;
    // Out of range, or a form from_chars does not take: strtod_l in the C locale settles it.
    // Overflow gives infinity, which is unreadable; underflow gives a value next to zero.
    v = strtod_l(std::string(t).c_str(), nullptr, cLocale());
    if (std::isinf(v))
        return fallback;
    return v;
}

std::int32_t TextToInt(std::string_view text, std::int32_t fallback) {
    std::string_view t = trimmedView(text);
    // from_chars reads a "-" but no "+": a "+" in front of a digit is passed over. It takes
    // nothing but the digits, and fails outside the 32-bit range.
    if (t.size() >= 2 && t[0] == '+' && isDigit(t[1]))
        t.remove_prefix(1);
    std::int32_t v = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), v);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size())
        return fallback;
    return v;
}

int FieldCount(const DelimiterSet& set, std::string_view text) {
    return scanFields(text, set, [](const Run&) { return false; });
}

Field FieldText(const DelimiterSet& set, std::string_view text, FieldIndex index) {
    Field f;
    if (TrimBlanks(text).empty())
        return f;
    if (index == 0) {
        auto [b, e] = preparedRange(text, set);
        f.found = true;
        f.text = std::string(text.substr(b, e - b));
        return f;
    }
    Run found{0, 0};
    bool hit = false;
    int seen = 0;
    scanFields(text, set, [&](const Run& run) {
        if (++seen == index) {
            found = run;
            hit = true;
            return true;
        }
        return false;
    });
    if (!hit)
        return f;
    // The field's own blanks are trimmed (none for the two sets the program uses); the start
    // is that of the trimmed text.
    // A field of blanks only (possible with a set that lacks the space) is still a field: it
    // is found with an empty text at its first character, so that it agrees with FieldCount.
    std::string_view raw = text.substr(found.begin, found.length);
    std::size_t lead = raw.find_first_not_of(' ');
    f.found = true;
    if (lead == std::string_view::npos) {
        f.start = static_cast<int>(found.begin) + 1;
        return f;
    }
    f.text = TrimBlanks(raw);
    f.start = static_cast<int>(found.begin + lead) + 1;
    return f;
}

double FieldReal(const DelimiterSet& set, std::string_view text, FieldIndex index) {
    Field f = FieldText(set, text, index);
    return f.found ? TextToReal(f.text, 0.0) : 0.0;
}

std::int32_t FieldInt(const DelimiterSet& set, std::string_view text, FieldIndex index) {
    Field f = FieldText(set, text, index);
    return f.found ? TextToInt(f.text, 0) : 0;
}

std::string ReplaceField(const DelimiterSet& set, std::string_view text, FieldIndex index,
                         std::string_view newText) {
    std::string value = TrimBlanks(newText);
    if (value.empty())
        return TrimBlanks(text);
    Field f = index == 0 ? Field{} : FieldText(set, text, index);
    std::string out(text);
    if (f.found) {
        out.replace(static_cast<std::size_t>(f.start - 1), f.text.size(), value);
        return TrimBlanks(out);
    }
    int missing = static_cast<int>(index) - FieldCount(set, text);
    for (int k = 1; k < missing; ++k)
        out += " 0";
    out += ' ';
    out += value;
    return TrimBlanks(out);
}

std::string ReplaceField(const DelimiterSet& set, std::string_view text, FieldIndex index,
                         std::int32_t value, int width) {
    return ReplaceField(set, text, index, PaddedInt(value, width, '0'));
}

} // namespace krt
