// The meal plan: the day's energy and macronutrients written as food exchanges, group by group in
// the order dietitians work, then shared among the day's meals.
//
// Lácteos, frutas and verduras are typed by the user (2, 3 and 2 by default); farináceos then
// make up the carbohydrate left, proteicos the protein left, grasas the fat left, each rounded to
// half an exchange and never below zero. The plan is judged by its adecuación, plan / target in
// percent, which dietitians accept from 90 to 110 %.
#pragma once

#include "exchange_table.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the day's plan aims at: the energy the grams follow and the grams of the split.
struct TPlanTargets {
    double Energy = 0;        // kcal/day
    double Carbohydrate = 0;  // g/day
    double Protein = 0;       // g/day
    double Fat = 0;           // g/day
};

// The groups the user sets before the rest follows, in exchanges a day (halves).
struct TFixedExchanges {
    double Lacteos = 2;
    double Frutas = 3;
    double Verduras = 2;
};

// Each group's exchange as the plan counts it (a table's GroupValues, or those kept with a visit).
using TGroupValues = std::array<TExchangeValues, kExchangeGroupCount>;
// Exchanges of each group, indexed by TExchangeGroup.
using TGroupExchanges = std::array<double, kExchangeGroupCount>;

inline constexpr double kAdequacyLow = 90;    // %
inline constexpr double kAdequacyHigh = 110;  // %

struct TAdequacy {
    std::optional<double> Percent;  // plan / target × 100; none for a target of zero
    bool Outside = false;           // below 90 % or above 110 % (a plan for a zero target is outside)
};

struct TPlanAdequacy {
    TAdequacy Energy;
    TAdequacy Carbohydrate;
    TAdequacy Protein;
    TAdequacy Fat;
};

struct TDayPlan {
    TGroupExchanges Exchanges{};   // the day's exchanges of each group
    TExchangeValues Totals;        // what they bring
    TPlanAdequacy Adequacy;
    // A target the groups planned before already pass, said for the user (the group that would
    // have made it up then has none); nothing is to be saved from such a plan.
    std::vector<std::string> Exceeded;
};

// The largest value the user may type for a fixed group, exchanges a day.
inline constexpr double kMostFixedExchanges = 20;

// Why a plan cannot be made from these, in Spanish with the given decimal separator; empty when
// it can: the targets (energy above zero, grams not negative), the fixed groups (0 to 20 in
// halves), and a table whose farináceos bring no carbohydrate, proteicos no protein or grasas no fat.
std::string CheckPlanInput(const TPlanTargets& targets, const TFixedExchanges& fixed, const TGroupValues& groups,
                           std::string_view decimalSeparator = ",");

// Halves rounded up: 2.25 is 2.5, 2.24 is 2.
double RoundedToHalf(double exchanges);

// The day's plan of inputs that pass CheckPlanInput.
TDayPlan PlanDay(const TPlanTargets& targets, const TFixedExchanges& fixed, const TGroupValues& groups,
                 std::string_view decimalSeparator = ",");

// What the exchanges bring, and that against the targets.
TExchangeValues PlanTotals(const TGroupExchanges& exchanges, const TGroupValues& groups);
TPlanAdequacy PlanAdequacy(const TExchangeValues& totals, const TPlanTargets& targets);

// The day's meals, in order.
enum class TMeal { Desayuno, MediaManana, Comida, Merienda, Cena };
inline constexpr int kMealCount = 5;
// "Desayuno", "Media mañana", "Comida", "Merienda", "Cena".
std::string_view MealName(TMeal meal);

// Each meal's share of the day's energy, whole percent.
using TMealShares = std::array<int, kMealCount>;
inline constexpr TMealShares kDefaultMealShares = {20, 10, 35, 10, 25};

// Why the shares cannot be used, in Spanish; empty when each is 0 to 100 and they total 100.
std::string CheckMealShares(const TMealShares& shares);

// A day's exchanges of one group shared among the meals in proportion to the shares, in halves, by
// largest remainder (ties to the larger share, then the earlier meal): the meals add up exactly to
// the day. For shares that pass CheckMealShares and a day in halves.
std::array<double, kMealCount> ShareAmongMeals(double dayExchanges, const TMealShares& shares);

// Exchanges of each group at each meal: Grid[group][meal]. Every cell may be edited; the day's
// totals are then the sums of the cells.
struct TMealGrid {
    std::array<std::array<double, kMealCount>, kExchangeGroupCount> Cells{};

    double& At(TExchangeGroup group, TMeal meal) { return Cells[std::size_t(group)][std::size_t(meal)]; }
    double At(TExchangeGroup group, TMeal meal) const { return Cells[std::size_t(group)][std::size_t(meal)]; }
};

TMealGrid MealGrid(const TGroupExchanges& day, const TMealShares& shares);
// The day's exchanges of each group: the sum of its meals.
TGroupExchanges GridDayExchanges(const TMealGrid& grid);
// What one meal brings.
TExchangeValues MealTotals(const TMealGrid& grid, TMeal meal, const TGroupValues& groups);
