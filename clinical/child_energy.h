// Energy of children and adolescents by the equations made for them; each one refuses the ages it
// was not made for (an adult's figure for a child, or a child's for an adult, is never given).
#pragma once

#include <optional>

// Schofield WN (1985), children's bands: basal metabolic rate in kcal per day.
// Boys: 3 to 10 22.706 W + 504.3; 10 to 18 17.686 W + 658.2.
// Girls: 20.315 W + 485.9; 13.384 W + 692.6. W in kg, age in years (a band holds its lower end).
// Nothing under 3 years, where resting energy times a PAL would leave out the energy of growth
// (IOM 2005's EER for 0 to 35 months serves them), nor from 18 on, where the adult bands apply.
std::optional<double> SchofieldChildBmr(bool female, double ageYears, double weightKg);

// Institute of Medicine (2005), estimated energy requirement of 0 to 35 months, the same for both
// sexes and with no activity term: 89 W - 100 plus the energy deposited in growth, 175 kcal at 0-3
// completed months, 56 at 4-6, 22 at 7-12 and 20 at 13-35. W in kg. Nothing from 36 months on.
std::optional<double> Iom2005InfantEer(int ageMonths, double weightKg);

// Completed months of an age in days (a month of 30.4375 days, as the growth references count).
int CompletedMonths(int ageDays);

// Institute of Medicine (2005), estimated energy requirement of 3 up to 19 years: total energy in
// kcal per day, physical activity included through PA, growth through +20 kcal (3-8 years) or
// +25 kcal (9-18 years).
// Boys 88.5 - 61.9 A + PA (26.7 W + 903 H) + 20/25, PA 1.00, 1.13, 1.26, 1.42;
// girls 135.3 - 30.8 A + PA (10.0 W + 934 H) + 20/25, PA 1.00, 1.16, 1.31, 1.56.
// A in completed years, W in kg, H in m. `activity` is the position of the activity choice,
// 0 (sedentary) to 3 (very active). Nothing outside 3 to 18 years or for another position.
std::optional<double> Iom2005Eer(bool female, int ageYears, double weightKg, double heightCm, int activity);

// The PA coefficient of IOM 2005 for an activity position, or nothing.
std::optional<double> Iom2005PhysicalActivity(bool female, int activity);
