// The values of a screening row as typed by a school: numbers with either decimal mark, dates in
// two forms, sex, oedema and measuring position in Spanish. Each returns nothing for a value it
// does not recognise.
#pragma once

#include "bmi_for_age.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace screening {

std::string_view Trimmed(std::string_view text);

// A header name as the columns are looked up: lower case, accents of these names dropped, blanks
// between words as underscores ("Fecha medición" is fecha_medicion).
std::string ColumnKey(std::string_view name);

// A decimal number with "." or "," as decimal mark and no thousands separators.
std::optional<double> NumberOf(std::string_view text);

// aaaa-mm-dd or dd/mm/aaaa (day and month of one or two digits), a real calendar date.
std::optional<std::chrono::year_month_day> DateOf(std::string_view text);

// What a sex field says. "M" is read by the file's other letters: Spanish schools write H/M
// (hombre/mujer), others M/F (masculino/femenino).
enum class TSexCode { Boy, Girl, LetterM };

// 1, masculino, hombre, varón, niño, V or H: a boy; 2, femenino, mujer, niña or F: a girl; M: the
// letter M. Any case, with or without accents.
std::optional<TSexCode> SexCodeOf(std::string_view text);

// The letters of a file's sex column, seen row by row, and what they make of "M".
class TSexLetters {
public:
    void See(std::string_view text);
    // True (mujer) beside H or V and no F, false (masculino) beside F and no H or V, otherwise
    // nothing: the code is ambiguous.
    std::optional<bool> FemaleM() const;

private:
    bool FHasHOrV = false;
    bool FHasF = false;
};

// Empty, n or no: false; s, si or sí: true.
std::optional<bool> EdemaOf(std::string_view text);

// Empty: not said; acostado or de pie (and their variants).
std::optional<TMeasuredPosition> PositionOf(std::string_view text);

// A field's value inside a warning: quoted and cut short, never in the middle of a character.
std::string Quoted(std::string_view text);

}  // namespace screening
