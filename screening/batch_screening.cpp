#include "batch_screening.h"

#include "csv_fields.h"
#include "csv_reader.h"
#include "csv_writer.h"
#include "partial_output.h"
#include "row_screening.h"
#include "text_encoding.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <system_error>
#include <vector>

using namespace screening;

namespace {

bool IsBlank(const std::vector<std::string>& row) { return row.size() == 1 && Trimmed(row[0]).empty(); }

// What the whole file says before any row is screened.
struct TFileSurvey {
    bool Utf8 = true;
    TSexLetters SexLetters;
};

// One pass over the records. A fault stops it here too, and the screening pass then reports it.
// Every byte outside the fields is ASCII, so the fields are valid UTF-8 exactly when the file is.
TFileSurvey SurveyFile(std::istream& in)
{
    TFileSurvey survey;
    TCsvReader reader(in);
    const char separator = reader.DetectSeparator();
    std::vector<std::string> row;
    if (!reader.Read(row))
        return survey;
    // "sexo" is ASCII, so the column is found whatever the encoding of the other names.
    const int sex = TScreening(row, separator, std::nullopt, {}).Column(cnSex);
    for (const std::string& field : row)
        survey.Utf8 = survey.Utf8 && IsValidUtf8(field);
    while (reader.Read(row)) {
        for (const std::string& field : row)
            survey.Utf8 = survey.Utf8 && IsValidUtf8(field);
        if (sex >= 0 && std::size_t(sex) < row.size())
            survey.SexLetters.See(row[std::size_t(sex)]);
    }
    return survey;
}

void ToUtf8(std::vector<std::string>& fields)
{
    for (std::string& field : fields)
        field = Windows1252ToUtf8(field);
}

}  // namespace

std::chrono::year_month_day LocalToday()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                       std::chrono::month(unsigned(local.tm_mon + 1)),
                                       std::chrono::day(unsigned(local.tm_mday))};
}

TBatchSummary ScreenCsv(std::istream& in, std::ostream& out, std::chrono::year_month_day today)
{
    // Read twice: a stream that cannot go back is taken as UTF-8, its "M" as ambiguous.
    TFileSurvey survey;
    if (const auto start = in.tellg(); start != std::istream::pos_type(-1)) {
        survey = SurveyFile(in);
        if (in.bad())
            return {};
        in.clear();
        in.seekg(start);
    }

    TCsvReader reader(in);
    const char separator = reader.DetectSeparator();
    std::vector<std::string> header;
    reader.Read(header);
    if (IsBlank(header) || reader.Fault())
        header.clear();
    if (!survey.Utf8)
        ToUtf8(header);

    TCsvLine line(separator);
    out << "\xEF\xBB\xBF";
    for (const std::string& name : header)
        line.Field(name);
    for (const std::string_view name : ResultColumns)
        line.Field(name);
    out << line.End();

    const TScreening screening(header, separator, survey.SexLetters.FemaleM(), today);
    TBatchSummary summary;
    summary.Windows1252 = !survey.Utf8;
    std::vector<std::string> row;
    TRowResult result;
    while (reader.Read(row)) {
        if (IsBlank(row))
            continue;
        if (!survey.Utf8)
            ToUtf8(row);
        ++summary.Read;
        switch (screening.Screen(row, result)) {
        case TRowOutcome::Computed: ++summary.Computed; break;
        case TRowOutcome::Flagged: ++summary.Flagged; break;
        case TRowOutcome::Refused: ++summary.Refused; break;
        }
        line.Clear();
        // The header's columns (missing trailing fields as empty), the results, then any fields
        // beyond the header, so nothing of the row is lost.
        for (std::size_t i = 0; i < std::max(header.size(), std::size_t{1}); ++i)
            line.Field(i < row.size() ? std::string_view(row[i]) : std::string_view());
        for (const std::string* value :
             {&result.AgeMonths, &result.Bmi, &result.Z, &result.Percentile, &result.Class, &result.Warning,
              &result.SexUsed, &result.WeightForAge, &result.LengthForAge, &result.WeightForLength,
              &result.HeadForAge, &result.ArmForAge})
            line.Field(*value);
        for (std::size_t i = std::max(header.size(), std::size_t{1}); i < row.size(); ++i)
            line.Field(row[i]);
        out << line.End();
    }
    if (reader.Fault())
        summary.Fault = CsvFaultText(*reader.Fault());
    if (reader.Failed())
        in.setstate(std::ios::badbit);
    return summary;
}

std::string BatchSummaryText(const TBatchSummary& summary)
{
    return "Filas le\xC3\xAD" "das: " + std::to_string(summary.Read) + "; calculadas: " + std::to_string(summary.Computed) +
           "; con aviso: " + std::to_string(summary.Flagged) + "; rechazadas: " + std::to_string(summary.Refused) +
           (summary.Windows1252 ? "; la entrada no era UTF-8: le\xC3\xAD" "da como Windows-1252" : "");
}

int RunBatchScreening(const std::string& input, const std::string& output, std::ostream& report,
                      std::ostream& errors)
{
    namespace fs = std::filesystem;
    const auto cannotRead = [&](const std::string& why) {
        errors << "No se pudo leer el archivo de entrada \xC2\xAB" << input << "\xC2\xBB" << why << ".\n";
        return 1;
    };
    const auto cannotWrite = [&] {
        errors << "No se pudo escribir el archivo de salida \xC2\xAB" << output << "\xC2\xBB.\n";
        return 1;
    };
    std::error_code same;
    if (fs::equivalent(input, output, same)) {
        errors << "El archivo de salida no puede ser el de entrada: \xC2\xAB" << output << "\xC2\xBB.\n";
        return 1;
    }
    for (const fs::path& stale : RemoveStalePartialOutputs(output))
        errors << "Borrada una salida a medias de una ejecuci\xC3\xB3n anterior: \xC2\xAB" << stale.string()
               << "\xC2\xBB.\n";
    // A device or a pipe might never end (/dev/zero), and a folder has no rows.
    if (std::error_code missing; fs::exists(input, missing) && !IsRegularInput(input))
        return cannotRead(": no es un archivo normal");
    std::ifstream in(input, std::ios::binary);
    if (!in)
        return cannotRead("");
    // Written beside the output and renamed over it once complete: a failure leaves any earlier
    // output as it was. Children's health data: readable by the owner only from the start.
    TPartialOutput partial{fs::path(output)};
    if (!partial.Created())
        return cannotWrite();
    TBatchSummary summary;
    {
        std::ofstream out(partial.Path(), std::ios::binary | std::ios::trunc);
        if (!out)
            return cannotWrite();
        summary = ScreenCsv(in, out);
        out.close();
        if (in.bad())
            return cannotRead("");
        if (!summary.Fault.empty())
            return cannotRead(": " + summary.Fault + "; no se ha escrito la salida");
        if (!out)
            return cannotWrite();
    }
    if (!partial.Commit())
        return cannotWrite();
    report << BatchSummaryText(summary) << "\n";
    return 0;
}
