// The window's side of the assessment calculation: the clinical library plus what needs the user's
// regional settings or the program's error classes.
#pragma once

#include "assessment.h"
#include "number_text.h"

#include <cstdint>
#include <string>

// Final daily caloric value of the last successful calculation, 0 while the results on screen
// are out of date; "Calcular Equilibrio" reads it.
extern double Termo;

// The decimal separator of the user's regional settings, as UTF-8.
std::string RegionalDecimalSeparator();

// FormatResult with the user's regional decimal separator.
std::string FormatResult(double value);

// IntegerFromText, throwing EConvertError "\"<text>\" is an invalid integer" where there is no value.
std::int32_t StrToInt(const std::string& text);
