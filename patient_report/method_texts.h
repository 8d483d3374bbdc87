// The energy method's figures as the assessment window's method column shows them and the
// report's section "Método y medidas" prints them, numbers in the user's regional way.
#pragma once

#include "method_assessment.h"

#include <QString>
#include <QStringList>

// "1995 kcal/día": energy rounded to the kilocalorie.
QString KcalText(double value);
// A number with `decimals` decimals.
QString DecimalText(double value, int decimals);
// "82,0 cm (riesgo aumentado)": a measure and its class.
QString ClassifiedText(const TClassified& value, int decimals, const QString& unit = {});
// "mantener el peso", "perder peso", "ganar peso".
QString GoalText(TGoal goal);
// What the goal's energy is not taken below, when the adjustment would go under it: "la energía
// en reposo", "la energía con actividad sedentaria" or "el valor calórico basal".
QString GoalFloorText(const TMethodAssessment& assessment);
// An adult's healthy weights for the height: "50,4 a 67,8 kg (IMC 18,5 a 24,9)".
QString AdultHealthyRangeText(const TMethodAssessment& assessment);

// The report's section "Método y medidas": its heading, the method and its reference, the energy,
// the goal, the healthy weights and the measures. Empty when the assessment is the original one
// (the program's own method keeping the weight, without measures), whose report has no section.
QStringList MethodReportLines(const TMethodAssessment& assessment, const TMethodChoice& choice);
