// WHO's parameters (L, M, S) of the growth indicators beside BMI-for-age. The tables live in
// who_growth_tables.cpp, generated from WHO's published tables by tools/gen_growth_tables.py,
// under the notice of who_bmi_for_age_tables.h (WhoGrowthTablesNotice).
#pragma once

#include "who_bmi_for_age_tables.h"

#include <array>

// Child Growth Standards (2006), one row a day from birth to 1,856 days, indexed by the age in days.
using TWhoDayTable = std::array<TWhoLmsRow, WhoDayTableLastDay + 1>;
extern const TWhoDayTable WhoWeightForAgeBoysByDay;    // kg
extern const TWhoDayTable WhoWeightForAgeGirlsByDay;
extern const TWhoDayTable WhoLengthForAgeBoysByDay;    // cm: length to 730 days, height from 731
extern const TWhoDayTable WhoLengthForAgeGirlsByDay;
extern const TWhoDayTable WhoHeadForAgeBoysByDay;      // cm
extern const TWhoDayTable WhoHeadForAgeGirlsByDay;

// Arm circumference (MUAC)-for-age, 2006: from 91 days (3 months), indexed by days - 91.
inline constexpr int WhoArmTableFirstDay = 91;
using TWhoArmTable = std::array<TWhoLmsRow, WhoDayTableLastDay - WhoArmTableFirstDay + 1>;
extern const TWhoArmTable WhoArmForAgeBoysByDay;       // cm
extern const TWhoArmTable WhoArmForAgeGirlsByDay;

// Weight-for-length (lying, 45 to 110 cm) and weight-for-height (standing, 65 to 120 cm), 2006:
// one row every 0.1 cm, indexed by tenths of a cm above the first.
inline constexpr double WhoLengthTableFirstCm = 45;
inline constexpr double WhoLengthTableLastCm = 110;
inline constexpr double WhoHeightTableFirstCm = 65;
inline constexpr double WhoHeightTableLastCm = 120;
using TWhoLengthTable = std::array<TWhoLmsRow, 651>;
using TWhoHeightTable = std::array<TWhoLmsRow, 551>;
extern const TWhoLengthTable WhoWeightForLengthBoys;   // kg
extern const TWhoLengthTable WhoWeightForLengthGirls;
extern const TWhoHeightTable WhoWeightForHeightBoys;
extern const TWhoHeightTable WhoWeightForHeightGirls;

// Growth Reference 2007, one row a month, indexed by month - 61: height-for-age to 228 months,
// weight-for-age to 120 months.
inline constexpr int WhoWeightMonthTableLastMonth = 120;
using TWhoHeightMonthTable = std::array<TWhoMonthRow, WhoMonthTableLastMonth - WhoMonthTableFirstMonth + 1>;
using TWhoWeightMonthTable = std::array<TWhoMonthRow, WhoWeightMonthTableLastMonth - WhoMonthTableFirstMonth + 1>;
extern const TWhoHeightMonthTable WhoHeightForAgeBoysByMonth;   // cm
extern const TWhoHeightMonthTable WhoHeightForAgeGirlsByMonth;
extern const TWhoWeightMonthTable WhoWeightForAgeBoysByMonth;   // kg
extern const TWhoWeightMonthTable WhoWeightForAgeGirlsByMonth;
