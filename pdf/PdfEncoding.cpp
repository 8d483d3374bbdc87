// Text and number encoders shared by the object model and the page canvas.
#include "PdfTypes.h"
#include "PdfUtf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Decodes UTF-8 into UTF-16 code units. Malformed input (stray continuation bytes, bad or
// overlong lead bytes, cut-off sequences, encoded surrogates) gives one "?" per damaged sequence
// and never swallows the byte that interrupted it.
template <class Sink>
void DecodeUtf8(std::string_view text, Sink&& sink)
{
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size) {
        const TUtf8Char c = DecodeUtf8Char(text, i);
        i = c.Next;
        if (!c.Valid) {
            sink(u'?');
        } else if (c.Code >= 0x10000) {
            const std::uint32_t code = c.Code - 0x10000;
            sink(static_cast<char16_t>(0xD800 + (code >> 10)));
            sink(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
        } else {
            sink(static_cast<char16_t>(c.Code));
        }
    }
}

// Unicode of the Windows-1252 bytes 128 to 159; 0 where the code page has no character.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Unicode of the PDFDocEncoding bytes 24 to 31 (accents) and 128 to 160, where the encoding
// differs from Latin-1; 0 where it has no character.
constexpr char16_t kPdfDocAccents[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC};
constexpr char16_t kPdfDocHigh[33] = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E, 0,      0x20AC,
};

// The PDFDocEncoding byte of a UTF-16 code unit, or -1 when the encoding has none. Control codes
// below 24 keep their value, as readers take them.
int PdfDocByte(char16_t unit)
{
    if (unit < 0x18 || (unit >= 0x20 && unit < 0x7F) || (unit >= 0xA1 && unit <= 0xFF && unit != 0xAD))
        return unit;
    for (int i = 0; i < 8; ++i)
        if (kPdfDocAccents[i] == unit)
            return 0x18 + i;
    for (int i = 0; i < 33; ++i)
        if (kPdfDocHigh[i] == unit)
            return 0x80 + i;
    return -1;
}

// The letter after the backslash of a byte that a literal string escapes, or 0.
char EscapeOf(char c)
{
    switch (c) {
    case '(': return '(';
    case ')': return ')';
    case '\\': return '\\';
    case '\r': return 'r';
    case '\n': return 'n';
    case '\t': return 't';
    case '\b': return 'b';
    case '\f': return 'f';
    default: return 0;
    }
}

void AppendEscapedByte(char c, std::string& target)
{
    if (const char escaped = EscapeOf(c)) {
        target.push_back('\\');
        target.push_back(escaped);
    } else {
        target.push_back(c);
    }
}

void AppendInt(std::string& target, std::int64_t value)
{
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    target.append(buffer, result.ptr);
}

// Days since 1970-01-01 to a civil date (Howard Hinnant's civil_from_days).
void CivilFromDays(std::int64_t days, int& year, int& month, int& day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto doe = static_cast<unsigned>(days - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

} // namespace

void _WriteString(std::string_view text, TPdfMemoryStream& stream) { stream.Write(text); }

char CP1252(char16_t unit, char replacement)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (int i = 0; i < 32; ++i)
        if (kCp1252High[i] == unit)
            return static_cast<char>(0x80 + i);
    return replacement;
}

std::string _UTF8ToWinAnsi(std::string_view text, char replacement)
{
    if (IsAscii(text))
        return std::string(text);
    std::string result;
    result.reserve(text.size());
    DecodeUtf8(text, [&](char16_t unit) { result.push_back(CP1252(unit, replacement)); });
    return result;
}

std::string _EscapeText(std::string_view text)
{
    std::string result;
    result.reserve(text.size() + 8);
    _AppendEscapedText(text, result);
    return result;
}

void _AppendEscapedText(std::string_view text, std::string& target)
{
    if (!IsAscii(text)) {
        DecodeUtf8(text, [&target](char16_t unit) { AppendEscapedByte(CP1252(unit, '?'), target); });
        return;
    }
    // ASCII is its own WinAnsi form: runs without a byte to escape are copied whole.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (EscapeOf(text[i]) == 0)
            continue;
        target.append(text.data() + start, i - start);
        AppendEscapedByte(text[i], target);
        start = i + 1;
    }
    target.append(text.data() + start, text.size() - start);
}

void _AppendEscapedBytes(std::string_view bytes, std::string& target)
{
    for (const char c : bytes)
        AppendEscapedByte(c, target);
}

std::string _UTF8ToPdfDocString(std::string_view text)
{
    std::string result;
    result.reserve(text.size());
    bool held = true;
    DecodeUtf8(text, [&](char16_t unit) {
        const int byte = held ? PdfDocByte(unit) : -1;
        held = byte >= 0;
        if (held)
            result.push_back(static_cast<char>(byte));
    });
    if (held)
        return result;
    result.assign("\xFE\xFF");
    DecodeUtf8(text, [&](char16_t unit) {
        result.push_back(static_cast<char>(unit >> 8));
        result.push_back(static_cast<char>(unit & 0xFF));
    });
    return result;
}

void _AppendEscapedPdfDocString(std::string_view text, std::string& target)
{
    // Plain ASCII is its own PDFDocEncoding form, as it is its own WinAnsi form; only the
    // accent codes 24 to 31 and DEL differ.
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x7F && (byte < 0x18 || byte >= 0x20);
    });
    if (plain) {
        _AppendEscapedText(text, target);
        return;
    }
    for (const char c : _UTF8ToPdfDocString(text))
        AppendEscapedByte(c, target);
}

std::string _FloatToStrR(long double value)
{
    if (!std::isfinite(value))
        return "0";
    // Rounded at extended precision so that halves go up, toward plus infinity.
    const long double hundredths = std::floor(value * 100.0L + 0.5L);
    if (std::fabs(hundredths) >= 9.0e18L) {
        // Beyond what readers hold as an integer (qpdf refuses such an operand): written with a
        // decimal point, so that it reads as a real.
        std::string real = _FloatToStrReal(static_cast<double>(value));
        if (real.find('.') == std::string::npos)
            real += ".0";
        return real;
    }
    const auto n = static_cast<std::int64_t>(hundredths);
    const std::uint64_t magnitude = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
    std::string result;
    if (n < 0)
        result.push_back('-');
    AppendInt(result, static_cast<std::int64_t>(magnitude / 100));
    const auto fraction = static_cast<unsigned>(magnitude % 100);
    if (fraction != 0) {
        result.push_back('.');
        result.push_back(static_cast<char>('0' + fraction / 10));
        if (fraction % 10 != 0)
            result.push_back(static_cast<char>('0' + fraction % 10));
    }
    return result;
}

std::string _FloatToStrReal(double value)
{
    if (!std::isfinite(value) || value == 0)
        return "0";
    // Fifteen significant digits, correctly rounded, then laid out without an exponent (PDF
    // has no exponent syntax).
    char buffer[40];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 14);
    const std::string_view scientific(buffer, static_cast<std::size_t>(written.ptr - buffer));
    const std::size_t e = scientific.find('e');
    const bool negative = scientific.front() == '-';
    std::string digits;
    for (const char c : scientific.substr(0, e))
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int exponent = 0;
    std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1), scientific.data() + scientific.size(),
                    exponent);

    std::string result;
    if (negative)
        result.push_back('-');
    if (exponent < 0) {
        result += "0.";
        result.append(static_cast<std::size_t>(-exponent - 1), '0');
        result += digits;
    } else {
        const auto integerDigits = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= integerDigits) {
            result += digits;
            result.append(integerDigits - digits.size(), '0');
        } else {
            result.append(digits, 0, integerDigits);
            result.push_back('.');
            result.append(digits, integerDigits);
        }
    }
    return result;
}

std::string _DateTimeToPdfDate(TDateTime)
{
    TDateTime now = Now();
    if (!std::isfinite(now))
        now = 0;
    auto days = static_cast<std::int64_t>(std::floor(now));
    auto millis = static_cast<std::int64_t>(std::llround((now - std::floor(now)) * 86400000.0));
    if (millis >= 86400000) {
        ++days;
        millis -= 86400000;
    }
    int year = 0, month = 0, day = 0;
    CivilFromDays(days - 25569, year, month, day);
    const auto seconds = static_cast<int>(millis / 1000);
    char text[40];
    std::snprintf(text, sizeof text, "D:%04d%02d%02d%02d%02d%02d", year, month, day, seconds / 3600,
                  seconds / 60 % 60, seconds % 60);
    return text;
}

TPdfRect _PdfRect(float left, float top, float right, float bottom) { return TPdfRect{left, top, right, bottom}; }

int _GetSpcCount(std::string_view text)
{
    int count = 0;
    DecodeUtf8(text, [&](char16_t unit) { count += unit == u' '; });
    return count;
}
