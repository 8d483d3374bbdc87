// The text, name and number encoders with arbitrary bytes. Besides the sanitizers, each run checks
// properties that must hold for every input:
//  - WinAnsi conversion: ASCII comes back unchanged, no byte of output without a byte of input,
//    and well-formed UTF-8 maps character by character through CP1252;
//  - literal strings: nothing that ends or breaks a string is left unescaped, every backslash
//    starts a known escape, and unescaping gives back the WinAnsi bytes;
//  - text strings: one PDFDocEncoding byte per character, or FE FF and UTF-16BE that decodes back
//    to the text;
//  - names: only regular characters and #XX escapes are written, and decoding gives the value;
//  - spaces: every space byte of the text counts, however damaged the text around it;
//  - numbers: plain decimal text without exponent, close to the value it stands for.
#include "PdfTypes.h"
#include "sanitizer_options.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what, std::string_view input)
{
    std::fprintf(stderr, "invariant broken: %s (input of %zu bytes)\n", what, input.size());
    std::abort();
}

void Check(bool condition, const char* what, std::string_view input)
{
    if (!condition)
        Fail(what, input);
}

// Strict UTF-8 decoding into code points; none when the text is not well formed.
std::optional<std::vector<char32_t>> DecodeStrictUtf8(std::string_view text)
{
    std::vector<char32_t> points;
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra;
        char32_t code;
        if (lead < 0x80)
            extra = 0, code = lead;
        else if (lead >= 0xC2 && lead <= 0xDF)
            extra = 1, code = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF)
            extra = 2, code = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4)
            extra = 3, code = lead & 0x07;
        else
            return std::nullopt;
        if (i + static_cast<std::size_t>(extra) >= text.size())
            return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            code = (code << 6) | (next & 0x3F);
        }
        static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return std::nullopt;
        points.push_back(code);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return points;
}

void CheckWinAnsi(std::string_view text, char replacement)
{
    const std::string winAnsi = _UTF8ToWinAnsi(text, replacement);
    Check(winAnsi.size() <= text.size(), "WinAnsi text longer than its UTF-8", text);
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        Check(winAnsi == text, "ASCII changed by the WinAnsi conversion", text);

    if (const auto points = DecodeStrictUtf8(text)) {
        std::string expected;
        for (const char32_t code : *points) {
            if (code > 0xFFFF) {
                // Two code units, neither of which has a WinAnsi byte.
                expected.push_back(replacement);
                expected.push_back(replacement);
            } else {
                expected.push_back(CP1252(static_cast<char16_t>(code), replacement));
            }
        }
        Check(winAnsi == expected, "well-formed UTF-8 not converted character by character", text);
    }
}

void CheckCp1252(std::string_view input)
{
    if (input.size() < 3)
        return;
    const auto unit = static_cast<char16_t>(static_cast<unsigned char>(input[0]) | static_cast<unsigned char>(input[1]) << 8);
    const char replacement = input[2];
    const auto byte = static_cast<unsigned char>(CP1252(unit, replacement));
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        Check(byte == unit, "Latin-1 code unit not mapped to itself", input);
    else
        Check(byte == static_cast<unsigned char>(replacement) || (byte >= 0x80 && byte <= 0x9F),
              "code unit mapped outside the Windows-1252 range 128-159", input);
}

// Undoes the escapes of a literal string body, checking that nothing needs escaping is left raw.
std::string UnescapeLiteral(std::string_view escaped, std::string_view input)
{
    std::string result;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c != '\\') {
            Check(std::string_view("()\r\n\t\b\f").find(c) == std::string_view::npos,
                  "delimiter or line-break byte left unescaped in a literal string", input);
            result.push_back(c);
            continue;
        }
        Check(i + 1 < escaped.size(), "literal string ends in a lone backslash", input);
        switch (escaped[++i]) {
        case '(': result.push_back('('); break;
        case ')': result.push_back(')'); break;
        case '\\': result.push_back('\\'); break;
        case 'r': result.push_back('\r'); break;
        case 'n': result.push_back('\n'); break;
        case 't': result.push_back('\t'); break;
        case 'b': result.push_back('\b'); break;
        case 'f': result.push_back('\f'); break;
        default: Fail("unknown escape in a literal string", input);
        }
    }
    return result;
}

void CheckEscapeText(std::string_view text)
{
    const std::string escaped = _EscapeText(text);
    Check(UnescapeLiteral(escaped, text) == _UTF8ToWinAnsi(text, '?'), "escaped text does not unescape to its WinAnsi bytes",
          text);

    // A text object is a text string: its escaped body unescapes to the PDFDocEncoding or
    // UTF-16BE bytes, and those give back every character of well-formed UTF-8.
    std::string body;
    _AppendEscapedPdfDocString(text, body);
    const std::string bytes = _UTF8ToPdfDocString(text);
    Check(UnescapeLiteral(body, text) == bytes, "escaped text string does not unescape to its bytes", text);
    TPdfText object{std::string(text)};
    TPdfMemoryStream stream;
    object.WriteToStream(stream);
    Check(stream.View() == "(" + body + ")", "TPdfText not written as (escaped text string)", text);
    const auto points = DecodeStrictUtf8(text);
    if (points && bytes.size() >= 2 && bytes.compare(0, 2, "\xFE\xFF") == 0) {
        std::u16string units;
        for (const char32_t code : *points) {
            if (code > 0xFFFF) {
                units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
                units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
            } else {
                units.push_back(static_cast<char16_t>(code));
            }
        }
        std::u16string decoded;
        for (std::size_t i = 2; i + 1 < bytes.size(); i += 2)
            decoded.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) << 8 |
                                                    static_cast<unsigned char>(bytes[i + 1])));
        Check(bytes.size() % 2 == 0 && decoded == units, "UTF-16BE text string does not give back the text", text);
    } else if (points) {
        Check(bytes.size() == points->size(), "PDFDocEncoding text string is not one byte per character", text);
    }
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void CheckName(std::string_view value)
{
    const std::string escaped = TPdfName::EscapeName(value);
    std::string decoded;
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        const auto c = static_cast<unsigned char>(escaped[i]);
        Check(c >= 33 && c <= 126, "name holds a byte outside 33-126", value);
        Check(std::string_view("%()/<>[]{}").find(static_cast<char>(c)) == std::string_view::npos,
              "name holds an unescaped delimiter", value);
        if (c != '#') {
            decoded.push_back(static_cast<char>(c));
            continue;
        }
        Check(i + 2 < escaped.size(), "name escape cut short", value);
        const int high = HexDigit(escaped[i + 1]);
        const int low = HexDigit(escaped[i + 2]);
        Check(high >= 0 && low >= 0, "name escape without two upper-case hexadecimal digits", value);
        decoded.push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    Check(decoded == value, "escaped name does not decode to its value", value);

    TPdfName object{std::string(value)};
    TPdfMemoryStream stream;
    object.WriteToStream(stream);
    Check(stream.View() == "/" + escaped, "TPdfName not written as /escaped name", value);
}

void CheckSpaceCount(std::string_view text)
{
    const auto spaces = std::count(text.begin(), text.end(), ' ');
    Check(_GetSpcCount(text) == spaces, "space count differs from the space bytes of the text", text);
}

// Plain decimal: optional "-", digits without leading zeros, optionally "." and digits.
bool IsPlainDecimal(std::string_view text, std::size_t maxFraction)
{
    if (!text.empty() && text.front() == '-')
        text.remove_prefix(1);
    const std::size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    if (whole.empty() || (whole.size() > 1 && whole.front() == '0'))
        return false;
    if (!std::all_of(whole.begin(), whole.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    if (dot == std::string_view::npos)
        return true;
    const std::string_view fraction = text.substr(dot + 1);
    return !fraction.empty() && fraction.size() <= maxFraction && fraction.back() != '0'
           && std::all_of(fraction.begin(), fraction.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void CheckNumbers(std::string_view input)
{
    if (input.size() < sizeof(double))
        return;
    double value;
    std::memcpy(&value, input.data(), sizeof value);

    std::string content = _FloatToStrR(value);
    if (std::isfinite(value) && std::fabs(value) >= 9.3e18)
        Check(content.find('.') != std::string::npos, "_FloatToStrR wrote an integer beyond the 64-bit range", input);
    // Beyond the 64-bit integer range the text ends in ".0", so that readers take it as a real.
    if (std::fabs(value) >= 9e16 && content.size() > 2 && content.substr(content.size() - 2) == ".0")
        content.resize(content.size() - 2);
    Check(IsPlainDecimal(content, 2), "_FloatToStrR is not a plain decimal", input);
    Check(content != "-0", "_FloatToStrR wrote a negative zero", input);
    if (std::isfinite(value) && std::fabs(value) < 1e13)
        Check(std::fabs(std::strtod(content.c_str(), nullptr) - value) <= 0.0050001 + std::fabs(value) * 1e-15,
              "_FloatToStrR is not the value rounded to hundredths", input);

    const std::string real = _FloatToStrReal(value);
    Check(IsPlainDecimal(real, 400), "TPdfReal text is not a plain decimal", input);
    // Near the end of the double range the 15-digit text may round past the largest double.
    if (std::isfinite(value) && value != 0 && std::fabs(value) < 1e300)
        Check(std::fabs(std::strtod(real.c_str(), nullptr) - value) <= std::fabs(value) * 1e-14,
              "TPdfReal text is not the value to 15 digits", input);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    CheckWinAnsi(input, '?');
    if (!input.empty())
        CheckWinAnsi(input.substr(1), input.front());
    CheckCp1252(input);
    CheckEscapeText(input);
    CheckName(input);
    CheckSpaceCount(input);
    CheckNumbers(input);
    return 0;
}
