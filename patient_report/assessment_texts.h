// The assessment's figures as the assessment window shows them and the report prints them: a
// child's BMI-for-age, an adult's BMI; numbers in the user's regional way.
#pragma once

#include "method_assessment.h"

#include <QString>
#include <QStringList>

// "IMC para la edad (OMS):", the caption of the BMI for a child.
QString ChildBmiCaption();

// "18,31 (z 1,17; percentil 87,9) sobrepeso"; an implausible z-score is shown and flagged, never
// classified: "40,12 (z 6,02) valor improbable: revise peso y talla".
QString ChildBmiText(const TChildFigures& child);

// "OMS 2007, 8 años y 3 meses": the reference used and the age.
QString ChildReferenceText(const TChildFigures& child);

// "22,1 a 28,9 kg (z -2 a +1), mediana 26,4 kg": the weights at the child's height.
QString ChildHealthyWeightText(const TChildFigures& child);

// The report's lines: "IMC para la edad (OMS): …" with z, percentile and class, then the reference
// and the age, in place of an adult's BMI, ideal weight and caloric chain.
QStringList ChildReportLines(const TChildFigures& child);


// The BMI as its label shows it: an adult's "24,49 Peso normal", a child's BMI-for-age text.
QString BmiResultText(const TMethodAssessment& assessment);
