// Writing the screened rows: one CSV record at a time, in the input's separator, ending in CRLF,
// with text a spreadsheet would run as a formula disarmed.
#pragma once

#include <string>
#include <string_view>

// The text as a spreadsheet may show it safely: a leading apostrophe before "=", "+", "-", "@",
// tab and CR, except for numbers ("-3,5").
std::string SpreadsheetSafeText(std::string_view text);

namespace screening {

class TCsvLine {
public:
    explicit TCsvLine(char separator) : FSeparator(separator) {}

    void Clear();
    // Adds a field, quoted when it holds the separator, a quote or a line break.
    void Field(std::string_view text);
    // The record with its CRLF.
    const std::string& End();

private:
    char FSeparator;
    std::string FText;
    bool FFirst = true;
};

// `value` with `decimals` decimals and `decimalMark`, in no locale; never "-0,00".
std::string Fixed(double value, int decimals, char decimalMark);

}  // namespace screening
