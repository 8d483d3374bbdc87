// One row of a school's file screened: the header names the columns once, then each row gives its
// age in months, BMI, BMI-for-age z-score, percentile and class, or the Spanish reason it has none.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace screening {

enum TColumn { cnSex, cnBirth, cnMeasured, cnWeight, cnHeight, cnEdema, cnPosition, cnHead, cnArm, ColumnCount };

inline constexpr std::array<std::string_view, ColumnCount> ColumnNames{
    "sexo", "fecha_nacimiento", "fecha_medicion", "peso", "talla", "edema", "medicion", "perimetro_cefalico",
    "perimetro_braquial"};

// Files and spreadsheets rely on this order: new columns go at the end.
inline constexpr std::array<std::string_view, 12> ResultColumns{
    "edad_meses", "imc", "z_imc_edad", "percentil", "clasificacion", "aviso", "sexo_usado",
    "z_peso_edad", "z_talla_edad", "z_peso_talla", "z_pc_edad", "z_pb_edad"};

// The texts of the result columns, in the file's decimal mark.
struct TRowResult {
    std::string AgeMonths, Bmi, Z, Percentile, Class, Warning, SexUsed;
    // The other WHO indicators' z-scores, empty where the age or the measures give none.
    std::string WeightForAge, LengthForAge, WeightForLength, HeadForAge, ArmForAge;
};

enum class TRowOutcome { Computed, Flagged, Refused };

class TScreening {
public:
    // The columns found by name in `header`; the decimal comma goes with the ";" separator.
    // `femaleM` is what the file's sex column makes of "M" (nothing: ambiguous); a measurement
    // after `today` is refused.
    TScreening(const std::vector<std::string>& header, char separator, std::optional<bool> femaleM,
               std::chrono::year_month_day today);

    // The header's index of `column`, or -1.
    int Column(TColumn column) const { return FColumns[column]; }

    TRowOutcome Screen(const std::vector<std::string>& row, TRowResult& result) const;

private:
    std::string_view Cell(const std::vector<std::string>& row, TColumn column) const;

    template <class Parse>
    auto Read(const std::vector<std::string>& row, TColumn column, std::string_view what, std::string_view invalid,
              Parse parse, std::string& warnings) const -> decltype(parse(std::string_view{}));

    template <class Parse>
    auto ReadOptional(const std::vector<std::string>& row, TColumn column, std::string_view what, Parse parse,
                      std::string& warnings) const -> decltype(parse(std::string_view{}));

    std::array<int, ColumnCount> FColumns{};
    std::size_t FHeaderSize = 0;
    char FDecimalMark;
    std::optional<bool> FFemaleM;
    std::chrono::year_month_day FToday;
};

}  // namespace screening
