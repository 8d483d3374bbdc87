// The patient's handout: the day's meal plan as exchanges of each group at each meal, and what
// one exchange of each group is in foods, with the table's source.
#pragma once

#include "exchange_table.h"
#include "meal_plan.h"

#include <QStringList>

class TPatientReport;

// The handout's paragraphs: "Plan de alimentación", one line per meal with its exchanges
// ("Desayuno: 0,5 de lácteos, 2 de farináceos…"), "Equivalencias" with one line per group
// ("1 intercambio de farináceos = 18 g de pan blanco = 13 g de arroz blanco crudo …", the free
// vegetables after them) and the source. AHeadings receives the indices of the two headings.
QStringList MealPlanHandout(const TMealGrid& AGrid, const TExchangeTable& ATable, QList<qsizetype>* AHeadings = nullptr);

// Adds the handout on pages of its own after the report's pages.
void AddMealPlanPage(TPatientReport& AReport, const TMealGrid& AGrid, const TExchangeTable& ATable);
