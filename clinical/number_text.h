// Numbers to and from the texts of the assessment's fields and results, with the decimal separator
// given by the caller (the window passes the user's regional one).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The one rounding of every figure shown: `value` to `decimals` decimals, halves away from zero,
// a half read as the decimal figure that was typed or computed (2.675 to two decimals is 2.68,
// though the nearest double lies just under it). Figures are rounded only to be shown, never
// before another is computed from them.
double RoundedForDisplay(double value, int decimals);

// The "#.##" pattern: rounded to hundredths (halves away from zero), no leading zero, no trailing
// zeros, empty text for zero.
std::string FormatResult(double value, std::string_view decimalSeparator);

// An integer field's text: an optional sign and decimal digits within the signed 32-bit range.
// Anything else gives no value.
std::optional<std::int32_t> IntegerFromText(std::string_view text);

// The weight field's text: digits with at most one "." as decimal point whatever the locale
// ("70", "70.5", "70.", ".5"). Any other text gives 0, which CheckInputs then refuses.
double WeightFromText(std::string_view text);
