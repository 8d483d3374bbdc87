#include "assessment_calculation.h"

#include "PdfErrors.h"

#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>
#include <utility>

double Termo = 0;

namespace {

struct TFieldRule {
    TInvalidField Field;
    const char* Caption;  // as the window labels the field
    TInputRange Range;
    const char* Kind;
    const char* Unit;
};

constexpr TFieldRule kFieldRules[] = {
    {ifHeight, "Estatura", {50, 250}, "un número entero", "cm"},
    {ifAge, "Edad", {1, 120}, "un número entero", "años"},
    {ifSleep, "Sueño", {0, 24}, "un número entero", "horas"},
    {ifWeight, "Peso actual", {2, 400}, "un número", "kg"},
    {ifCarbohydrate, "Hidratos de Carbono", {0, 100}, "un número entero", "%"},
    {ifProtein, "Proteinas", {0, 100}, "un número entero", "%"},
    {ifFat, "Grasas", {0, 100}, "un número entero", "%"},
};

const TFieldRule* RuleOf(TInvalidField field)
{
    for (const TFieldRule& rule : kFieldRules) {
        if (rule.Field == field)
            return &rule;
    }
    return nullptr;
}

std::string WholeNumber(double value)
{
    return std::to_string(static_cast<long long>(value));
}

}  // namespace

TInputRange InputRange(TInvalidField field)
{
    const TFieldRule* rule = RuleOf(field);
    return rule ? rule->Range : TInputRange{0, 0};
}

TInvalidField CheckInputs(const TAssessmentInput& input)
{
    const std::pair<TInvalidField, double> values[] = {
        {ifHeight, input.Height}, {ifAge, input.Age}, {ifSleep, input.SleepHours}, {ifWeight, input.Weight}};
    for (const auto& [field, value] : values) {
        // Contains() is false for a NaN weight too.
        if (!InputRange(field).Contains(value))
            return field;
    }
    return ifNone;
}

TInvalidField CheckMacroSplit(const TMacroSplit& split)
{
    const std::pair<TInvalidField, double> values[] = {
        {ifCarbohydrate, split.Carbohydrate}, {ifProtein, split.Protein}, {ifFat, split.Fat}};
    for (const auto& [field, value] : values) {
        if (!InputRange(field).Contains(value))
            return field;
    }
    return ifNone;
}

std::string InvalidFieldMessage(TInvalidField field, std::string_view decimalSeparator)
{
    const TFieldRule* rule = RuleOf(field);
    if (!rule)
        return {};
    std::string text = std::string(rule->Caption) + ": escriba " + rule->Kind + " de " + WholeNumber(rule->Range.Min) +
                       " a " + WholeNumber(rule->Range.Max) + " " + rule->Unit;
    if (field == ifWeight)
        text += ", por ejemplo 62" + std::string(decimalSeparator) + "5";
    return text + ".";
}

TAssessmentResult CalculateEnergy(const TAssessmentInput& input)
{
    TAssessmentResult result;
    const double k = input.Female ? 2.3 : 2.6;
    const double b = input.Female ? 45 : 48;
    // 2.54 cm to the inch.
    result.IdealWeight = (static_cast<double>(input.Height) - 152) / 2.54 * k + b;

    if (input.Build == bdRobusta)
        result.IdealWeight += 5;

    if (input.Age >= 50)
        result.IdealWeight += 9;
    else if (input.Age >= 40)
        result.IdealWeight += 6;
    else if (input.Age >= 31)
        result.IdealWeight += 3;

    result.CaloricRequirement = input.Female ? result.IdealWeight * 24 * 0.95 : result.IdealWeight * 24;
    result.BasalValue = result.CaloricRequirement - input.SleepHours * result.IdealWeight * 0.1;
    result.ActivityValue = result.BasalValue * (1 + ActivityFactor(input.Activity) / 100.0);
    result.Thermogenesis = result.ActivityValue * 1.1;
    return result;
}

int ActivityFactor(TActivityLevel level)
{
    switch (level) {
    case alLigera:
        return 15;
    case alModerada:
        return 25;
    case alActiva:
        return 40;
    case alMuyActiva:
        return 50;
    }
    return 15;
}

double CalculateMacroGrams(double thermogenesis, int percent, bool fat)
{
    if (fat)
        return percent / 100.0 * thermogenesis / 9;
    return percent / 100.0 * thermogenesis * 0.25;
}

TMacroGrams CalculateMacroSplit(double thermogenesis, const TMacroSplit& split)
{
    return {CalculateMacroGrams(thermogenesis, split.Carbohydrate, false),
            CalculateMacroGrams(thermogenesis, split.Protein, false), CalculateMacroGrams(thermogenesis, split.Fat, true)};
}

TAssessment Assess(const TAssessmentInput& input, const TMacroSplit& split)
{
    TAssessment assessment;
    assessment.Energy = CalculateEnergy(input);
    // Below about 103 cm the ideal-weight formula goes negative, and every figure after it with it.
    assessment.EnergyApplies = assessment.Energy.IdealWeight > 0;
    if (assessment.EnergyApplies)
        assessment.Grams = CalculateMacroSplit(assessment.Energy.Thermogenesis, split);
    assessment.Bmi = CalculateBmi(input.Weight, input.Height);
    assessment.BmiClass = BmiClassText(assessment.Bmi, input.Age);
    return assessment;
}

double CalculateBmi(double weight, int height)
{
    const double h = height;
    return weight / (h * h) * 10000;
}

std::string BmiClassText(double bmi, int age)
{
    if (age <= 20)
        return "ver tablas OMS";
    if (bmi < 18.5)
        return "Bajo peso";
    if (bmi < 25)
        return "Peso normal";
    if (bmi < 30)
        return "Sobrepeso";
    return "Obesidad";
}

namespace {

// x * 100 of a double is exact in the x87 extended format (53 + 7 bits of mantissa), so the
// rounding below sees the true value and only real halves go away from zero.
static_assert(std::numeric_limits<long double>::digits >= 60, "exact scaling needs a wider long double");

// Doubles from 2^52 on have no fraction, so the hundredths are zero.
constexpr double kNoFractionFrom = 4503599627370496.0;
// The fixed-point form of the pattern stops here; larger magnitudes fall back to the shortest form.
constexpr double kFixedPointLimit = 1e18;

void AppendDecimal(std::string& out, std::uint64_t value)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, end);
}

std::string FormatOutOfRange(double value, std::string_view decimalSeparator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value < 0 ? "-INF" : "INF";
    char buffer[40];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    std::string text(buffer, end);
    if (const auto point = text.find('.'); point != std::string::npos)
        text.replace(point, 1, decimalSeparator);
    return text;
}

}  // namespace

std::string FormatResult(double value, std::string_view decimalSeparator)
{
    const double magnitude = std::fabs(value);
    if (!(magnitude < kFixedPointLimit))
        return FormatOutOfRange(value, decimalSeparator);

    std::uint64_t integerPart = 0;
    unsigned hundredths = 0;
    if (magnitude >= kNoFractionFrom) {
        integerPart = static_cast<std::uint64_t>(magnitude);
    } else {
        const auto scaled = static_cast<std::uint64_t>(std::roundl(static_cast<long double>(magnitude) * 100));
        integerPart = scaled / 100;
        hundredths = static_cast<unsigned>(scaled % 100);
    }
    // A negative value that rounds to zero gives empty text, like zero itself.
    if (integerPart == 0 && hundredths == 0)
        return {};

    std::string text;
    if (value < 0)
        text += '-';
    if (integerPart != 0)
        AppendDecimal(text, integerPart);
    if (hundredths != 0) {
        text += decimalSeparator;
        text += static_cast<char>('0' + hundredths / 10);
        if (hundredths % 10 != 0)
            text += static_cast<char>('0' + hundredths % 10);
    }
    return text;
}

std::string RegionalDecimalSeparator()
{
    return QLocale::system().decimalPoint().toStdString();
}

std::string FormatResult(double value)
{
    return FormatResult(value, RegionalDecimalSeparator());
}

std::optional<std::int32_t> IntegerFromText(std::string_view text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars takes a minus but not a plus; both are signs of a decimal integer.
    const bool plus = first != last && *first == '+';
    if (plus)
        ++first;
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(first, last, value);
    const bool signAfterPlus = plus && first != last && *first == '-';
    if (first == last || error != std::errc() || end != last || signAfterPlus)
        return std::nullopt;
    return value;
}

std::int32_t StrToInt(const std::string& text)
{
    if (const std::optional<std::int32_t> value = IntegerFromText(text))
        return *value;
    throw EConvertError("\"" + text + "\" is an invalid integer");
}

double WeightFromText(std::string_view text)
{
    std::size_t digits = 0;
    std::size_t points = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            return 0;
    }
    if (digits == 0 || points > 1)
        return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    // Only a number too long for a double can fail here; it is no weight either.
    if (error != std::errc() || end != text.data() + text.size())
        return 0;
    return value;
}
