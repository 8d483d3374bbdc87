/*
 * Screens one child's row against the column places found once in the header. Screen parses every
 * field before it decides, so one pass gathers all the faults of a row in its warning. Any warning
 * by then refuses the row; otherwise the growth indicators and then BMI-for-age are assessed and
 * written as text. The BMI-for-age result alone settles whether the row is computed, flagged or
 * refused. Screen changes nothing in the object, so rows do not affect each other.
 */
#include "row_screening.h"

#include "bmi_for_age.h"
#include "csv_fields.h"
#include "growth_indicators.h"
#include "csv_writer.h"

#include <optional>

namespace screening {

namespace {

// Screen also uses the joined text as its fault flag: an empty string means that nothing has gone
// wrong so far.
void AddWarning(std::string& warnings, std::string_view warning)
{
    if (!warnings.empty())
        warnings += "; ";
    warnings += warning;
}

}  // namespace

// The decimal mark always differs from the separator, so a formatted number never needs quotes in
// the output.
TScreening::TScreening(const std::vector<std::string>& header, char separator, std::optional<bool> femaleM,
                       std::chrono::year_month_day today)
    : FDecimalMark(separator == ';' ? ',' : '.'), FFemaleM(femaleM), FToday(today)
{
    // -1 stands for a column the header lacks. Cell and Read both test for it before using the
    // index.
    FColumns.fill(-1);
    for (std::size_t i = 0; i < header.size(); ++i) {
        const std::string key = ColumnKey(header[i]);
        // The first header with a given name wins; a later duplicate is ignored because the place
        // is no longer negative.
        for (int c = 0; c < ColumnCount; ++c)
            if (key == ColumnNames[std::size_t(c)] && FColumns[std::size_t(c)] < 0)
                FColumns[std::size_t(c)] = static_cast<int>(i);
    }
    FHeaderSize = header.size();
}

// Gives empty text both for a column the header lacks and for a row that ends before it. The view
// points into `row`, so it must not outlive it.
std::string_view TScreening::Cell(const std::vector<std::string>& row, TColumn column) const
{
    const int at = FColumns[column];
    if (at < 0 || std::size_t(at) >= row.size())
        return {};
    return Trimmed(row[std::size_t(at)]);
}

// For required fields. An absent column, an empty cell and text the parser refuses each get their
// own warning, and all return nothing. The return type is the parser's own optional, so one
// template serves sex, dates and numbers.
template <class Parse>
auto TScreening::Read(const std::vector<std::string>& row, TColumn column, std::string_view what,
                      std::string_view invalid, Parse parse, std::string& warnings) const
    -> decltype(parse(std::string_view{}))
{
    const std::string_view text = Cell(row, column);
    if (FColumns[column] < 0) {
        AddWarning(warnings, "falta la columna " + std::string(ColumnNames[column]));
        return std::nullopt;
    }
    if (text.empty()) {
        AddWarning(warnings, "falta " + std::string(what));
        return std::nullopt;
    }
    auto value = parse(text);
    if (!value)
        AddWarning(warnings, std::string(invalid) + ": " + Quoted(text));
    return value;
}

// An absent column or empty cell is not a fault here: the parser gets empty text and decides what
// it means, as EdemaOf does with false and PositionOf with Unknown. Only text it refuses brings a
// warning.
template <class Parse>
auto TScreening::ReadOptional(const std::vector<std::string>& row, TColumn column, std::string_view what,
                              Parse parse, std::string& warnings) const -> decltype(parse(std::string_view{}))
{
    const std::string_view text = Cell(row, column);
    auto value = parse(text);
    if (!value)
        AddWarning(warnings, "valor de " + std::string(what) + " no reconocido: " + Quoted(text));
    return value;
}

TRowOutcome TScreening::Screen(const std::vector<std::string>& row, TRowResult& result) const
{
    // Clears what an earlier row left, so a refused row cannot show another child's values.
    result = {};
    std::string& warnings = result.Warning;
    // Extra fields mean the values may have shifted. In a comma-separated file an unquoted weight
    // of 12,5 splits in two, and the height would be read from the wrong place. A shorter row
    // passes, and its missing cells count as empty.
    if (row.size() > FHeaderSize)
        AddWarning(warnings, "la fila tiene " + std::to_string(row.size()) + " campos y el encabezado " +
                                 std::to_string(FHeaderSize));

    const auto sexCode = Read(row, cnSex, "el sexo", "el sexo no es válido", SexCodeOf, warnings);
    std::optional<bool> female;
    if (sexCode == TSexCode::LetterM) {
        female = FFemaleM;
        if (!female)
            AddWarning(warnings, "el sexo \xC2\xABM\xC2\xBB es ambiguo: el archivo no usa H o V (M es mujer) "
                                 "ni F (M es masculino) para distinguirlo");
    } else if (sexCode) {
        female = sexCode == TSexCode::Girl;
    }
    // Set before any refusal, so a refused row still shows how its sex was read.
    if (female)
        result.SexUsed = *female ? "mujer" : "hombre";
    const auto birth = Read(row, cnBirth, "la fecha de nacimiento", "la fecha de nacimiento no es válida",
                            DateOf, warnings);
    const auto measured = Read(row, cnMeasured, "la fecha de medición", "la fecha de medición no es válida",
                               DateOf, warnings);
    const auto weight = Read(row, cnWeight, "el peso", "el peso no es válido", NumberOf, warnings);
    const auto height = Read(row, cnHeight, "la talla", "la talla no es válida", NumberOf, warnings);
    const auto edema = ReadOptional(row, cnEdema, "edema (s o n)", EdemaOf, warnings);
    const auto position = ReadOptional(row, cnPosition, "medición (acostado o de pie)", PositionOf, warnings);
    // The outer optional says whether the text was understood, the inner one whether there is a
    // measurement. An empty cell gives a filled outer with an empty inner, which passes the check
    // before the assessment; "abc" gives an empty outer and a warning.
    const auto circumference = [](std::string_view text) -> std::optional<std::optional<double>> {
        if (text.empty())
            return std::optional<double>();
        if (const auto value = NumberOf(text))
            return value;
        return std::nullopt;
    };
    const auto head = ReadOptional(row, cnHead, "perímetro cefálico", circumference, warnings);
    const auto arm = ReadOptional(row, cnArm, "perímetro braquial", circumference, warnings);

    if (measured && *measured > FToday)
        AddWarning(warnings, "la fecha de medici\xC3\xB3n es posterior a la de hoy");
    std::optional<int> days;
    if (birth && measured) {
        days = AgeInDays(*birth, *measured);
        // A negative age leaves the months empty.
        if (*days >= 0)
            result.AgeMonths = Fixed(*days / DaysPerMonth, 2, FDecimalMark);
    }
    // A warning about an optional field refuses the row as well. The tests on each value also
    // guard the dereferences below, which need all of them present.
    if (!warnings.empty() || !female || !days || !weight || !height || !edema || !position || !head || !arm)
        return TRowOutcome::Refused;

    const TGrowthIndicators growth = AssessGrowth({.Female = *female,
                                                   .AgeDays = *days,
                                                   .WeightKg = *weight,
                                                   .LengthCm = *height,
                                                   .Position = *position,
                                                   .HeadCm = *head,
                                                   .ArmCm = *arm,
                                                   .Edema = *edema});
    const auto zText = [&](const TIndicatorResult& indicator) {
        return indicator.Z ? Fixed(*indicator.Z, 2, FDecimalMark) : std::string();
    };
    // Filled before BMI-for-age is judged, so a row refused further down keeps these z-scores. An
    // indicator without one stays empty.
    result.WeightForAge = zText(growth.WeightForAge);
    result.LengthForAge = zText(growth.LengthForAge);
    result.WeightForLength = zText(growth.WeightForLength);
    result.HeadForAge = zText(growth.HeadCircumferenceForAge);
    result.ArmForAge = zText(growth.ArmCircumferenceForAge);

    const TBmiForAge bmi = AssessBmiForAge({.Female = *female,
                                            .AgeDays = *days,
                                            .WeightKg = *weight,
                                            .HeightCm = *height,
                                            .Position = *position,
                                            .Edema = *edema});
    // Written ahead of the refusal test, so a row without a BMI z-score can still show its BMI.
    if (bmi.Bmi > 0)
        result.Bmi = Fixed(bmi.Bmi, 2, FDecimalMark);
    if (bmi.Refusal != TBmiForAgeRefusal::None || !bmi.Z) {
        AddWarning(warnings, BmiForAgeRefusalText(bmi.Refusal));
        return TRowOutcome::Refused;
    }
    result.Z = Fixed(*bmi.Z, 2, FDecimalMark);
    // The mark is a single char with no terminating zero, so the view is given its length.
    result.Percentile = PercentileText(bmi.Percentile, std::string_view(&FDecimalMark, 1));
    result.Class = BmiForAgeClassText(bmi.Class);
    // A flagged row keeps its z-score, percentile and class; the warning is added beside them.
    if (bmi.Implausible) {
        AddWarning(warnings, ImplausibleBmiForAgeText);
        return TRowOutcome::Flagged;
    }
    return TRowOutcome::Computed;
}

}  // namespace screening
