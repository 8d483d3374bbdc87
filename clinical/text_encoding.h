// The text of a file a user hands the program (a clinic's CSV): UTF-8 where it is valid UTF-8,
// otherwise Windows-1252, which is what Excel and older Windows tools write for Spanish text.
#pragma once

#include <string>
#include <string_view>

// True when `bytes` is well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// Each byte as its Windows-1252 character, in UTF-8. The five bytes the code page leaves
// undefined (81, 8D, 8F, 90, 9D) keep their own code point, as browsers read them.
std::string Windows1252ToUtf8(std::string_view bytes);

// The text of a CSV file as UTF-8: valid UTF-8 as it is, without a leading byte-order mark;
// anything else read as Windows-1252.
std::string CsvTextAsUtf8(std::string_view bytes);
