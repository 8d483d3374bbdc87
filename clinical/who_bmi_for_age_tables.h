// WHO's BMI-for-age parameters (L, M, S). The tables live in who_bmi_for_age_tables.cpp, generated
// from WHO's published tables by tools/gen_growth_tables.py; their notice travels with them.
#pragma once

#include <array>
#include <string_view>

// The Box-Cox parameters of one age: z = ((BMI / M)^L - 1) / (L * S).
struct TWhoLmsRow {
    double L;  // power of the Box-Cox transformation
    double M;  // median BMI, kg/m2
    double S;  // coefficient of variation
};

struct TWhoMonthRow {
    int Month;  // completed months of age
    double L;
    double M;   // kg/m2
    double S;
};

// WHO Child Growth Standards (2006): birth to 1,856 days, one row a day, indexed by the age in days.
inline constexpr int WhoDayTableLastDay = 1856;
extern const std::array<TWhoLmsRow, WhoDayTableLastDay + 1> WhoBmiBoysByDay;
extern const std::array<TWhoLmsRow, WhoDayTableLastDay + 1> WhoBmiGirlsByDay;

// WHO Growth Reference 2007: 61 to 228 months, one row a month, indexed by month - 61.
inline constexpr int WhoMonthTableFirstMonth = 61;
inline constexpr int WhoMonthTableLastMonth = 228;
extern const std::array<TWhoMonthRow, WhoMonthTableLastMonth - WhoMonthTableFirstMonth + 1> WhoBmiBoysByMonth;
extern const std::array<TWhoMonthRow, WhoMonthTableLastMonth - WhoMonthTableFirstMonth + 1> WhoBmiGirlsByMonth;

// The copyright notice and licence under which the tables are redistributed; every copy of the
// program carries it (the "Acerca de" box shows it).
extern const std::string_view WhoGrowthTablesNotice;
