// One UTF-8 character at a time, as the WinAnsi conversion reads text. Internal to the writer:
// measuring must cut text exactly where the conversion counts its characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

struct TUtf8Char {
    std::uint32_t Code; // the code point; meaningful only when Valid
    std::size_t Next;   // index of the byte after the sequence (a damaged one ends at the byte that broke it)
    bool Valid;         // false for stray continuation bytes, bad or overlong leads, cut-off sequences, surrogates
};

// Decodes the character starting at text[i] (i < text.size()).
inline TUtf8Char DecodeUtf8Char(std::string_view text, std::size_t i) noexcept
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80)
        return {lead, i + 1, true};
    int needed;
    std::uint32_t code;
    std::uint32_t smallest;
    if (lead >= 0xC2 && lead <= 0xDF)
        needed = 1, code = lead & 0x1Fu, smallest = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        needed = 2, code = lead & 0x0Fu, smallest = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        needed = 3, code = lead & 0x07u, smallest = 0x10000;
    else
        return {lead, i + 1, false};
    const std::size_t size = text.size();
    std::size_t next = i + 1;
    int found = 0;
    while (found < needed && next < size && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) {
        code = (code << 6) | (static_cast<unsigned char>(text[next]) & 0x3Fu);
        ++next;
        ++found;
    }
    const bool valid = found == needed && code >= smallest && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    return {code, next, valid};
}

// Whether every byte of the text is ASCII, which is then its own WinAnsi and its own composed form.
inline bool IsAscii(std::string_view text) noexcept
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}
