/*
 * Builds one output record in a buffer that is reused from row to row: Clear, then Field for each
 * value in column order, then End once, since each End appends another line end. Fixed makes the
 * number texts.
 */
#include "csv_writer.h"

#include "csv_fields.h"

#include <array>
#include <charconv>
#include <system_error>

std::string SpreadsheetSafeText(std::string_view text)
{
    // NumberOf trims by itself, so a tab followed by 5 would count as a number; comparing with the
    // trimmed text keeps the apostrophe for it.
    const bool number = screening::NumberOf(text).has_value() && screening::Trimmed(text) == text;
    if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos || number)
        return std::string(text);
    return "'" + std::string(text);
}

namespace screening {

void TCsvLine::Clear()
{
    FText.clear();
    FFirst = true;
}

void TCsvLine::Field(std::string_view text)
{
    if (!FFirst)
        FText.push_back(FSeparator);
    // A flag, not an empty FText, marks the first field: an empty first field adds no text, yet
    // the next one still needs its separator.
    FFirst = false;
    const std::string safe = SpreadsheetSafeText(text);
    if (safe.find_first_of(std::string{FSeparator} + "\"\r\n") == std::string::npos) {
        FText += safe;
        return;
    }
    FText.push_back('"');
    for (const char c : safe) {
        if (c == '"')
            FText.push_back('"');
        FText.push_back(c);
    }
    FText.push_back('"');
}

const std::string& TCsvLine::End()
{
    FText += "\r\n";
    return FText;
}

std::string Fixed(double value, int decimals, char decimalMark)
{
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, decimals);
    if (error != std::errc{})
        return "";
    std::string text(buffer.data(), end);
    if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-')
        text.erase(0, 1);  // no "-0,00"
    if (const auto point = text.find('.'); point != std::string::npos)
        text[point] = decimalMark;
    return text;
}

}  // namespace screening
