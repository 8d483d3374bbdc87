/*
 * Screens a CSV of body measurements for BMI-for-age and writes the rows back with results and
 * warnings added. One function handles the files and the exit code, and calls another that drives
 * the loop from input stream to output stream. The separator has to be detected before the first
 * record is read, since it also governs the output and its decimal mark. The header then fixes
 * where the known columns sit, and parsers that return an empty optional on bad text read each
 * row's cells. A bad row becomes a warning in its own output line and the run goes on; file
 * trouble ends it with exit code 1.
 */
#include "batch_screening.h"

#include "bmi_for_age.h"

#include <array>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <istream>
#include <optional>
#include <ostream>
#include <random>
#include <system_error>
#include <vector>

namespace {

// ---- Reading ----------------------------------------------------------------------------------

// Reads CSV records (RFC 4180 quoting, CRLF or LF) from a stream in blocks.
class TCsvReader {
public:
    // Keeps a reference to the stream, which must outlive the reader.
    explicit TCsvReader(std::istream& in) : FIn(in) {}

    // Skips a UTF-8 byte-order mark and picks the separator that the header line uses.
    char DetectSeparator()
    {
        // The separators are counted in the buffer without consuming anything, so the header line
        // has to be loaded first. Input without any line feed is buffered whole here, though the
        // count still stops at the first carriage return.
        FillUntilLineEnd();
        if (FBuffer.compare(FPos, 3, "\xEF\xBB\xBF") == 0)
            FPos += 3;
        std::size_t commas = 0;
        std::size_t semicolons = 0;
        // Separators inside quotes belong to a name and are not counted. A doubled quote flips
        // this twice and so leaves it unchanged.
        bool quoted = false;
        for (std::size_t i = FPos; i < FBuffer.size() && (quoted || (FBuffer[i] != '\n' && FBuffer[i] != '\r')); ++i) {
            const char c = FBuffer[i];
            if (c == '"')
                quoted = !quoted;
            else if (!quoted && c == ',')
                ++commas;
            else if (!quoted && c == ';')
                ++semicolons;
        }
        // A tie, or a header with neither mark, gives the comma. "sexo;peso;talla" counts two
        // semicolons against no commas and gives the semicolon.
        FSeparator = semicolons > commas ? ';' : ',';
        return FSeparator;
    }

    // The next record's fields; false at the end of the input.
    bool Read(std::vector<std::string>& fields)
    {
        fields.clear();
        // Only input with no byte left ends the reading. An empty line is still a record, with one
        // empty field, and a line end at the very end of the input adds no extra record.
        if (Peek() < 0)
            return false;
        std::string field;
        bool inQuotes = false;
        bool wasQuoted = false;
        for (;;) {
            const int c = Get();
            if (c < 0)
                break;  // an unterminated quote ends with the input; what was read is kept
            // Between quotes, separators and line breaks are data. A doubled quote stands for one,
            // so "a""b" yields a"b; a single one closes the quoted part, and text after it is
            // still added to the field.
            if (inQuotes) {
                if (c != '"')
                    field.push_back(static_cast<char>(c));
                else if (Peek() == '"')
                    field.push_back(static_cast<char>(Get()));
                else
                    inQuotes = false;
            } else if (c == FSeparator) {
                fields.push_back(std::move(field));
                // A moved-from string has an unspecified value, so it is cleared before the next
                // field uses it.
                field.clear();
                wasQuoted = false;
            } else if (c == '\r' || c == '\n') {
                // CRLF counts as one line end, and a lone CR also ends the record. Peek refills
                // the buffer when the pair is split between two blocks.
                if (c == '\r' && Peek() == '\n')
                    Get();
                break;
            } else if (c == '"' && field.empty() && !wasQuoted) {
                // A quote opens a quoted part only at the start of a field; in 5"x it is an
                // ordinary character.
                inQuotes = wasQuoted = true;
            } else {
                field.push_back(static_cast<char>(c));
            }
        }
        // The last field has no separator after it, so it is added here. A successful read
        // therefore returns at least one field.
        fields.push_back(std::move(field));
        return true;
    }

    // Tests bad() and not fail(), because a short last block at the end of the input also sets the
    // fail bit.
    bool Failed() const { return FIn.bad(); }

private:
    // 65536 bytes a read.
    static constexpr std::size_t BlockSize = 1 << 16;

    // Appends one block to the buffer and returns false when nothing more came. Calling it again
    // at the end of the input does no harm: the read then delivers zero bytes.
    bool Fill()
    {
        // Consumed text is dropped only when all of it is consumed, so FPos stays valid while
        // unread text remains. Reading through Peek thus holds about one block at a time.
        if (FPos >= FBuffer.size()) {
            FBuffer.clear();
            FPos = 0;
        }
        const std::size_t old = FBuffer.size();
        FBuffer.resize(old + BlockSize);
        FIn.read(FBuffer.data() + old, BlockSize);
        // Cuts off the part of the block that the read did not fill; otherwise its null bytes
        // would be taken as data.
        FBuffer.resize(old + static_cast<std::size_t>(FIn.gcount()));
        return FBuffer.size() > old;
    }

    void FillUntilLineEnd()
    {
        while (FBuffer.find('\n', FPos) == std::string::npos && Fill()) {
        }
    }

    // Looks at the next byte without consuming it, or returns -1 at the end. The cast to unsigned
    // char keeps bytes from 0x80 up positive, so no byte of accented text is mistaken for the end.
    int Peek()
    {
        if (FPos >= FBuffer.size() && !Fill())
            return -1;
        return static_cast<unsigned char>(FBuffer[FPos]);
    }

    int Get()
    {
        const int c = Peek();
        if (c >= 0)
            ++FPos;
        return c;
    }

    std::istream& FIn;
    std::string FBuffer;
    std::size_t FPos = 0;
    char FSeparator = ',';
};

// ---- Fields -----------------------------------------------------------------------------------

enum TColumn { cnSex, cnBirth, cnMeasured, cnWeight, cnHeight, cnEdema, cnPosition, ColumnCount };

// Indexed by TColumn, so both must keep the same order. The names are written in the form
// ColumnKey produces, or no header would match them.
constexpr std::array<std::string_view, ColumnCount> ColumnNames{
    "sexo", "fecha_nacimiento", "fecha_medicion", "peso", "talla", "edema", "medicion"};

// The order must match the list of results that ScreenCsv writes for each row.
constexpr std::array<std::string_view, 6> ResultColumns{
    "edad_meses", "imc", "z_imc_edad", "percentil", "clasificacion", "aviso"};

// Returns a view into the given text, which must outlive it. Only spaces and tabs are trimmed.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Changes ASCII letters only, whatever the locale, and leaves the bytes of UTF-8 accented letters
// alone.
std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so a replacement is not scanned again. `from`
    // must not be empty: it would match at every position and the loop would not end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A header name as the columns are looked up: lower case, accents of these names dropped, blanks
// between words as underscores ("Fecha medición" is fecha_medicion).
std::string ColumnKey(std::string_view name)
{
    // Trimming comes first, or outer blanks would turn into underscores. Lower leaves the capital
    // accented letter as it is, which is why both of its forms are replaced below.
    std::string key = Lower(Trimmed(name));
    ReplaceAll(key, "\xC3\xB3", "o");  // ó
    ReplaceAll(key, "\xC3\x93", "o");  // Ó
    ReplaceAll(key, " ", "_");
    return key;
}

// A decimal number with "." or "," as decimal mark and no thousands separators.
std::optional<double> NumberOf(std::string_view text)
{
    text = Trimmed(text);
    // The limit of 32 characters keeps the copy within the array of 33.
    if (text.empty() || text.size() > 32)
        return std::nullopt;
    std::array<char, 33> digits{};
    int marks = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == ',' || c == '.') {
            // Both marks become a point and are counted, so "62,5" gives 62.5 while "1.234,5" has
            // two marks and is refused. "1.234" reads as 1.234, not as a thousand.
            c = '.';
            ++marks;
        } else if (!(c >= '0' && c <= '9') && !(i == 0 && (c == '-' || c == '+'))) {
            return std::nullopt;
        }
        digits[i] = c;
    }
    // from_chars accepts a leading minus but no plus, so a plus is stepped over.
    const char* first = digits.data() + (digits[0] == '+' ? 1 : 0);
    const char* last = digits.data() + text.size();
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    // The number must use up the whole text; a sign alone, a second mark or a value out of range
    // gives no number.
    if (marks > 1 || error != std::errc{} || end != last)
        return std::nullopt;
    return value;
}

// Stricter than NumberOf: blanks around the number make it false. SpreadsheetSafeText uses it to
// let signed numbers through unchanged.
bool IsNumber(std::string_view text) { return NumberOf(text).has_value() && Trimmed(text) == text; }

// The whole text must be an integer that fits an int. A blank, a plus sign or any trailing
// character gives no value.
std::optional<int> IntegerOf(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// aaaa-mm-dd or dd/mm/aaaa (day and month of one or two digits), a real calendar date.
std::optional<std::chrono::year_month_day> DateOf(std::string_view text)
{
    text = Trimmed(text);
    std::optional<int> year, month, day;
    // A dash at index 4 selects the form that starts with the year; otherwise a slash selects the
    // form that starts with the day. Text with neither leaves the three parts empty and is refused
    // below.
    if (const auto dash = text.find('-'); dash == 4) {
        const auto second = text.find('-', 5);
        if (second == std::string_view::npos)
            return std::nullopt;
        year = IntegerOf(text.substr(0, 4));
        month = IntegerOf(text.substr(5, second - 5));
        day = IntegerOf(text.substr(second + 1));
    } else if (const auto slash = text.find('/'); slash != std::string_view::npos) {
        const auto second = text.find('/', slash + 1);
        // The year must have four characters. "5/3/2019" has its second slash at index 3 and 8 - 3
        // - 1 = 4 characters after it; "5/3/19" leaves 2 and is refused.
        if (second == std::string_view::npos || text.size() - second - 1 != 4)
            return std::nullopt;
        day = IntegerOf(text.substr(0, slash));
        month = IntegerOf(text.substr(slash + 1, second - slash - 1));
        year = IntegerOf(text.substr(second + 1));
    }
    // The ranges are checked before the conversion because the chrono month and day types do not
    // reliably hold numbers above 255.
    if (!year || !month || !day || *year < 1900 || *year > 2999 || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month(unsigned(*month)),
                                           std::chrono::day(unsigned(*day))};
    // Refuses days that the month lacks, such as 31 April or 29 February outside a leap year.
    if (!date.ok())
        return std::nullopt;
    return date;
}

// True for female, false for male, empty for anything else. The letter m stands for "masculino".
std::optional<bool> FemaleOf(std::string_view text)
{
    const std::string value = Lower(Trimmed(text));
    if (value == "m" || value == "1" || value == "masculino")
        return false;
    if (value == "f" || value == "2" || value == "femenino")
        return true;
    return std::nullopt;
}

// An empty cell means no edema, so a file without this column can still be screened.
std::optional<bool> EdemaOf(std::string_view text)
{
    const std::string value = Lower(Trimmed(text));
    if (value.empty() || value == "n" || value == "no")
        return false;
    if (value == "s" || value == "si" || value == "s\xC3\xAD")  // sí
        return true;
    return std::nullopt;
}

// An empty cell is a valid answer, Unknown; only unrecognised text gives no value.
std::optional<TMeasuredPosition> PositionOf(std::string_view text)
{
    std::string value = Lower(Trimmed(text));
    if (value.empty())
        return TMeasuredPosition::Unknown;
    if (value == "acostado" || value == "acostada")
        return TMeasuredPosition::Lying;
    if (value == "de pie" || value == "de_pie" || value == "parado" || value == "parada")
        return TMeasuredPosition::Standing;
    return std::nullopt;
}

// A field's value inside a warning: quoted and cut short, never in the middle of a character.
std::string Quoted(std::string_view text)
{
    constexpr std::size_t Longest = 40;
    std::string shown(text.substr(0, Longest));
    if (text.size() > Longest) {
        // Drops trailing continuation bytes, then the lead byte they belonged to. With 39 ASCII
        // letters before an accented one, the cut at 40 leaves only its lead byte, which goes, and
        // 39 letters stay. An accented letter that ends exactly at the cut is dropped too.
        while (!shown.empty() && (static_cast<unsigned char>(shown.back()) & 0xC0) == 0x80)
            shown.pop_back();
        if (!shown.empty() && static_cast<unsigned char>(shown.back()) >= 0xC0)
            shown.pop_back();
        shown += "\xE2\x80\xA6";  // …
    }
    return "\xC2\xAB" + shown + "\xC2\xBB";  // «...»
}

// ---- Writing ----------------------------------------------------------------------------------

class TCsvLine {
public:
    explicit TCsvLine(char separator) : FSeparator(separator) {}

    void Clear()
    {
        FText.clear();
        FFirst = true;
    }

    void Field(std::string_view text)
    {
        if (!FFirst)
            FText.push_back(FSeparator);
        FFirst = false;
        // The text is adjusted before quoting, so that an added apostrophe ends up inside the
        // quotes, at the start of the cell.
        const std::string safe = SpreadsheetSafeText(text);
        // Quotes are added only when the text holds the separator, a quote or a line break; quotes
        // within it are then doubled, which TCsvReader undoes.
        if (safe.find_first_of(std::string{FSeparator} + "\"\r\n") == std::string::npos) {
            FText += safe;
            return;
        }
        FText.push_back('"');
        for (const char c : safe) {
            if (c == '"')
                FText.push_back('"');
            FText.push_back(c);
        }
        FText.push_back('"');
    }

    // Ends the line and returns a reference to the internal text, which the next Clear or Field
    // changes. Clear must come before the fields of another line.
    const std::string& End()
    {
        FText += "\r\n";
        return FText;
    }

private:
    char FSeparator;
    std::string FText;
    bool FFirst = true;
};

// Writes the number independently of the locale, then puts in the decimal mark. A value too long
// for the buffer gives an empty text.
std::string Fixed(double value, int decimals, char decimalMark)
{
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, decimals);
    if (error != std::errc{})
        return "";
    std::string text(buffer.data(), end);
    // Must run before the point is replaced, since it looks for a text made only of minus, zero
    // and point. For example, -0.004 with two decimals is first "-0.00" and becomes "0.00".
    if (text.find_first_not_of("-0.") == std::string::npos && text.front() == '-')
        text.erase(0, 1);  // no "-0,00"
    if (const auto point = text.find('.'); point != std::string::npos)
        text[point] = decimalMark;
    return text;
}

// The result cells as text, ready to write; a cell stays empty when its value was not reached.
struct TRowResult {
    std::string AgeMonths, Bmi, Z, Percentile, Class, Warning;
};

// Computed has figures and no warning, Flagged has figures and a plausibility warning, and Refused
// has no Z-score, though its age and BMI may be filled in.
enum class TRowOutcome { Computed, Flagged, Refused };

void AddWarning(std::string& warnings, std::string_view warning)
{
    if (!warnings.empty())
        warnings += "; ";
    warnings += warning;
}

class TScreening {
public:
    // A semicolon separator makes the results use the decimal comma, any other the point. This
    // affects output only: NumberOf accepts both marks in the input.
    TScreening(const std::vector<std::string>& header, char separator)
        : FDecimalMark(separator == ';' ? ',' : '.')
    {
        // Marks each column as absent; zero would mean the first field of the row.
        FColumns.fill(-1);
        for (std::size_t i = 0; i < header.size(); ++i) {
            const std::string key = ColumnKey(header[i]);
            // When a header repeats a name, the first occurrence wins. Unknown names are ignored
            // here, but ScreenCsv still copies their cells.
            for (int c = 0; c < ColumnCount; ++c)
                if (key == ColumnNames[std::size_t(c)] && FColumns[std::size_t(c)] < 0)
                    FColumns[std::size_t(c)] = static_cast<int>(i);
        }
        FHeaderSize = header.size();
    }

    TRowOutcome Screen(const std::vector<std::string>& row, TRowResult& result) const
    {
        // The caller reuses one result for all rows, so the previous row's values must go first.
        result = {};
        std::string& warnings = result.Warning;
        // Extra fields suggest that cells have shifted, as when 62,5 stands unquoted in a
        // comma-separated file and splits in two. The warning alone is enough to refuse the row
        // below. A shorter row is accepted, its missing cells read as empty.
        if (row.size() > FHeaderSize)
            AddWarning(warnings, "la fila tiene " + std::to_string(row.size()) + " campos y el encabezado " +
                                     std::to_string(FHeaderSize));

        // All columns are read before anything is decided, so that one pass reports every bad cell
        // of the row.
        const auto female = Read(row, cnSex, "el sexo", "el sexo no es válido", FemaleOf, warnings);
        const auto birth = Read(row, cnBirth, "la fecha de nacimiento", "la fecha de nacimiento no es válida",
                                DateOf, warnings);
        const auto measured = Read(row, cnMeasured, "la fecha de medición", "la fecha de medición no es válida",
                                   DateOf, warnings);
        const auto weight = Read(row, cnWeight, "el peso", "el peso no es válido", NumberOf, warnings);
        const auto height = Read(row, cnHeight, "la talla", "la talla no es válida", NumberOf, warnings);
        const auto edema = ReadOptional(row, cnEdema, "edema (s o n)", EdemaOf, warnings);
        const auto position = ReadOptional(row, cnPosition, "medición (acostado o de pie)", PositionOf, warnings);

        std::optional<int> days;
        if (birth && measured) {
            days = AgeInDays(*birth, *measured);
            // A measurement dated before the birth leaves the age cell empty, but the negative day
            // count is still handed to the assessment.
            if (*days >= 0)
                result.AgeMonths = Fixed(*days / DaysPerMonth, 2, FDecimalMark);
        }
        // Any warning refuses the row, even one from an optional column. The checks on the values
        // also guard the dereferences that follow.
        if (!warnings.empty() || !female || !days || !weight || !height || !edema || !position)
            return TRowOutcome::Refused;

        const TBmiForAge bmi = AssessBmiForAge({.Female = *female,
                                                .AgeDays = *days,
                                                .WeightKg = *weight,
                                                .HeightCm = *height,
                                                .Position = *position,
                                                .Edema = *edema});
        // Filled in before the refusal check, so a refused row can still show its BMI.
        if (bmi.Bmi > 0)
            result.Bmi = Fixed(bmi.Bmi, 2, FDecimalMark);
        if (bmi.Refusal != TBmiForAgeRefusal::None || !bmi.Z) {
            AddWarning(warnings, BmiForAgeRefusalText(bmi.Refusal));
            return TRowOutcome::Refused;
        }
        result.Z = Fixed(*bmi.Z, 2, FDecimalMark);
        result.Percentile = PercentileText(bmi.Percentile, std::string_view(&FDecimalMark, 1));
        result.Class = BmiForAgeClassText(bmi.Class);
        // An implausible result keeps its figures and only gains a warning, so the reader of the
        // output can judge it.
        if (bmi.Implausible) {
            AddWarning(warnings, ImplausibleBmiForAgeText);
            return TRowOutcome::Flagged;
        }
        return TRowOutcome::Computed;
    }

private:
    // Returns a trimmed view into the row, or an empty one when the column is absent or the row is
    // too short.
    std::string_view Cell(const std::vector<std::string>& row, TColumn column) const
    {
        const int at = FColumns[column];
        if (at < 0 || std::size_t(at) >= row.size())
            return {};
        return Trimmed(row[std::size_t(at)]);
    }

    template <class Parse>
    auto Read(const std::vector<std::string>& row, TColumn column, std::string_view what, std::string_view invalid,
              Parse parse, std::string& warnings) const -> decltype(parse(std::string_view{}))
    {
        const std::string_view text = Cell(row, column);
        // An absent column also gives an empty cell, so it is tested first to be named as the
        // cause. Every row of such a file is then refused with this warning.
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

    // Hands even empty text to the parser, which decides what a missing value means. Only text
    // that the parser does not recognise adds a warning.
    template <class Parse>
    auto ReadOptional(const std::vector<std::string>& row, TColumn column, std::string_view what, Parse parse,
                      std::string& warnings) const -> decltype(parse(std::string_view{}))
    {
        const std::string_view text = Cell(row, column);
        auto value = parse(text);
        if (!value)
            AddWarning(warnings, "valor de " + std::string(what) + " no reconocido: " + Quoted(text));
        return value;
    }

    std::array<int, ColumnCount> FColumns{};
    std::size_t FHeaderSize = 0;
    char FDecimalMark;
};

// A line of bare separators has several fields and so is not blank; it is counted and refused.
bool IsBlank(const std::vector<std::string>& row) { return row.size() == 1 && Trimmed(row[0]).empty(); }

std::string UniqueSibling(const std::filesystem::path& file)
{
    // The random suffix makes it unlikely that two runs with the same output write to the same
    // partial file.
    std::random_device random;
    return file.string() + ".parcial-" + std::to_string(random());
}

}  // namespace

std::string SpreadsheetSafeText(std::string_view text)
{
    // Spreadsheets can take text that starts with one of these characters as a formula, and a
    // leading apostrophe makes it plain text. "-1,25" is a number and stays as it is, while "-1+2"
    // becomes "'-1+2".
    if (text.empty() || std::string_view("=+-@\t\r").find(text.front()) == std::string_view::npos || IsNumber(text))
        return std::string(text);
    return "'" + std::string(text);
}

TBatchSummary ScreenCsv(std::istream& in, std::ostream& out)
{
    TCsvReader reader(in);
    // Must precede the first Read: it skips the byte-order mark, which would otherwise stick to
    // the first column name, and sets the separator that Read splits on.
    const char separator = reader.DetectSeparator();
    std::vector<std::string> header;
    // The return value is not needed: empty input leaves the header empty, and the output then
    // holds only the result columns' names.
    reader.Read(header);
    if (IsBlank(header))
        header.clear();

    TCsvLine line(separator);
    // The byte-order mark lets spreadsheet programs recognise the text as UTF-8.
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
        // Blank lines are neither counted nor copied, so the rows read equal the sum of the three
        // outcomes.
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
        // With a header of 5 fields, a row of 6 is written as its first 5, the six results and
        // then the sixth, so the results stay under their names.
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
    // The literal is split because a hexadecimal escape takes in all hex digits that follow, and
    // the d and a of "das" would become part of it.
    return "Filas le\xC3\xAD" "das: " + std::to_string(summary.Read) + "; calculadas: " + std::to_string(summary.Computed) +
           "; con aviso: " + std::to_string(summary.Flagged) + "; rechazadas: " + std::to_string(summary.Refused);
}

// Returns 0 once the output is in place, even when rows were refused, and 1 when a file could not
// be read or written.
int RunBatchScreening(const std::string& input, const std::string& output, std::ostream& report,
                      std::ostream& errors)
{
    namespace fs = std::filesystem;
    std::error_code same;
    // An output that does not exist yet cannot be equivalent to the input; the error code keeps
    // that case from throwing, and the run goes on.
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
        // The enclosing block ends the stream's life before the rename below.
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
            // Closed before removal because Windows does not delete a file that is still open this
            // way.
            out.close();
            fs::remove(partial, ignored);
            errors << "No se pudo leer el archivo de entrada \xC2\xAB" << input << "\xC2\xBB.\n";
            return 1;
        }
        out.close();
        // Tested after close, which writes out what is still buffered and can fail itself. Errors
        // from earlier writes remain in the stream's state and show up here too.
        if (!out) {
            fs::remove(partial, ignored);
            errors << "No se pudo escribir el archivo de salida \xC2\xAB" << output << "\xC2\xBB.\n";
            return 1;
        }
    }
    std::error_code renamed;
    // Replaces an existing output file. If it fails, the partial file is removed and the earlier
    // output stays.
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
