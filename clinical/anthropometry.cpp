#include "anthropometry.h"

namespace {

// Waist-to-height ratio: 0.5 as the boundary of increased risk, 0.6 of high risk, under 0.4 low.
// Ashwell M, Gibson S. Waist-to-height ratio as an indicator of 'early health risk'. BMJ Open
// 2016;6:e010159; Ashwell M, Gunn P, Gibson S. Obes Rev 2012;13:275-86. The same 0.5 holds for
// children from 5 years (McCarthy HD, Ashwell M. Int J Obes 2006;30:988-92); no cut-off is
// published below that age.
struct TRatioBand {
    double Below;
    const char* Class;
};
constexpr TRatioBand kWaistToHeight[] = {
    {0.4, "bajo"},
    {0.5, "saludable"},
    {0.6, "riesgo aumentado"},
};
constexpr const char* kWaistToHeightTop = "riesgo alto";

// Waist-to-hip ratio: substantially increased metabolic risk from 0.90 in men and 0.85 in women.
// WHO. Waist circumference and waist-hip ratio: report of a WHO expert consultation, Geneva
// 8-11 December 2008 (published 2011), table 2.
constexpr double kWaistToHipRiskMan = 0.90;
constexpr double kWaistToHipRiskWoman = 0.85;

// Waist: increased risk over 94 cm (men) and 80 cm (women), substantially increased over 102 and
// 88 cm. Same WHO consultation, table 2; Lean MEJ, Han TS, Morrison CE. BMJ 1995;311:158-61.
constexpr double kWaistRiskMan = 94;
constexpr double kWaistHighRiskMan = 102;
constexpr double kWaistRiskWoman = 80;
constexpr double kWaistHighRiskWoman = 88;

// Normal BMI of the WHO adult classes, as the assessment's own BMI class uses.
constexpr double kHealthyBmiLow = 18.5;
constexpr double kHealthyBmiHigh = 24.9;

}  // namespace

std::string WaistToHeightClass(double ratio)
{
    for (const TRatioBand& band : kWaistToHeight) {
        if (ratio < band.Below)
            return band.Class;
    }
    return kWaistToHeightTop;
}

std::string WaistToHipClass(double ratio, bool female)
{
    return ratio >= (female ? kWaistToHipRiskWoman : kWaistToHipRiskMan) ? "riesgo aumentado" : "normal";
}

std::string WaistClass(double waist, bool female)
{
    if (waist > (female ? kWaistHighRiskWoman : kWaistHighRiskMan))
        return "riesgo muy aumentado";
    if (waist > (female ? kWaistRiskWoman : kWaistRiskMan))
        return "riesgo aumentado";
    return "normal";
}

TMeasureClasses ClassifyMeasures(const TBodyMeasures& measures, bool female, double height, double weight,
                                 int age)
{
    const bool adultWaist = age >= AdultWaistAge;
    TMeasureClasses classes;
    if (measures.Waist) {
        const double waist = *measures.Waist;
        if (height > 0) {
            const double ratio = waist / height;
            classes.WaistToHeight = TClassified{
                ratio, age >= WaistToHeightFromAge ? WaistToHeightClass(ratio) : NoCutOffForAgeText};
        }
        classes.Waist = TClassified{waist, adultWaist ? WaistClass(waist, female) : NoCutOffForAgeText};
        if (measures.Hip && *measures.Hip > 0) {
            const double ratio = waist / *measures.Hip;
            classes.WaistToHip =
                TClassified{ratio, adultWaist ? WaistToHipClass(ratio, female) : NoCutOffForAgeText};
        }
    }
    if (measures.BodyFat) {
        classes.FatMass = weight * *measures.BodyFat / 100;
        classes.LeanMass = weight - *classes.FatMass;
    }
    return classes;
}

TWeightRange HealthyWeightRange(double height)
{
    const double metres = height / 100;
    return {kHealthyBmiLow * metres * metres, kHealthyBmiHigh * metres * metres};
}
