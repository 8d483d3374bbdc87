// A child's visits as BMI-for-age: the reference's SD curves over the child's age span and each
// visit's age, z-score and class, for the register window's chart and the report's progress page.
#pragma once

#include "PRGrowthChart.h"
#include "patient_dates.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>
#include <vector>

struct TPatient;
struct TVisitSummary;

struct TChildGrowth {
    QString Title;                      // "IMC para la edad (OMS 2007)"
    std::vector<TGrowthCurve> Curves;   // -3 ... +3 SD over the visits' ages
    std::vector<TGrowthVisit> Visits;   // the visits before 229 months
};

// A BMI class as lists and tables show it: WHO names the children's classes in lower case
// ("sobrepeso"), shown they begin with a capital as the adult ones do ("Sobrepeso").
QString CapitalisedClass(QString text);

// A visit's height as the growth table shows it: "128 de pie", "74 acostado", or the number alone
// when the position was not given; empty without a height.
QString HeightText(const TVisitSummary& visit);

// A patient's progress as BMI-for-age: when the birth date is known and the latest visit falls
// before 229 months. Nothing otherwise (the adult chart applies). Numbers in `locale`'s way.
std::optional<TChildGrowth> ChildGrowth(const TPatient& patient, const QList<TVisitSummary>& visits,
                                        const QLocale& locale);

// The SD curves -3 ... +3 between two ages in months, sampled finely enough to draw.
std::vector<TGrowthCurve> GrowthCurves(bool female, double fromMonths, double toMonths);
