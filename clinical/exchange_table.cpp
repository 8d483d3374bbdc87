/*
 * Turns the bytes of a CSV exchange table into a TExchangeTable, or into a Spanish message that
 * says why it was refused. ReadExchangeTable hands the bytes to ParseTable, which converts them to
 * UTF-8, has SplitRecords cut them into records and reads those in file order: name and source,
 * header, foods. The group means come last, from the foods kept. One error string runs through the
 * whole path, written just before an empty optional is returned. DefaultExchangeTable takes the
 * same path once and keeps the result.
 */
#include "exchange_table.h"

#include "text_encoding.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace {

// A table lists dozens of foods, a few kilobytes; anything this size is some other file.
constexpr std::size_t kLargestTableBytes = std::size_t{1} << 20;

// In the order of TExchangeGroup, whose value is the index here. GroupOf compares them folded, so
// they can keep the accents shown on screen.
constexpr std::array<std::string_view, kExchangeGroupCount> kGroupNames = {
    "lácteos", "farináceos", "frutas", "verduras", "proteicos", "grasas",
};

// Unscoped so that a column can index the arrays below. coSource has to stay last before coCount:
// the columns before it are the required ones, and loops that stop at coSource rely on that.
enum TColumn { coGroup, coFood, coGrams, coCarbohydrate, coProtein, coFat, coEnergy, coSource, coCount };

// In the order of TColumn, and written in lower case without accents because they are compared
// with header cells that have been through Folded.
constexpr std::array<std::string_view, coCount> kColumnNames = {
    "grupo", "alimento", "gramos", "hidratos_g", "proteinas_g", "grasas_g", "energia_kcal", "alimento_ciqual",
};

// Fields holds at least one string, since SplitRecords adds the last field even of an empty line;
// ParseTable reads Fields[0] on that ground. A quoted field may contain line breaks, so a record
// can span several lines of the file.
struct TRecord {
    int Line = 0;  // where the record starts, from 1
    std::vector<std::string> Fields;
};

// Leaves the reason in `error` and gives up the value being read.
std::nullopt_t Refused(std::string& error, std::string message)
{
    error = std::move(message);
    // nullopt_t converts to an optional of whatever type, so functions that return records,
    // numbers or tables can all end with this call.
    return std::nullopt;
}

std::string LineText(int line) { return "Línea " + std::to_string(line) + ": "; }

// Returns a view into the caller's text, which must outlive it. Line breaks are kept, as they can
// be part of a quoted field.
std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Lower case, the accents of Spanish vowels dropped: how names are compared, so "Lácteos",
// "lacteos" and "LÁCTEOS" are one group, and "Pan Blanco" repeats "pan blanco".
std::string Folded(std::string_view text)
{
    // Each of these letters takes more than one byte in UTF-8, hence the match on substrings. "ñ"
    // is not in the list and keeps its bytes, so "caña" stays distinct from "cana".
    static constexpr std::pair<std::string_view, char> accented[] = {
        {"á", 'a'}, {"é", 'e'}, {"í", 'i'}, {"ó", 'o'}, {"ú", 'u'}, {"ü", 'u'},
        {"Á", 'a'}, {"É", 'e'}, {"Í", 'i'}, {"Ó", 'o'}, {"Ú", 'u'}, {"Ü", 'u'},
    };
    text = Trimmed(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        for (const auto& [from, to] : accented) {
            if (text.substr(i, from.size()) == from) {
                out.push_back(to);
                i += from.size();
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            // Bytes of other multi-byte characters lie outside A to Z and are copied unchanged,
            // whatever the locale.
            const char c = text[i++];
            out.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
        }
    }
    return out;
}

// Records by RFC 4180 (quotes doubled inside quoted fields), lines ending in LF, CRLF or CR.
std::optional<std::vector<TRecord>> SplitRecords(std::string_view text, char separator, std::string& error)
{
    std::vector<TRecord> records;
    // Counts the lines of the file, not the records, so messages point to the line a user sees in
    // an editor.
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        TRecord record;
        record.Line = line;
        std::string field;
        bool ended = false;
        while (!ended) {
            // A quote opens a quoted field only while the field holds nothing but blanks. Further
            // on it is an ordinary character, so 5" is read as written.
            if (i < text.size() && text[i] == '"' && Trimmed(field).empty()) {
                field.clear();
                // The line counter moves on inside the quotes, and an unclosed quote runs to the
                // end of the text; the message needs the line where it began.
                const int opened = line;
                ++i;
                for (;;) {
                    if (i >= text.size())
                        return Refused(error, LineText(opened) + "la comilla abierta no se cierra.");
                    const char c = text[i++];
                    if (c == '"') {
                        // Two quotes in a row stand for one: "a""b" gives a"b. A single one closes
                        // the field.
                        if (i < text.size() && text[i] == '"') {
                            field.push_back('"');
                            ++i;
                            continue;
                        }
                        break;
                    }
                    // A CRLF inside quotes counts as one line: the CR is passed over here and the
                    // LF that follows is counted.
                    if (c == '\n' || (c == '\r' && (i >= text.size() || text[i] != '\n')))
                        ++line;
                    field.push_back(c);
                }
                continue;
            }
            // The last record may lack a line ending. When the text does end in one, the outer
            // loop stops first and no empty record is added.
            if (i >= text.size()) {
                ended = true;
            } else if (text[i] == separator) {
                ++i;
                record.Fields.push_back(std::move(field));
                // A moved-from string has an unspecified value, so it is emptied before the next
                // field is gathered.
                field.clear();
                continue;
            } else if (text[i] == '\r' || text[i] == '\n') {
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                    ++i;
                ++i;
                ++line;
                ended = true;
            } else {
                field.push_back(text[i++]);
                continue;
            }
        }
        record.Fields.push_back(std::move(field));
        // Drops empty lines and rows of bare separators such as ";;;". They have already been
        // counted, so later records keep their true line.
        const bool blank = std::all_of(record.Fields.begin(), record.Fields.end(),
                                       [](const std::string& f) { return Trimmed(f).empty(); });
        if (!blank)
            records.push_back(std::move(record));
    }
    return records;
}

// The character after the first word of the file: "tabla,España" or "grupo;alimento;...".
char SeparatorOf(std::string_view text)
{
    // Only the first line is searched. If it has none of the three characters, the comma is taken.
    for (const char c : text) {
        if (c == ',' || c == ';' || c == '\t')
            return c;
        if (c == '\r' || c == '\n')
            break;
    }
    return ',';
}

// A decimal number with "." or "," as decimal mark, an optional minus and nothing else.
std::optional<double> NumberOf(std::string_view text)
{
    text = Trimmed(text);
    std::string plain(text);
    // With both marks turned into points, "10,2" reads as 10.2, while "1.234,5" has two points and
    // is refused below.
    std::replace(plain.begin(), plain.end(), ',', '.');
    const std::string_view digits = std::string_view(plain).substr(!plain.empty() && plain[0] == '-');
    const auto point = std::count(digits.begin(), digits.end(), '.');
    const auto figures = std::count_if(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
    // Digits and point must account for the whole text after the minus. This keeps out "1e5",
    // "inf" and "nan", which from_chars would accept, and the zero count keeps out "", "-" and
    // ".".
    if (figures == 0 || point > 1 || std::size_t(figures + point) != digits.size())
        return std::nullopt;
    double value = 0;
    // from_chars ignores the locale, so the point is the decimal mark on every machine. A number
    // too large for a double comes back as an error.
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<TExchangeGroup> GroupOf(std::string_view text)
{
    // Both sides are folded, so case, accents and outer blanks make no difference; a text that
    // matches no group gives an empty result.
    const std::string key = Folded(text);
    for (const TExchangeGroup group : kExchangeGroups) {
        if (Folded(kGroupNames[std::size_t(group)]) == key)
            return group;
    }
    return std::nullopt;
}

std::string Quoted(std::string_view text) { return "«" + std::string(Trimmed(text)) + "»"; }

// "«quince» no es un número en la columna «hidratos_g».", or that the value is missing.
std::string NotANumber(std::string_view text, std::string_view column)
{
    // Callers pass the cell already trimmed, so a cell of blanks counts as missing.
    return (text.empty() ? std::string("falta el valor") : Quoted(text) + " no es un número") + " en la columna " +
           Quoted(column) + ".";
}

std::optional<TExchangeTable> ParseTable(std::string_view bytes, std::string& error)
{
    // Tested on the raw bytes, before the cost of converting and splitting them.
    if (bytes.size() > kLargestTableBytes)
        return Refused(error, "El archivo pasa de 1 MB: no es una tabla de intercambios.");
    const std::string text = CsvTextAsUtf8(bytes);
    const auto split = SplitRecords(text, SeparatorOf(text), error);
    // SplitRecords has already written the message.
    if (!split)
        return std::nullopt;
    const std::vector<TRecord>& records = *split;

    TExchangeTable table;
    // One index runs through the name lines, the header and the foods; each stage starts where the
    // last one stopped.
    std::size_t next = 0;
    // "tabla" and "fuente" may come in either order, and a repeated one replaces the earlier
    // value. The first record with another key is taken as the header.
    for (; next < records.size(); ++next) {
        const TRecord& r = records[next];
        const std::string key = Folded(r.Fields[0]);
        if (key != "tabla" && key != "fuente")
            break;
        // Just the second field counts, so a name that contains the separator has to be quoted.
        const std::string value(r.Fields.size() > 1 ? Trimmed(r.Fields[1]) : std::string_view());
        (key == "tabla" ? table.Name : table.Source) = value;
    }
    if (table.Name.empty())
        return Refused(error, "Falta el nombre de la tabla: la primera línea ha de ser «tabla,» y el nombre, "
                       "por ejemplo «tabla,España (10 g)».");
    if (next >= records.size())
        return Refused(error, "Falta la cabecera de los alimentos (grupo,alimento,gramos,hidratos_g,proteinas_g,"
                       "grasas_g,energia_kcal,alimento_ciqual).");

    const TRecord& header = records[next++];
    std::array<int, coCount> position;
    // -1 marks a column the header does not have.
    position.fill(-1);
    for (std::size_t i = 0; i < header.Fields.size(); ++i) {
        const std::string name = Folded(header.Fields[i]);
        for (int c = 0; c < coCount; ++c) {
            // The first of two equal columns wins, and columns with unknown names are ignored.
            if (name == kColumnNames[std::size_t(c)] && position[std::size_t(c)] < 0)
                position[std::size_t(c)] = int(i);
        }
    }
    for (int c = 0; c < coSource; ++c) {
        if (position[std::size_t(c)] < 0)
            return Refused(error, LineText(header.Line) + "a la cabecera le falta la columna " +
                           Quoted(kColumnNames[std::size_t(c)]) + ".");
    }

    // Shared by the whole table, so a food cannot be repeated in another group either.
    std::map<std::string, int> seen;  // folded food name -> its line
    for (; next < records.size(); ++next) {
        const TRecord& r = records[next];
        const std::string at = LineText(r.Line);
        for (int c = 0; c < coCount; ++c) {
            const int p = position[std::size_t(c)];
            // A row may stop short of the optional source column, but must reach the required ones
            // wherever the header puts them.
            if (c < coSource && p >= int(r.Fields.size()))
                return Refused(error, at + "falta la columna " + Quoted(kColumnNames[std::size_t(c)]) +
                                          " (la línea tiene " + std::to_string(r.Fields.size()) +
                                          " columnas y la cabecera " + std::to_string(header.Fields.size()) + ").");
        }
        // Gives a trimmed view into the record, or an empty one when the source column or its cell
        // is absent.
        const auto field = [&](TColumn c) -> std::string_view {
            const int p = position[std::size_t(c)];
            return p >= 0 && p < int(r.Fields.size()) ? Trimmed(r.Fields[std::size_t(p)]) : std::string_view();
        };

        TExchangeFood food;
        const auto group = GroupOf(field(coGroup));
        if (!group)
            return Refused(error, at + "el grupo " + Quoted(field(coGroup)) +
                                      " no existe (los grupos son lácteos, farináceos, frutas, verduras, "
                                      "proteicos y grasas).");
        food.Group = *group;
        food.Name = std::string(field(coFood));
        if (food.Name.empty())
            return Refused(error, at + "falta el nombre del alimento.");
        food.SourceName = std::string(field(coSource));
        // When the key is already there, emplace inserts nothing and points to the earlier entry,
        // whose line goes into the message.
        if (const auto [it, inserted] = seen.emplace(Folded(food.Name), r.Line); !inserted)
            return Refused(error,
                           at + Quoted(food.Name) + " ya está en la línea " + std::to_string(it->second) + ".");

        // A free vegetable keeps Grams empty and its values at zero; the number cells of its row
        // are not read.
        if (Folded(field(coGrams)) == "libre") {
            if (food.Group != TExchangeGroup::Verduras)
                return Refused(error, at + "solo una verdura puede ser «libre»; " + Quoted(food.Name) +
                                          " necesita sus gramos.");
            table.Foods.push_back(std::move(food));
            continue;
        }
        const auto number = [&](TColumn c) -> std::optional<double> {
            const auto value = NumberOf(field(c));
            if (!value)
                return Refused(error, at + NotANumber(field(c), kColumnNames[std::size_t(c)]));
            if (*value < 0)
                return Refused(error, at + "la columna " + Quoted(kColumnNames[std::size_t(c)]) +
                                          " no puede ser negativa (" + Quoted(field(c)) + ").");
            return *value;
        };
        // Not read through number(), whose message for negatives would hide the rule that zero is
        // refused too.
        const auto grams = NumberOf(field(coGrams));
        if (!grams)
            return Refused(error, at + NotANumber(field(coGrams), "gramos"));
        // Checked before the other values: zero grams is as wrong as negative ones, and says so.
        if (*grams <= 0)
            return Refused(error, at + "los gramos de un intercambio han de ser más de 0 (" + Quoted(field(coGrams)) +
                                      ").");
        food.Grams = *grams;
        const auto carbohydrate = number(coCarbohydrate);
        // Each value is read only if the one before was good, so the message names the first bad
        // column and energy is present only when the other three are.
        const auto protein = carbohydrate ? number(coProtein) : std::nullopt;
        const auto fat = protein ? number(coFat) : std::nullopt;
        const auto energy = fat ? number(coEnergy) : std::nullopt;
        if (!energy)
            return std::nullopt;
        food.Values = {*carbohydrate, *protein, *fat, *energy};
        table.Foods.push_back(std::move(food));
    }

    for (const TExchangeGroup group : kExchangeGroups) {
        TExchangeValues sum;
        int count = 0;
        for (const TExchangeFood& food : table.Foods) {
            // Foods without grams would pull the mean down with their zeros.
            if (food.Group != group || !food.Grams)
                continue;
            sum.Carbohydrate += food.Values.Carbohydrate;
            sum.Protein += food.Values.Protein;
            sum.Fat += food.Values.Fat;
            sum.Energy += food.Values.Energy;
            ++count;
        }
        // Also keeps the division below from having a zero count.
        if (count == 0)
            return Refused(error, "El grupo " + Quoted(kGroupNames[std::size_t(group)]) +
                           " no tiene ningún alimento con gramos: la tabla necesita al menos uno en cada grupo.");
        // Two foods with 10.2 and 9.8 g of carbohydrate give the group 20 / 2 = 10 g.
        table.GroupValues[std::size_t(group)] = {sum.Carbohydrate / count, sum.Protein / count, sum.Fat / count,
                                                 sum.Energy / count};
    }
    return table;
}

}  // namespace

// The view points to a constant of the program, so it can be kept for as long as the caller likes.
std::string_view ExchangeGroupName(TExchangeGroup group) { return kGroupNames[std::size_t(group)]; }

TExchangeTableRead ReadExchangeTable(std::string_view bytes)
{
    TExchangeTableRead read;
    // Error stays empty when the table is accepted, so exactly one of the two members carries the
    // answer.
    read.Table = ParseTable(bytes, read.Error);
    return read;
}

const TExchangeTable& DefaultExchangeTable()
{
    // The shipped table was read by the same reader when it was generated and tested; a refusal
    // here would be a build of a damaged source, which no input can cause.
    static const TExchangeTable table = *ReadExchangeTable(DefaultExchangeTableCsv).Table;
    return table;
}
