/*
 * Turns a patient's visits into the data of a BMI-for-age chart and table. ChildGrowth first
 * checks that the latest visit still falls within the reference, then converts each visit to age,
 * z-score and class while tracking the youngest and oldest age, and last asks GrowthCurves for the
 * SD curves over that span. The title depends on which references the visits used, so it can only
 * be made after the loop.
 */
#include "child_growth.h"

#include "PatientRegister.h"
#include "bmi_for_age.h"

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;

QString CapitalisedClass(QString text)
{
    // An empty text has no first character to change.
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

std::vector<TGrowthCurve> GrowthCurves(bool female, double fromMonths, double toMonths)
{
    std::vector<TGrowthCurve> curves;
    // Months become whole days, rounded outwards so that the span asked for is covered, then
    // clamped to the days the reference has.
    const int firstDay = std::max(0, static_cast<int>(std::floor(fromMonths * DaysPerMonth)));
    const int lastDay = std::min(LastReferenceDay, static_cast<int>(std::ceil(toMonths * DaysPerMonth)));
    if (lastDay <= firstDay)
        return curves;
    // About 120 points across the span, every day at the most.
    const int step = std::max(1, (lastDay - firstDay) / 120);
    std::vector<int> days;
    for (int day = firstDay; day < lastDay; day += step)
        days.push_back(day);
    // The steps need not land on the last day, so it is added by itself. For days 0 to 1000 the
    // step is 8: the loop ends at 992 and this adds 1000.
    days.push_back(lastDay);
    for (int z = -3; z <= 3; ++z) {
        TGrowthCurve curve{.Z = z, .Points = {}};
        for (const int day : days)
            if (const auto age = BmiForAgeParameters(female, day))
                curve.Points.emplace_back(age->Months, BmiAtZScore(z, age->Lms));
        curves.push_back(std::move(curve));
    }
    return curves;
}

QString HeightText(const TVisitSummary& visit)
{
    if (visit.Height <= 0)
        return {};
    const QString height = QString::number(visit.Height);
    switch (visit.MeasuredPosition) {
    case 1:
        return height + u" acostado"_s;
    case 2:
        return height + u" de pie"_s;
    default:
        return height;
    }
}

std::optional<TChildGrowth> ChildGrowth(const TPatient& patient, const QList<TVisitSummary>& visits,
                                        const QLocale& locale)
{
    if (!patient.BirthDate.isValid() || visits.isEmpty())
        return std::nullopt;
    // The visits may come in any order, so the latest is searched for; the test above guarantees
    // that there is one to dereference.
    const auto latest = std::max_element(visits.begin(), visits.end(),
                                         [](const auto& l, const auto& r) { return l.Moment < r.Moment; });
    const int latestDays = AgeDaysOn(patient.BirthDate, latest->Moment.date());
    if (latestDays < 0 || latestDays > LastReferenceDay)
        return std::nullopt;

    TChildGrowth growth;
    bool standards2006 = false, reference2007 = false;
    // Starting values beyond any age in months, so that the first visit kept sets both ends.
    double lo = 1e9, hi = -1e9;
    for (const TVisitSummary& visit : visits) {
        const int days = AgeDaysOn(patient.BirthDate, visit.Moment.date());
        const std::optional<TGrowthAge> age = BmiForAgeParameters(patient.Female, days);
        if (!age)
            continue;
        TGrowthVisit shown{.Moment = visit.Moment,
                           .AgeMonths = age->Months,
                           .Weight = visit.Weight,
                           .Bmi = visit.Bmi,
                           .AgeText = QString::fromStdString(AgeYearsMonthsText(days)),
                           .HeightText = HeightText(visit),
                           .ZText = {},
                           .Category = {}};
        if (visit.Bmi > 0 && std::isfinite(visit.Bmi)) {
            const double z = BmiZScore(visit.Bmi, age->Lms);
            // Adding 0.0 turns a negative zero into zero: a z of -0.004 rounds to -0.0 and would
            // otherwise show a minus sign.
            shown.ZText = locale.toString(std::round(z * 100) / 100 + 0.0, 'f', 2);
            // The class comes from the unrounded z, so the two decimals shown cannot move a visit
            // across a limit.
            const TBmiForAgeClass category = BmiForAgeClassOf(z, age->Reference);
            shown.Category = category == TBmiForAgeClass::None ? u"valor improbable"_s
                                                               : CapitalisedClass(QString::fromUtf8(BmiForAgeClassText(category)));
        }
        (age->Reference == TGrowthReference::Who2006 ? standards2006 : reference2007) = true;
        lo = std::min(lo, age->Months);
        hi = std::max(hi, age->Months);
        growth.Visits.push_back(std::move(shown));
    }
    if (growth.Visits.empty())
        return std::nullopt;
    // A margin on either side: a tenth of the span, three months at least.
    const double pad = std::max(3.0, (hi - lo) * 0.1);
    // Visits at 24 and 84 months give a margin of 6, so the curves run from 18 to 90 months; the
    // start never goes below birth.
    growth.Curves = GrowthCurves(patient.Female, std::max(0.0, lo - pad), hi + pad);
    const QString reference = standards2006 && reference2007 ? u"OMS 2006 y 2007"_s
                              : standards2006                ? u"OMS 2006"_s
                                                             : u"OMS 2007"_s;
    growth.Title = u"IMC para la edad (%1)"_s.arg(reference);
    return growth;
}
