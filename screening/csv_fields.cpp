/*
 * Turns the text of one cell or header name into a typed value, or into nothing when it has no
 * accepted form. The parsers trim first and then need the whole text to match, so a stray
 * character refuses a value instead of being skipped. Only TSexLetters keeps state between calls:
 * it gathers letters through See before FemaleM is asked.
 */
#include "csv_fields.h"

#include <array>
#include <charconv>
#include <system_error>

namespace screening {

namespace {

// Changes A to Z only. The bytes of accented UTF-8 letters pass unchanged, which is why the
// callers that fold accents replace both cases of a letter.
std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The search resumes after the inserted text, so a replacement is not scanned again. `from` must
// not be empty, or the loop would not end.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::optional<int> IntegerOf(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end is compared too: "12a" is
    // refused, not read as 12. A minus passes here and falls to DateOf's ranges.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string ColumnKey(std::string_view name)
{
    std::string key = Lower(Trimmed(name));
    ReplaceAll(key, "\xC3\xB3", "o");  // ó
    ReplaceAll(key, "\xC3\x93", "o");  // Ó
    ReplaceAll(key, " ", "_");
    return key;
}

std::optional<double> NumberOf(std::string_view text)
{
    text = Trimmed(text);
    if (text.empty() || text.size() > 32)
        return std::nullopt;
    std::array<char, 33> digits{};
    int marks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Either mark becomes the point that from_chars expects. "1,234" is therefore 1.234, while
        // "1.234,5" has two marks and is refused.
        if (c == ',' || c == '.') {
            c = '.';
            ++marks;
        } else if (!(c >= '0' && c <= '9') && !(i == 0 && (c == '-' || c == '+'))) {
            return std::nullopt;
        }
        digits[i] = c;
    }
    // from_chars takes a leading minus but no plus, so a plus is stepped over.
    const char* first = digits.data() + (digits[0] == '+' ? 1 : 0);
    const char* last = digits.data() + text.size();
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (marks > 1 || error != std::errc{} || end != last)
        return std::nullopt;
    return value;
}

std::optional<std::chrono::year_month_day> DateOf(std::string_view text)
{
    text = Trimmed(text);
    std::optional<int> year, month, day;
    if (const auto dash = text.find('-'); dash == 4) {
        const auto second = text.find('-', 5);
        if (second == std::string_view::npos)
            return std::nullopt;
        year = IntegerOf(text.substr(0, 4));
        month = IntegerOf(text.substr(5, second - 5));
        day = IntegerOf(text.substr(second + 1));
    } else if (const auto slash = text.find('/'); slash != std::string_view::npos) {
        const auto second = text.find('/', slash + 1);
        // The year needs four characters here: "01/02/19" is refused, not taken as the year 19.
        if (second == std::string_view::npos || text.size() - second - 1 != 4)
            return std::nullopt;
        day = IntegerOf(text.substr(0, slash));
        month = IntegerOf(text.substr(slash + 1, second - slash - 1));
        year = IntegerOf(text.substr(second + 1));
    }
    // Text in neither form arrives with all three values empty. The ranges come before the
    // unsigned conversions below, which would turn a negative number into a large one.
    if (!year || !month || !day || *year < 1900 || *year > 2999 || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month(unsigned(*month)),
                                           std::chrono::day(unsigned(*day))};
    // The ranges let day 31 through in any month; this refuses 31/04/2020 and 29/02/2021.
    if (!date.ok())
        return std::nullopt;
    return date;
}

std::optional<TSexCode> SexCodeOf(std::string_view text)
{
    std::string value = Lower(Trimmed(text));
    ReplaceAll(value, "\xC3\xB3", "o");  // ó
    ReplaceAll(value, "\xC3\x93", "o");  // Ó
    ReplaceAll(value, "\xC3\xB1", "n");  // ñ
    ReplaceAll(value, "\xC3\x91", "n");  // Ñ
    for (const std::string_view boy : {"1", "masculino", "hombre", "varon", "nino", "v", "h"})
        if (value == boy)
            return TSexCode::Boy;
    for (const std::string_view girl : {"2", "femenino", "mujer", "nina", "f"})
        if (value == girl)
            return TSexCode::Girl;
    if (value == "m")
        return TSexCode::LetterM;
    return std::nullopt;
}

// Only the bare letters count. Words such as "hombre" and the codes 1 and 2 do not tell how the
// file uses M.
void TSexLetters::See(std::string_view text)
{
    const std::string value = Lower(Trimmed(text));
    if (value == "h" || value == "v")
        FHasHOrV = true;
    else if (value == "f")
        FHasF = true;
}

// Final only once the whole column has been seen: after H the answer is true, and a later F takes
// it back to nothing.
std::optional<bool> TSexLetters::FemaleM() const
{
    if (FHasHOrV && !FHasF)
        return true;
    if (FHasF && !FHasHOrV)
        return false;
    return std::nullopt;
}

std::optional<bool> EdemaOf(std::string_view text)
{
    const std::string value = Lower(Trimmed(text));
    if (value.empty() || value == "n" || value == "no")
        return false;
    if (value == "s" || value == "si" || value == "s\xC3\xAD")  // sí
        return true;
    return std::nullopt;
}

std::optional<TMeasuredPosition> PositionOf(std::string_view text)
{
    std::string value = Lower(Trimmed(text));
    if (value.empty())
        return TMeasuredPosition::Unknown;
    if (value == "acostado" || value == "acostada")
        return TMeasuredPosition::Lying;
    if (value == "de pie" || value == "de_pie" || value == "parado" || value == "parada")
        return TMeasuredPosition::Standing;
    return std::nullopt;
}

std::string Quoted(std::string_view text)
{
    constexpr std::size_t Longest = 40;
    std::string shown(text.substr(0, Longest));
    if (text.size() > Longest) {
        // The limit is in bytes and may split a character, so trailing continuation bytes and then
        // their lead byte are dropped. With 39 plain letters before an "ñ", byte 40 is its first
        // half and 39 letters remain.
        while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80)
            shown.pop_back();
        if (!shown.empty() && static_cast<unsigned char>(shown.back()) >= 0xC0)
            shown.pop_back();
        shown += "\xE2\x80\xA6";  // …
    }
    return "\xC2\xAB" + shown + "\xC2\xBB";  // «...»
}

}  // namespace screening
