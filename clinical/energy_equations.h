// The named methods of the daily energy figure: the program's own factorial method on the ideal
// weight, and the published equations of resting energy expenditure, each one a row of data (name,
// stored code, inputs, coefficients per sex and age band) evaluated by one function.
#pragma once

#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Every method the user may choose, in the order the window lists them. New methods go at the end:
// visits store the method's code, never its position.
enum TEnergyMethod {
    emDesign,          // the program's own chain on the ideal weight
    emMifflinStJeor,
    emHarrisBenedict,
    emSchofield,       // FAO/OMS/ONU
    emHenry,
    emKatchMcArdle,
    emCunningham,
    emSchofieldChild,  // Schofield (1985), children's bands, 3 up to 18 years
    emIom2005,         // IOM 2005 estimated energy requirement, 3 up to 19 years
    emIom2005Infant,   // IOM 2005 estimated energy requirement, 0 to 35 months
};

// Ages in years, half-open: From <= age < To. "60 and over" has an infinite To.
struct TAgeBand {
    double From;
    double To;

    bool Contains(double age) const { return age >= From && age < To; }
};

inline constexpr double kNoUpperAge = std::numeric_limits<double>::infinity();

// The person an equation is evaluated for.
struct TBodyData {
    bool Female = true;
    double Age = 0;                   // years
    std::optional<int> AgeDays;       // a child's age in days, where the birth date gives it
    double Weight = 0;                // kg
    double Height = 0;                // cm
    std::optional<double> BodyFat;    // measured percentage of body weight
    double Pal = 1.4;                 // physical activity level, for equations that give resting energy
    int Activity = 0;                 // position of the activity choice, 0 (light) to 3 (very active)
};

// The coefficients of one sex and age band. An equation's formula says which it reads and in which
// units (the height per cm or per metre, as published).
struct TEquationCoefficients {
    double Constant = 0;
    double PerKg = 0;        // body weight
    double PerHeight = 0;    // height, in the unit of the equation's formula
    double PerYear = 0;      // age
    double PerLeanKg = 0;    // lean (fat-free) mass
};

struct TEquationBand {
    TEnergyMethod Method;
    bool Female;
    TAgeBand Ages;
    TEquationCoefficients Coefficients;
};

// What an equation needs besides sex and age.
enum TEquationInput : unsigned {
    eiWeight = 1,
    eiHeight = 2,
    eiBodyFat = 4,
};

// kcal per day from a band's coefficients and the person.
using TEquationFormula = double (*)(const TEquationCoefficients&, const TBodyData&);

struct TEnergyMethodInfo {
    TEnergyMethod Method;
    const char* Code;        // stored with the visit; never changes once released
    const char* Name;        // as the window lists it and the report prints it
    const char* Reference;   // the publication, as the report cites it
    unsigned Inputs;         // TEquationInput flags
    // Null for the program's own method, which keeps its chain (assessment.h).
    TEquationFormula Formula;
    // True where the formula gives the total daily energy itself; otherwise it gives resting energy,
    // which the physical activity level multiplies.
    bool GivesTotal;
};

// Every method, in TEnergyMethod order.
std::span<const TEnergyMethodInfo> EnergyMethods();
const TEnergyMethodInfo& MethodInfo(TEnergyMethod method);
// The method stored under `code`; none for a code this program does not know.
std::optional<TEnergyMethod> MethodFromCode(std::string_view code);

// Every band of every equation.
std::span<const TEquationBand> EquationBands();
// The band of `method` for this sex and age; none outside the equation's ages (and always none
// for the program's own method, which has no bands).
const TEquationBand* FindBand(TEnergyMethod method, bool female, double age);

// The children's method made for this age: IOM 2005's EER for 0 to 35 months under 3 years, its
// EER for 3 to 18 up to 19 years; none for an adult.
std::optional<TEnergyMethod> ChildMethodForAge(double ageYears);

// Why the equation cannot be used for this person, in the user's words, or empty when it can:
// an age outside its bands (naming the ages it is valid for, and for a child the method that fits
// the age) or a missing body-fat figure.
std::string EquationRefusal(TEnergyMethod method, const TBodyData& body);

// kcal per day from the method's formula for a person the equation accepts (EquationRefusal
// empty): resting energy, or total energy where the method GivesTotal.
double EquationEnergy(TEnergyMethod method, const TBodyData& body);

// The formulas the table uses.
// Constant + PerKg·W + PerHeight·H + PerYear·A, H in cm.
double WeightHeightCmAge(const TEquationCoefficients& c, const TBodyData& body);
// Constant + PerKg·W + PerHeight·H + PerYear·A, H in metres.
double WeightHeightMetresAge(const TEquationCoefficients& c, const TBodyData& body);
// Constant + PerLeanKg·LM, with LM = W·(1 − fat/100).
double LeanMassFormula(const TEquationCoefficients& c, const TBodyData& body);
// The children's equations of child_energy.h; their bands carry only the ages.
double SchofieldChildFormula(const TEquationCoefficients& c, const TBodyData& body);
double Iom2005Formula(const TEquationCoefficients& c, const TBodyData& body);
// Completed months from AgeDays, or from the whole years where the birth date is not known.
double Iom2005InfantFormula(const TEquationCoefficients& c, const TBodyData& body);
