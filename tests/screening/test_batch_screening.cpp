// Batch screening: rows in, every row out with its BMI-for-age, through real files. Expected
// z-scores are worked from WHO's L, M, S by hand (interpolated between whole months).
#include "batch_screening.h"
#include "csv_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The UTF-8 byte-order mark. The expected output starts with it exactly once, also when the input
// already begins with one, so an incoming mark must not be repeated or stick to the first heading.
const std::string Bom = "\xEF\xBB\xBF";

// Runs the screening wholly in memory and passes no date for today; the test that needs one calls
// ScreenCsv itself. The summary is overwritten as a whole, so one variable can serve several calls
// in a row.
std::string Screen(const std::string& input, TBatchSummary* summary = nullptr)
{
    std::istringstream in(input);
    std::ostringstream out;
    const TBatchSummary result = ScreenCsv(in, out);
    if (summary)
        *summary = result;
    return out.str();
}

// Cuts the output at CRLF and nowhere else, so a bare line feed inside a quoted field stays within
// its record. "a\r\nb\r\n" gives "a" and "b" and leaves start at 6, the size of the text; the
// final CRLF adds no empty record. A quoted field holding a CRLF would be cut in two.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    // The condition sets end before the body runs, and start moves past the two bytes of the CRLF
    // only after the record has been copied.
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    // Text after the last CRLF is not returned, so this check is what reports it. It has to be
    // EXPECT: the ASSERT macros return without a value and do not compile in a function that
    // returns a vector.
    EXPECT_EQ(start, text.size()) << "every record ends in CRLF";
    return lines;
}

// One file holds a row for each outcome, so a refused row must not disturb its neighbours. A
// refused row still shows whatever could be worked out: the age when both dates are valid and in
// order, the sex when its code is understood. "Con edema" and "Peso cero" even keep their
// height-for-age.
TEST(BatchScreeningTest, EachRowGetsItsResultOrItsReasonInSpanish)
{
    // Semicolons and decimal commas, as a Spanish spreadsheet saves them; dates in both forms.
    const std::string input =
        "nombre;sexo;fecha_nacimiento;fecha_medicion;peso;talla;edema;medicion\n"
        "Ana;F;15/03/2018;15/12/2026;30,5;128,0;n;\n"
        "Luis;1;2020-01-01;2025-02-01;18;100;;\n"
        "Bebé;2;2026-06-01;09/09/2026;5;55;;de pie\n"
        "Eva;femenino;2007-12-16;2026-12-15;50;160;;\n"
        "Muy alto;M;2020-01-01;2025-02-01;30;100;;\n"
        "Con edema;F;2018-03-15;2026-12-15;30;128;s;\n"
        "Mayor;F;2007-01-01;2026-12-15;50;160;;\n"
        "Antes;M;2026-12-15;2026-12-01;3;50;;\n"
        "Fecha imposible;M;2019-02-30;2026-12-15;20;110;;\n"
        "Sin peso;M;2019-02-28;2026-12-15;;110;;\n"
        "Sexo raro;X;2019-02-28;2026-12-15;20;110;;\n"
        "Peso cero;M;2019-02-28;2026-12-15;0;110;;\n"
        "Dos comas;M;2019-02-28;2026-12-15;20,5,1;110;;\n"
        "Edema raro;M;2019-02-28;2026-12-15;20;110;quizás;\n"
        "Postura rara;M;2024-02-28;2026-12-15;12;85;;sentado\n";
    TBatchSummary summary;
    const std::vector<std::string> lines = Lines(Screen(input, &summary));
    // Each line is the input row as typed followed by twelve result columns. Ages are days divided
    // by 30.4375: 3,197 days give 105.03 months. Results take the decimal comma because the fields
    // are separated by semicolons. For Bebé, 0.7 cm is added to the standing 55 cm before anything
    // is computed; with 55 cm the BMI would be 16.53, not 16.12. Weight-for-age is blank for Eva
    // because WHO's reference for it ends at ten years.
    const std::vector<std::string> expected = {
        Bom + "nombre;sexo;fecha_nacimiento;fecha_medicion;peso;talla;edema;medicion;"
              "edad_meses;imc;z_imc_edad;percentil;clasificacion;aviso;sexo_usado;z_peso_edad;z_talla_edad;z_peso_talla;z_pc_edad;z_pb_edad",
        // 3,197 days = 105.03 months; BMI 18.6157 gives z 1.1701, percentile 87.9.
        "Ana;F;15/03/2018;15/12/2026;30,5;128,0;n;;105,03;18,62;1,17;87,9;sobrepeso;;mujer;0,63;-0,50;;;",
        // 1,858 days = 61.04 months; BMI 18.0 gives z 1.8498 (1.85 at exactly 61 months).
        "Luis;1;2020-01-01;2025-02-01;18;100;;;61,04;18,00;1,85;96,8;sobrepeso;;hombre;-0,22;-2,24;;;",
        // 100 days, measured standing: 55.7 cm, BMI 16.1161, z -0.2336 (2006 standards).
        "Bebé;2;2026-06-01;09/09/2026;5;55;;de pie;3,29;16,12;-0,23;40,8;normal;;mujer;-1,48;-2,26;0,59;;",
        // 6,939 days = 227.98 months: still within the reference.
        "Eva;femenino;2007-12-16;2026-12-15;50;160;;;227,98;19,53;-0,66;25,3;normal;;mujer;;-0,48;;;",
        // BMI 30 at 61 months: z 8.15, shown but not classified.
        "Muy alto;M;2020-01-01;2025-02-01;30;100;;;61,04;30,00;8,15;> 99,9;;"
        "valor improbable: revise peso y talla;hombre;3,61;-2,24;;;",
        "Con edema;F;2018-03-15;2026-12-15;30;128;s;;105,03;18,31;;;;edema: no se calcula el IMC para la edad;mujer;;-0,50;;;",
        "Mayor;F;2007-01-01;2026-12-15;50;160;;;239,44;;;;;edad fuera de la referencia: de 0 a menos de 229 meses;mujer;;;;;",
        "Antes;M;2026-12-15;2026-12-01;3;50;;;;;;;;la fecha de medición es anterior a la de nacimiento;hombre;;;;;",
        "Fecha imposible;M;2019-02-30;2026-12-15;20;110;;;;;;;;"
        "la fecha de nacimiento no es válida: «2019-02-30»;hombre;;;;;",
        "Sin peso;M;2019-02-28;2026-12-15;;110;;;93,54;;;;;falta el peso;hombre;;;;;",
        "Sexo raro;X;2019-02-28;2026-12-15;20;110;;;93,54;;;;;el sexo no es válido: «X»;;;;;;",
        // The height alone still gives height-for-age: 2,847 days = 93.54 months, 110 cm, z -2.90.
        "Peso cero;M;2019-02-28;2026-12-15;0;110;;;93,54;;;;;peso fuera de rango (0,5 a 250 kg);hombre;;-2,90;;;",
        "Dos comas;M;2019-02-28;2026-12-15;20,5,1;110;;;93,54;;;;;el peso no es válido: «20,5,1»;hombre;;;;;",
        "Edema raro;M;2019-02-28;2026-12-15;20;110;quizás;;93,54;;;;;"
        "valor de edema (s o n) no reconocido: «quizás»;hombre;;;;;",
        "Postura rara;M;2024-02-28;2026-12-15;12;85;;sentado;33,54;;;;;"
        "valor de medición (acostado o de pie) no reconocido: «sentado»;hombre;;;;;",
    };
    // Stops here on a different count, since the loop indexes both vectors with the same i.
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;
    // Each row counts in one class only: 4 computed + 1 flagged + 10 refused = 15 read. A row with
    // an improbable z-score is flagged rather than computed, and one with oedema is refused
    // although it keeps a height-for-age.
    EXPECT_EQ(summary.Read, 15);
    EXPECT_EQ(summary.Computed, 4);
    EXPECT_EQ(summary.Flagged, 1);
    EXPECT_EQ(summary.Refused, 10);
    EXPECT_EQ(BatchSummaryText(summary), "Filas leídas: 15; calculadas: 4; con aviso: 1; rechazadas: 10");
}

// Columns are found by heading, whatever their order, case, accents, or a space in place of the
// underscore, while the headings themselves are written back as typed. The short row is padded
// with an empty sixth field so that its results line up under their headings. The long row keeps
// its first six fields in place and puts the seventh, "Norte", after the result columns. Its shift
// explains the warnings: 5 lands under the measurement date and 2018-03-15 under the sex.
TEST(BatchScreeningTest, CommasBomQuotesAndColumnsInAnyOrderAreCarriedThrough)
{
    // Comma-separated with decimal points, a byte-order mark, CRLF, a quoted name holding the
    // separator and a line break, accented and capitalised headings, a missing trailing field,
    // a row with one field too many, a blank line, and no final line end.
    const std::string input = Bom +
        "Talla,Peso,Fecha medición,Fecha_Nacimiento,SEXO,escuela\r\n"
        "128.0,30.5,2026-12-15,2018-03-15,F,\"Escuela \"\"Sol\"\", Lima\nsede 2\"\r\n"
        "\r\n"
        "128,30,2026-12-15,2018-03-15,M\r\n"
        "128,30,5,2026-12-15,2018-03-15,M,Norte";
    TBatchSummary summary;
    const std::vector<std::string> lines = Lines(Screen(input, &summary));
    const std::vector<std::string> expected = {
        Bom + "Talla,Peso,Fecha medición,Fecha_Nacimiento,SEXO,escuela,"
              "edad_meses,imc,z_imc_edad,percentil,clasificacion,aviso,sexo_usado,z_peso_edad,z_talla_edad,z_peso_talla,z_pc_edad,z_pb_edad",
        "128.0,30.5,2026-12-15,2018-03-15,F,\"Escuela \"\"Sol\"\", Lima\nsede 2\",105.03,18.62,1.17,87.9,sobrepeso,,mujer,0.63,-0.50,,,",
        // BMI 18.3105 for a boy of 105.03 months: z 1.2421, percentile 89.3.
        "128,30,2026-12-15,2018-03-15,M,,105.03,18.31,1.24,89.3,sobrepeso,,hombre,0.58,-0.55,,,",
        // An unquoted decimal comma in a comma file shifts the fields: refused, all kept.
        "128,30,5,2026-12-15,2018-03-15,M,,,,,,la fila tiene 7 campos y el encabezado 6; "
        "el sexo no es válido: «2018-03-15»; la fecha de medición no es válida: «5»,,,,,,,Norte",
    };
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i], expected[i]) << "line " << i;
    // The blank line is neither counted nor written out.
    EXPECT_EQ(summary.Read, 3);
    EXPECT_EQ(summary.Refused, 1);
}

// Only the two dates are reported missing: oedema and measuring position are optional columns. The
// sex is still read, so sexo_usado is filled in even though the row is refused.
TEST(BatchScreeningTest, AMissingColumnRefusesEveryRowAndSaysWhich)
{
    const std::vector<std::string> lines = Lines(Screen("sexo;peso;talla\nF;30;128\n"));
    ASSERT_EQ(lines.size(), 2u);
    // The warnings are joined by "; ", so in a semicolon file the field is quoted.
    EXPECT_EQ(lines[1], "F;30;128;;;;;;\"falta la columna fecha_nacimiento; falta la columna fecha_medicion\";mujer;;;;;");
    // An empty input still gives one complete record and no data lines.
    EXPECT_EQ(Lines(Screen("")).size(), 1u);
}

// A leading =, +, -, @, tab or carriage return gets an apostrophe in front unless the whole text
// is a signed number, with decimal comma or point. So "-3,5" stays as it is, while "+34 600", with
// its space, and a lone "-" are changed.
TEST(BatchScreeningTest, TextThatASpreadsheetWouldRunGetsAnApostrophe)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"=HIPERVINCULO(\"x\")", "'=HIPERVINCULO(\"x\")"},
        {"+34 600", "'+34 600"},
        {"-", "'-"},
        {"@SUMA", "'@SUMA"},
        {"\tx", "'\tx"},
        {"\rx", "'\rx"},
        {"-3", "-3"},
        {"-3,5", "-3,5"},
        {"+2.25", "+2.25"},
        {"Ana", "Ana"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpreadsheetSafeText(c.text), c.expected) << c.text;
    // The same rule applies to the input's own fields when ScreenCsv copies them to the output.
    const std::vector<std::string> lines =
        Lines(Screen("nombre,sexo\n=1+1,M\n"));
    EXPECT_EQ(lines[1].substr(0, 9), "'=1+1,M,,");
}

// sexo_usado of each data line, five fields from the end, in a file with no separator inside the
// warnings.
std::vector<std::string> LastFields(const std::string& output)
{
    // The search runs from the right because the number of input columns varies, while five
    // z-score columns always follow sexo_usado. It looks for commas, so the output must be
    // comma-separated, as it is for an input with a single column.
    std::vector<std::string> last;
    const std::vector<std::string> lines = Lines(output);
    for (std::size_t i = 1; i < lines.size(); ++i)
    {
        // In "aviso,hombre,,,,," end goes from 17 through the commas at 16, 15, 14 and 13 to the
        // one at 12. Searching from end - 1 skips the comma just found. The next comma to the left
        // is at 5, so start is 6 and the field is "hombre".
        std::size_t end = lines[i].size();
        for (int k = 0; k < 5; ++k)
            end = lines[i].rfind(',', end - 1);
        const std::size_t start = lines[i].rfind(',', end - 1) + 1;
        last.push_back(lines[i].substr(start, end - start));
    }
    return last;
}

// The three rows differ only in the last two measures: both given, both empty, and one unreadable.
// An empty measure just leaves its z-score blank, but a word in its place refuses the whole row,
// and the BMI and the other z-scores go blank too.
TEST(BatchScreeningTest, TheOtherWhoIndicatorsFollowTheExistingColumns)
{
    // A girl of 100 days measured standing: 55.7 cm lying. From the day tables, weight-for-age
    // z -1.48, length-for-age -2.26, weight-for-length (55.7 cm) 0.59, head circumference 38 cm
    // -1.48, arm circumference 11 cm -2.18.
    const std::string input =
        "sexo;fecha_nacimiento;fecha_medicion;peso;talla;medicion;perimetro_cefalico;perimetro_braquial\n"
        "F;2026-06-01;09/09/2026;5;55;de pie;38;11\n"
        "F;2026-06-01;09/09/2026;5;55;de pie;;\n"
        "F;2026-06-01;09/09/2026;5;55;de pie;38;once\n";
    const std::vector<std::string> lines = Lines(Screen(input));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "F;2026-06-01;09/09/2026;5;55;de pie;38;11;3,29;16,12;-0,23;40,8;normal;;mujer;-1,48;-2,26;0,59;-1,48;-2,18");
    EXPECT_EQ(lines[2], "F;2026-06-01;09/09/2026;5;55;de pie;;;3,29;16,12;-0,23;40,8;normal;;mujer;-1,48;-2,26;0,59;;");
    EXPECT_EQ(lines[3], "F;2026-06-01;09/09/2026;5;55;de pie;38;once;3,29;;;;;"
                        "valor de perímetro braquial no reconocido: «once»;mujer;;;;;");
}

// Both children have the same dates, weight and height, so only the sex can separate their
// results. Lucía's M stands before Pablo's H, which means the sex column has to be looked at as a
// whole before the first row is screened.
TEST(BatchScreeningTest, GirlsCodedMBesideHBoysAreScreenedAsGirls)
{
    // A Spanish school's H/M file. 3,907 days = 128.36 months, BMI 22.7551: against the girls'
    // reference (L -1.47265, M 17.04064, S 0.126200 interpolated) z 1.8660, percentile 96.9;
    // against the boys' (L -1.77868, M 16.77838, S 0.109212) z 2.1539, percentile 98.4, which is
    // what reading M as a boy gave.
    const std::string input =
        "nombre;sexo;fecha_nacimiento;fecha_medicion;peso;talla\n"
        "Lucía;M;10/03/2016;20/11/2026;44,6;140\n"
        "Pablo;H;10/03/2016;20/11/2026;44,6;140\n";
    const std::vector<std::string> lines = Lines(Screen(input));
    ASSERT_EQ(lines.size(), 3u);
    // z is ((BMI / M)^L - 1) / (L x S): (22.7551 / 17.04064)^-1.47265 is 0.6532, and -0.3468 /
    // -0.18585 gives 1.866. That is below 2, hence sobrepeso; the boys' 2.15 on the next line is
    // above it, hence obesidad.
    EXPECT_EQ(lines[1], "Lucía;M;10/03/2016;20/11/2026;44,6;140;128,36;22,76;1,87;96,9;sobrepeso;;mujer;;-0,46;;;");
    EXPECT_EQ(lines[2], "Pablo;H;10/03/2016;20/11/2026;44,6;140;128,36;22,76;2,15;98,4;obesidad;;hombre;;-0,22;;;");
}

// All codes go through one file, a row each. The lone letter M is left out because its meaning
// depends on the other rows; the next test covers it. Blanks around a code are ignored, and an
// unknown code leaves sexo_usado empty but still yields its line, so the counts match.
TEST(BatchScreeningTest, SexCodesInAnyCaseWithOrWithoutAccents)
{
    struct Case {
        const char* code;
        const char* used;
    };
    const Case cases[] = {
        {"1", "hombre"},      {"2", "mujer"},      {"masculino", "hombre"}, {"FEMENINO", "mujer"},
        {"Hombre", "hombre"}, {"MUJER", "mujer"},  {"varón", "hombre"},     {"VARÓN", "hombre"},
        {"Varon", "hombre"},  {"niño", "hombre"},  {"NIÑO", "hombre"},      {"nino", "hombre"},
        {"niña", "mujer"},    {"Nina", "mujer"},   {"V", "hombre"},         {"h", "hombre"},
        {" f ", "mujer"},     {"x", ""},           {"0", ""},
    };
    std::string input = "sexo\n";
    for (const Case& c : cases)
        input += std::string(c.code) + "\n";
    const std::vector<std::string> used = LastFields(Screen(input));
    ASSERT_EQ(used.size(), std::size(cases));
    for (std::size_t i = 0; i < used.size(); ++i)
        EXPECT_EQ(used[i], cases[i].used) << cases[i].code;
}

// H or V without F makes M a girl, and F without H or V makes it a boy. With both kinds, or
// neither, M is refused. Numbers and whole words do not settle it: "1;2" and "hombre;femenino"
// leave M undecided.
TEST(BatchScreeningTest, TheLetterMIsReadByTheOtherLettersOfTheSexColumnOrRefused)
{
    struct Case {
        const char* others;  // the other rows' codes
        const char* used;    // what "M" becomes
    };
    const Case cases[] = {
        {"H", "mujer"},  {"v", "mujer"},  {"F", "hombre"},  {"f;1", "hombre"}, {"H;mujer", "mujer"},
        {"", ""},        {"1;2", ""},     {"H;F", ""},      {"V;F", ""},       {"hombre;femenino", ""},
    };
    for (const Case& c : cases) {
        std::string others = c.others;
        // Each semicolon separates two rows of the made-up file: "H;F" becomes the lines H and F
        // below the m.
        for (char& ch : others)
            if (ch == ';')
                ch = '\n';
        // M comes first, so the letters after it count as much as those before.
        const std::string output = Screen("sexo\nm\n" + others + (others.empty() ? "" : "\n"));
        EXPECT_EQ(LastFields(output).front(), c.used) << c.others;
        // The warning must appear exactly when no sex was used. It quotes a capital M although the
        // file has a small one.
        const bool ambiguous = output.find("el sexo «M» es ambiguo") != std::string::npos;
        EXPECT_EQ(ambiguous, std::string(c.used).empty()) << c.others;
    }
}

// Byte 80 is the euro sign in Windows-1252 but a control character in Latin-1, so the note column
// tells the two apart. The literals are split after \xF1 because a hex escape takes in every hex
// digit that follows, and the e of "ez" or the a after it would join the escape.
TEST(BatchScreeningTest, AFileNotInUtf8IsReadAsWindows1252AndTheSummarySaysSo)
{
    // As a spreadsheet saves it in Windows-1252: Á C1, é E9, ó F3, ñ F1, € 80.
    const std::string input =
        "nombre;sexo;fecha_nacimiento;Fecha medici\xF3n;peso;talla;nota\n"
        "\xC1lvaro P\xE9rez;var\xF3n;15/03/2018;15/12/2026;30;128;\x80 5\n"
        "Nu\xF1""ez;ni\xF1""a;15/03/2018;15/12/2026;30,5;128;\n";
    TBatchSummary summary;
    const std::vector<std::string> lines = Lines(Screen(input, &summary));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], Bom + "nombre;sexo;fecha_nacimiento;Fecha medición;peso;talla;nota;"
                              "edad_meses;imc;z_imc_edad;percentil;clasificacion;aviso;sexo_usado;z_peso_edad;z_talla_edad;z_peso_talla;z_pc_edad;z_pb_edad");
    EXPECT_EQ(lines[1], "Álvaro Pérez;varón;15/03/2018;15/12/2026;30;128;€ 5;105,03;18,31;1,24;89,3;sobrepeso;;hombre;0,58;-0,55;;;");
    EXPECT_EQ(lines[2], "Nuñez;niña;15/03/2018;15/12/2026;30,5;128;;105,03;18,62;1,17;87,9;sobrepeso;;mujer;0,63;-0,50;;;");
    EXPECT_TRUE(summary.Windows1252);
    EXPECT_EQ(BatchSummaryText(summary),
              "Filas leídas: 2; calculadas: 2; con aviso: 0; rechazadas: 0; la entrada no era UTF-8: leída como Windows-1252");

    // One stray byte late in an otherwise UTF-8 file is enough: the whole file is read alike.
    Screen("nombre;sexo\nÁlvaro;F\nJos\xE9;M\n", &summary);
    EXPECT_TRUE(summary.Windows1252);
    Screen("nombre;sexo\nÁlvaro;F\n", &summary);
    // The same summary was true a moment ago, so this also shows that each run sets the flag
    // afresh.
    EXPECT_FALSE(summary.Windows1252);
}

// A measurement on the current day is accepted and one a day later is refused, though its age is
// still shown because the two dates are in order. In the last row the birth is after today as
// well, but the reason given is that the measurement precedes it, and no age is shown.
TEST(BatchScreeningTest, AMeasurementAfterTodayOrBeforeTheBirthIsRefused)
{
    using namespace std::chrono;
    const std::string input =
        "sexo;fecha_nacimiento;fecha_medicion;peso;talla\n"
        "F;15/03/2018;15/12/2026;30,5;128\n"
        "F;15/03/2018;16/12/2026;30,5;128\n"
        "F;16/12/2026;15/12/2026;3;50\n";
    std::istringstream in(input);
    std::ostringstream out;
    // Passing the current day makes the result independent of the machine's clock.
    const TBatchSummary summary = ScreenCsv(in, out, year_month_day{year{2026}, December, day{15}});
    const std::vector<std::string> lines = Lines(out.str());
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], "F;15/03/2018;15/12/2026;30,5;128;105,03;18,62;1,17;87,9;sobrepeso;;mujer;0,63;-0,50;;;");
    // 3,198 days = 105.07 months.
    EXPECT_EQ(lines[2], "F;15/03/2018;16/12/2026;30,5;128;105,07;;;;;la fecha de medición es posterior a la de hoy;mujer;;;;;");
    EXPECT_EQ(lines[3], "F;16/12/2026;15/12/2026;3;50;;;;;;la fecha de medición es anterior a la de nacimiento;mujer;;;;;");
    EXPECT_EQ(summary.Computed, 1);
    EXPECT_EQ(summary.Refused, 2);
}

class BatchScreeningFileTest : public ::testing::Test {
protected:
    // Each test gets a directory named after itself, emptied before the test rather than after it.
    // Leftovers from an earlier run would upset the count of directory entries; the files of the
    // latest run remain for inspection.
    void SetUp() override
    {
        FDir = fs::path(ORVANTA_TEST_TMP) / ("batch_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(FDir);
        fs::create_directories(FDir);
    }

    static void Write(const fs::path& file, const std::string& text)
    {
        // Binary mode keeps line ends as given on any platform. The stream is a temporary, so the
        // file is flushed and closed by the end of the statement, before the screening opens it.
        std::ofstream(file, std::ios::binary) << text;
    }

    static std::string Read(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path FDir;
};

// The row "M;;;;" has separators, so it counts as read and is refused rather than skipped as
// blank. The old text in the output file must be gone after the run.
TEST_F(BatchScreeningFileTest, WritesTheWholeFileForTheOwnerAndPrintsOneSummaryLine)
{
    const fs::path input = FDir / "entrada.csv";
    const fs::path output = FDir / "salida.csv";
    Write(input, "sexo;fecha_nacimiento;fecha_medicion;peso;talla\nF;2018-03-15;2026-12-15;30,5;128\nM;;;;\n");
    Write(output, "una salida anterior");
    std::ostringstream report, errors;
    EXPECT_EQ(RunBatchScreening(input.string(), output.string(), report, errors), 0);
    EXPECT_EQ(report.str(), "Filas leídas: 2; calculadas: 1; con aviso: 0; rechazadas: 1\n");
    EXPECT_EQ(errors.str(), "");
    const std::string written = Read(output);
    EXPECT_EQ(written.substr(0, 3), Bom);
    EXPECT_NE(written.find("105,03;18,62;1,17;87,9;sobrepeso;;mujer;0,63;-0,50;;;\r\n"), std::string::npos);
    // Equality, not a test for single bits: group and others must have no access at all.
    EXPECT_EQ(fs::status(output).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // Nothing is left beside the output.
    EXPECT_EQ(std::distance(fs::directory_iterator(FDir), fs::directory_iterator()), 2);
}

// The three failing runs share both streams. Errors pile up, so each message is searched for
// rather than compared whole, and the report must still be empty at the end because a failed run
// prints no summary.
TEST_F(BatchScreeningFileTest, AFileThatCannotBeReadOrWrittenGivesStatusOneAndKeepsTheOldOutput)
{
    const fs::path input = FDir / "entrada.csv";
    const fs::path output = FDir / "salida.csv";
    Write(input, "sexo\nM\n");
    Write(output, "una salida anterior");
    std::ostringstream report, errors;
    EXPECT_EQ(RunBatchScreening((FDir / "no_existe.csv").string(), output.string(), report, errors), 1);
    EXPECT_NE(errors.str().find("No se pudo leer el archivo de entrada"), std::string::npos);
    EXPECT_EQ(RunBatchScreening(input.string(), (FDir / "no_hay" / "salida.csv").string(), report, errors), 1);
    EXPECT_NE(errors.str().find("No se pudo escribir el archivo de salida"), std::string::npos);
    // The input named as the output is refused before anything is written.
    EXPECT_EQ(RunBatchScreening(input.string(), input.string(), report, errors), 1);
    EXPECT_EQ(Read(input), "sexo\nM\n");
    EXPECT_EQ(Read(output), "una salida anterior");
    EXPECT_EQ(report.str(), "");
}

}  // namespace
