/*
 * Turns the bytes of a text into UTF-8 by testing the stricter encoding first. CsvTextAsUtf8 asks
 * IsValidUtf8 about the whole text and, on one malformed sequence, hands all of it to
 * Windows1252ToUtf8, which cannot fail because every byte maps to a character. The functions share
 * only the constant table kHighHalf, so they can be called in any order.
 */
#include "text_encoding.h"

#include <cstdint>

namespace {

// Unicode of the Windows-1252 bytes 0x80 to 0x9F; the code point itself where the page has none.
constexpr char16_t kHighHalf[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Three bytes are the longest form needed, since the largest value passed in is 0x2122 from
// kHighHalf. Byte 0x80 becomes 0x20AC and is written E2 82 AC.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out.push_back(char(c));
    } else if (c < 0x800) {
        out.push_back(char(0xC0 | (c >> 6)));
        out.push_back(char(0x80 | (c & 0x3F)));
    } else {
        out.push_back(char(0xE0 | (c >> 12)));
        out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(char(0x80 | (c & 0x3F)));
    }
}

}  // namespace

bool IsValidUtf8(std::string_view bytes)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        const auto lead = std::uint8_t(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t c = 0;
        // C0 and C1 could only start overlong pairs; refusing them here is why the overlong test
        // below skips length 2.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            c = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            c = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            c = lead & 0x07;
        } else {
            return false;
        }
        if (bytes.size() - i < std::size_t(length))
            return false;
        for (int k = 1; k < length; ++k) {
            const auto next = std::uint8_t(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            c = (c << 6) | (next & 0x3F);
        }
        // E0 80 80 decodes to 0 and F4 90 80 80 to 0x110000; both pass the byte checks and are
        // stopped only here.
        const bool overlong = (length == 3 && c < 0x800) || (length == 4 && c < 0x10000);
        if (overlong || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            return false;
        i += std::size_t(length);
    }
    return true;
}

std::string Windows1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (const char byte : bytes) {
        const auto b = std::uint8_t(byte);
        AppendUtf8(out, b >= 0x80 && b < 0xA0 ? char32_t(kHighHalf[b - 0x80]) : char32_t(b));
    }
    return out;
}

std::string CsvTextAsUtf8(std::string_view bytes)
{
    // "año" in Windows-1252 is 61 F1 6F: F1 announces four bytes but two remain, so the text is
    // not UTF-8.
    if (!IsValidUtf8(bytes))
        return Windows1252ToUtf8(bytes);
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (bytes.substr(0, bom.size()) == bom)
        bytes.remove_prefix(bom.size());
    return std::string(bytes);
}
