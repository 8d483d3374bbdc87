#include "batch_screening.h"

#include "csv_fields.h"
#include "csv_reader.h"
#include "csv_writer.h"
#include "row_screening.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <random>
#include <system_error>
#include <vector>

using namespace screening;

namespace {

bool IsBlank(const std::vector<std::string>& row) { return row.size() == 1 && Trimmed(row[0]).empty(); }

std::string UniqueSibling(const std::filesystem::path& file)
{
    std::random_device random;
    return file.string() + ".parcial-" + std::to_string(random());
}

}  // namespace

TBatchSummary ScreenCsv(std::istream& in, std::ostream& out)
{
    TCsvReader reader(in);
    const char separator = reader.DetectSeparator();
    std::vector<std::string> header;
    reader.Read(header);
    if (IsBlank(header))
        header.clear();

    TCsvLine line(separator);
    out << "\xEF\xBB\xBF";
    for (const std::string& name : header)
        line.Field(name);
    for (const std::string_view name : ResultColumns)
        line.Field(name);
    out << line.End();

    const TScreening screening(header, separator);
    TBatchSummary summary;
    std::vector<std::string> row;
    TRowResult result;
    while (reader.Read(row)) {
        if (IsBlank(row))
            continue;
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
             {&result.AgeMonths, &result.Bmi, &result.Z, &result.Percentile, &result.Class, &result.Warning})
            line.Field(*value);
        for (std::size_t i = std::max(header.size(), std::size_t{1}); i < row.size(); ++i)
            line.Field(row[i]);
        out << line.End();
    }
    if (reader.Failed())
        in.setstate(std::ios::badbit);
    return summary;
}

std::string BatchSummaryText(const TBatchSummary& summary)
{
    return "Filas le\xC3\xAD" "das: " + std::to_string(summary.Read) + "; calculadas: " + std::to_string(summary.Computed) +
           "; con aviso: " + std::to_string(summary.Flagged) + "; rechazadas: " + std::to_string(summary.Refused);
}

int RunBatchScreening(const std::string& input, const std::string& output, std::ostream& report,
                      std::ostream& errors)
{
    namespace fs = std::filesystem;
    std::error_code same;
    if (fs::equivalent(input, output, same)) {
        errors << "El archivo de salida no puede ser el de entrada: \xC2\xAB" << output << "\xC2\xBB.\n";
        return 1;
    }
    std::ifstream in(input, std::ios::binary);
    if (!in) {
        errors << "No se pudo leer el archivo de entrada \xC2\xAB" << input << "\xC2\xBB.\n";
        return 1;
    }
    // Written beside the output and renamed over it once complete: a failure leaves any earlier
    // output as it was.
    const std::string partial = UniqueSibling(fs::path(output));
    TBatchSummary summary;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) {
            errors << "No se pudo escribir el archivo de salida \xC2\xAB" << output << "\xC2\xBB.\n";
            return 1;
        }
        std::error_code ignored;
        // Children's health data: readable by the owner only.
        fs::permissions(partial, fs::perms::owner_read | fs::perms::owner_write, ignored);
        summary = ScreenCsv(in, out);
        out.flush();
        if (in.bad()) {
            out.close();
            fs::remove(partial, ignored);
            errors << "No se pudo leer el archivo de entrada \xC2\xAB" << input << "\xC2\xBB.\n";
            return 1;
        }
        out.close();
        if (!out) {
            fs::remove(partial, ignored);
            errors << "No se pudo escribir el archivo de salida \xC2\xAB" << output << "\xC2\xBB.\n";
            return 1;
        }
    }
    std::error_code renamed;
    fs::rename(partial, output, renamed);
    if (renamed) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        errors << "No se pudo escribir el archivo de salida \xC2\xAB" << output << "\xC2\xBB.\n";
        return 1;
    }
    report << BatchSummaryText(summary) << "\n";
    return 0;
}
