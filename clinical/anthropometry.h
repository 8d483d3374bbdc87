// The body measures taken at a visit and their classes: waist, hip, measured body fat, and the
// healthy weight range for the height. Each cut-off names its source beside it (anthropometry.cpp).
#pragma once

#include <optional>
#include <string>

// Optional measures of a visit; absent ones are not shown.
struct TBodyMeasures {
    std::optional<double> Waist;     // cm
    std::optional<double> Hip;       // cm
    std::optional<double> BodyFat;   // percentage of body weight, measured (e.g. bioimpedance)

    bool Any() const { return Waist || Hip || BodyFat; }
};

// A ratio or a measure with its class, as the window and the report show it.
struct TClassified {
    double Value = 0;
    std::string Class;
};

struct TMeasureClasses {
    std::optional<TClassified> WaistToHeight;  // waist ÷ height
    std::optional<TClassified> WaistToHip;     // waist ÷ hip
    std::optional<TClassified> Waist;          // cm
    std::optional<double> FatMass;             // kg
    std::optional<double> LeanMass;            // kg
};

// "bajo", "saludable", "riesgo aumentado", "riesgo alto".
std::string WaistToHeightClass(double ratio);
// "riesgo aumentado" from 0.90 in men and 0.85 in women, "normal" below.
std::string WaistToHipClass(double ratio, bool female);
// "normal", "riesgo aumentado" over 94/80 cm, "riesgo muy aumentado" over 102/88 cm (men/women).
std::string WaistClass(double waist, bool female);

// The class of a measure kept for a child whose age has no cut-off for it.
inline constexpr const char* NoCutOffForAgeText = "sin punto de corte para la edad";
// From this age in completed years the adult waist and waist-to-hip cut-offs apply.
inline constexpr int AdultWaistAge = 18;
// From this age the waist-to-height boundary of 0.5 holds for children too (anthropometry.cpp).
inline constexpr int WaistToHeightFromAge = 5;

// The classes of the measures present; `height` in cm, `weight` in kg, `age` in completed years.
// Under 18 the waist and waist-to-hip have no class (WHO's cut-offs are adults'), under 5 the
// waist-to-height neither; their values are kept with NoCutOffForAgeText.
TMeasureClasses ClassifyMeasures(const TBodyMeasures& measures, bool female, double height, double weight,
                                 int age);

// The weights of a BMI from 18.5 to 24.9 at this height (cm).
struct TWeightRange {
    double Low = 0;
    double High = 0;
};
TWeightRange HealthyWeightRange(double height);
