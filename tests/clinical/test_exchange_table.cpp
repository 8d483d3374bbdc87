// The exchange table: the shipped "España (10 g)" against Ciqual 2025 and its generator, a clinic's
// own table read or refused line by line, and the text decoding of such a file.
#include "exchange_table.h"
#include "text_encoding.h"
#include "test_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Reads in binary mode so that line ends reach the comparison unchanged on Windows too. A file
// that cannot be opened gives an empty string rather than an error, so a caller has to rule that
// out itself.
std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Compares names byte for byte, accents and capitals included, and gives the first match or
// nullptr. The pointer goes into table.Foods, so it holds only while that table lives and its
// foods are not moved.
const TExchangeFood* FoodNamed(const TExchangeTable& table, std::string_view name)
{
    for (const TExchangeFood& food : table.Foods) {
        if (food.Name == name)
            return &food;
    }
    return nullptr;
}

// The Ciqual file beside the repository, where this checkout has one.
std::filesystem::path FoodFolder() { return ORVANTA_FOOD_DIR; }

// The tests that need the source data ask this first and skip, so a checkout without the file does
// not fail.
bool HaveCiqual() { return std::filesystem::exists(FoodFolder() / "ciqual_2025_macronutrients.tsv"); }

// The first line where two texts differ, for a readable failure.
std::string FirstDifference(const std::string& expected, const std::string& actual)
{
    std::istringstream a(expected), b(actual);
    std::string left, right;
    for (int line = 1;; ++line) {
        // Both texts are read in each round before anything is compared, so the two stay on the
        // same line number and the shorter one is noticed.
        const bool moreLeft = bool(std::getline(a, left));
        const bool moreRight = bool(std::getline(b, right));
        // getline drops the line feed, so "a" and "a\n" give the same lines although their bytes
        // differ. Such a pair ends here, and the message says so.
        if (!moreLeft && !moreRight)
            return "no line differs (line ends or the last line do)";
        // The strings alone are not enough: after a failed read the string is empty or still holds
        // the previous line. With "a\n" against "a\n\n" the second round has "" on both sides, and
        // only the two flags tell them apart.
        if (left != right || moreLeft != moreRight)
            return "line " + std::to_string(line) + ":\n  shipped:     " + (moreLeft ? left : "<end>") +
                   "\n  regenerated: " + (moreRight ? right : "<end>");
    }
}

}  // namespace

TEST(ExchangeTable, TheShippedTableIsWhatTheGeneratorMakesFromCiqual)
{
    if (!HaveCiqual())
        GTEST_SKIP() << "no Ciqual file at " << FoodFolder() << " to regenerate the table from";
    const std::filesystem::path out = FreshTestFolder("exchange_table");
    // The paths stand in quotes because the shell would otherwise split them at a space.
    // ORVANTA_SOURCE_DIR has to be a string literal, since it is joined to its neighbours at
    // compile time.
    const std::string command = std::string(ORVANTA_PYTHON) + " \"" ORVANTA_SOURCE_DIR "/tools/gen_exchange_table.py\" \"" +
                                FoodFolder().string() + "\" \"" + out.string() + "\"";
    // A generator that fails ends the test here, before its missing output could be reported as a
    // difference in the table.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // The generator writes under its output folder with the same relative paths as the source
    // tree, so one name serves for both sides.
    for (const char* file : {"clinical/data/exchanges_es_10g.csv", "clinical/exchange_table_es_10g.cpp"}) {
        const std::string shipped = FileBytes(std::filesystem::path(ORVANTA_SOURCE_DIR) / file);
        const std::string regenerated = FileBytes(out / file);
        // Two unreadable files would both come back empty and compare equal, so the shipped one
        // must have content first.
        ASSERT_FALSE(shipped.empty()) << file;
        // The comparison is made inside EXPECT_TRUE so that a failure prints the first differing
        // line instead of both whole files.
        EXPECT_TRUE(shipped == regenerated) << file << " differs from a fresh run of the generator (kept in "
                                            << out << "), " << FirstDifference(shipped, regenerated);
    }
    // The program reads the string it ships, which is the CSV file's bytes.
    EXPECT_EQ(std::string(DefaultExchangeTableCsv),
              FileBytes(std::filesystem::path(ORVANTA_SOURCE_DIR) / "clinical/data/exchanges_es_10g.csv"));
}

TEST(ExchangeTable, FoodsOfTheDefaultTableWorkedByHandFromCiqual)
{
    struct Case {
        const char* Name;
        double Grams;  // 0: libre
        double Carbohydrate, Protein, Fat, Energy;
        // The food's full name in Ciqual, which has to match the table's SourceName letter for
        // letter, odd spellings included.
        const char* Ciqual;
    };
    // Per 100 g in Ciqual 2025 (carbohydrate, protein, fat, kcal) -> grams of 10 g of the nutrient.
    const Case cases[] = {
        // 56.7 g carbohydrate: 1000 / 56.7 = 17.64 -> 18 g, bringing 10.206, 1.467, 0.18 g and 50.22 kcal.
        {"Pan blanco", 18, 10.2, 1.5, 0.2, 50, "Bread, tradtion French bread"},
        // 77.5: 12.90 -> 13 g; 10.075 -> 10.1 (a half rounds up), 0.9126, 0.1027 g, 45.5 -> 46 kcal.
        {"Arroz blanco crudo", 13, 10.1, 0.9, 0.1, 46, "Rice, white, raw"},
        // 8.03: 124.53 g, above 100 to 5 g -> 125 g; 10.0375, 0.9375, 0.625 g, 52.5 -> 53 kcal.
        {"Naranja", 125, 10.0, 0.9, 0.6, 53, "Orange, flesh without skin, without seeds, raw"},
        // 9.92: 100.81 g, above 100 -> 100 g: the exchange brings 9.92 g.
        {"Ciruela", 100, 9.9, 0.7, 0.3, 52, "Plum, flesh and skin, pitted, raw"},
        // 16.0 g fat: exactly 62.5 -> 63 g; 2.709, 1.8648, 10.08 g, 108.99 kcal.
        {"Nata líquida ligera", 63, 2.7, 1.9, 10.1, 109, "Cream, 12-20% fat, light, fluid, refrigerated"},
        // 12.8 g protein: 78.125 -> 78 g; 0.0468, 9.984, 7.6674 g, 109.2 kcal.
        {"Huevo", 78, 0.0, 10.0, 7.7, 109, "Egg, raw"},
        // 3.69 g carbohydrate: 271.0 g, under 300 -> 270 g.
        {"Tomate", 270, 10.0, 1.6, 1.4, 52, "Tomato, raw (average)"},
        // 1.22 g: 819.7 g for an exchange, more than 300: libre.
        {"Lechuga", 0, 0, 0, 0, 0, "Lettuce, raw"},
        // 99.9 g fat: 10.01 -> 10 g.
        {"Aceite de oliva virgen extra", 10, 0.0, 0.0, 10.0, 90, "Olive oil, extra virgin"},
    };
    const TExchangeTable& table = DefaultExchangeTable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const TExchangeFood* food = FoodNamed(table, c.Name);
        // An ASSERT leaves the whole test, not just this round: a missing food stops the foods
        // after it from being checked, but the pointer is never followed when null.
        ASSERT_NE(food, nullptr);
        EXPECT_EQ(food->SourceName, c.Ciqual);
        // Zero is only this test's mark for libre. The table itself holds no grams at all for such
        // a food, so the values below are not compared.
        if (c.Grams == 0) {
            EXPECT_FALSE(food->Grams.has_value());
            continue;
        }
        ASSERT_TRUE(food->Grams.has_value());
        EXPECT_EQ(*food->Grams, c.Grams);
        // The table keeps nutrients to one decimal and energy to the whole kcal, so the expected
        // figures are the rounded ones: 125 g of orange brings 8.03 x 1.25 = 10.0375 g, kept as
        // 10.0.
        EXPECT_DOUBLE_EQ(food->Values.Carbohydrate, c.Carbohydrate);
        EXPECT_DOUBLE_EQ(food->Values.Protein, c.Protein);
        EXPECT_DOUBLE_EQ(food->Values.Fat, c.Fat);
        EXPECT_DOUBLE_EQ(food->Values.Energy, c.Energy);
    }
}

// Every food's grams follow from its own Ciqual row: within half a gram of 10 g of the group's
// nutrient (2.5 g above 100 g), and libre exactly where a vegetable would need more than 300 g.
TEST(ExchangeTable, EveryDefaultFoodFollowsFromItsCiqualValues)
{
    if (!HaveCiqual())
        GTEST_SKIP() << "no Ciqual file at " << FoodFolder();
    std::ifstream tsv(FoodFolder() / "ciqual_2025_macronutrients.tsv");
    std::map<std::string, std::array<double, 3>> ciqual;  // carbohydrate, protein, fat per 100 g
    std::string line;
    // The first line holds the column names, which std::stod could not read.
    std::getline(tsv, line);
    while (std::getline(tsv, line)) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');)
            cells.push_back(cell);
        // Splitting with getline gives no cell for an empty last column, so a row that ends in a
        // tab counts one short and is refused here.
        ASSERT_EQ(cells.size(), 7u) << line;
        // The file has protein before carbohydrate (columns 3 and 4). They are swapped here to fit
        // the order that the nutrient index below relies on.
        ciqual[cells[0]] = {std::stod(cells[4]), std::stod(cells[3]), std::stod(cells[5])};
    }
    const TExchangeTable& table = DefaultExchangeTable();
    // The shipped table has 83 foods, 75 with grams and 8 free. The limits leave room to add or
    // drop a few without touching this test.
    EXPECT_GE(table.Foods.size(), 75u);
    EXPECT_LE(table.Foods.size(), 90u);
    for (const TExchangeFood& food : table.Foods) {
        SCOPED_TRACE(food.Name);
        const auto row = ciqual.find(food.SourceName);
        ASSERT_NE(row, ciqual.end()) << food.SourceName;
        // Picks the nutrient that defines the exchange: protein for proteicos, fat for grasas, and
        // carbohydrate for the other four groups, milk products included.
        const std::size_t nutrient = food.Group == TExchangeGroup::Proteicos ? 1 : food.Group == TExchangeGroup::Grasas ? 2 : 0;
        // 10 g of a nutrient present at v g per 100 g takes 10 / (v / 100) = 1000 / v grams of
        // food: 56.7 gives 17.64 g. A v of 0 gives infinity, which counts as more than 300 below.
        const double exact = 1000 / row->second[nutrient];
        if (!food.Grams) {
            EXPECT_EQ(food.Group, TExchangeGroup::Verduras);
            EXPECT_GT(exact, 300);
            continue;
        }
        // Holds for every group, not just vegetables: no food with grams may need more than 300 g
        // for its exchange.
        EXPECT_LE(exact, 300);
        // The unrounded figure chooses the step. Plum at 100.81 g is already above 100, so it goes
        // to a multiple of 5 and lands on 100, 0.81 g away.
        if (exact > 100) {
            EXPECT_EQ(std::fmod(*food.Grams, 5), 0);
            EXPECT_LE(std::fabs(*food.Grams - exact), 2.5);
        } else {
            EXPECT_EQ(*food.Grams, std::round(*food.Grams));
            // The limit itself is allowed because a half rounds up: the light cream needs exactly
            // 62.5 g and is given as 63.
            EXPECT_LE(std::fabs(*food.Grams - exact), 0.5);
        }
    }
}

TEST(ExchangeTable, TheDefaultTableNamesItsSourceAndTakesEachGroupsMean)
{
    const TExchangeTable& table = DefaultExchangeTable();
    EXPECT_EQ(table.Name, "España (10 g)");
    EXPECT_EQ(table.Source, "Anses. Table de composition nutritionnelle des aliments Ciqual 2025");
    // The sums of each group's columns in the shipped CSV (free vegetables left out), read with a
    // spreadsheet, over the number of its foods with grams.
    struct Case {
        TExchangeGroup Group;
        int Foods;
        double Carbohydrate, Protein, Fat, Energy;
    };
    const Case cases[] = {
        {TExchangeGroup::Lacteos, 6, 59.9, 41.3, 16.3, 564},
        {TExchangeGroup::Farinaceos, 17, 170.2, 38.7, 8.0, 970},
        {TExchangeGroup::Frutas, 15, 149.6, 10.0, 6.0, 709},
        {TExchangeGroup::Verduras, 7, 69.9, 17.3, 5.7, 429},
        {TExchangeGroup::Proteicos, 20, 14.2, 199.9, 73.8, 1521},
        {TExchangeGroup::Grasas, 10, 6.0, 9.1, 100.2, 986},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ExchangeGroupName(c.Group)));
        int withGrams = 0;
        // Counts the foods behind the mean, so that a food moved to another group or losing its
        // grams shows up as a wrong count as well as a wrong mean.
        for (const TExchangeFood& food : table.Foods)
            withGrams += food.Group == c.Group && food.Grams;
        EXPECT_EQ(withGrams, c.Foods);
        const TExchangeValues& mean = table.Group(c.Group);
        // The mean is not rounded to the table's one decimal: lácteos give 59.9 / 6 = 9.98333. The
        // tolerance only absorbs the binary rounding of adding decimals one by one.
        EXPECT_NEAR(mean.Carbohydrate, c.Carbohydrate / c.Foods, 1e-12);
        EXPECT_NEAR(mean.Protein, c.Protein / c.Foods, 1e-12);
        EXPECT_NEAR(mean.Fat, c.Fat / c.Foods, 1e-12);
        EXPECT_NEAR(mean.Energy, c.Energy / c.Foods, 1e-12);
    }
    // The eight free vegetables.
    int free = 0;
    for (const TExchangeFood& food : table.Foods)
        free += !food.Grams;
    EXPECT_EQ(free, 8);
}

namespace {

// One food a group, a 15 g system; line 1 is the name, 2 the header, 3 to 9 the foods.
const std::string kClinicTable =
    "tabla,Clínica (15 g)\n"
    "grupo,alimento,gramos,hidratos_g,proteinas_g,grasas_g,energia_kcal\n"
    "lácteos,Leche,300,15,10,10,190\n"
    "farináceos,Pan,27,15,2,0,70\n"
    "frutas,Manzana,130,15,0,0,60\n"
    "verduras,Zanahoria,290,15,2,0,70\n"
    "verduras,Lechuga,libre,,,,\n"
    "proteicos,Pollo,65,0,15,1,70\n"
    "grasas,Aceite,10,0,0,10,90\n";

// Changes the first occurrence only, in its own copy of the text. If the pattern is not there the
// test fails, since a case would otherwise run on the unaltered table. The text is then returned
// as it is, because replace would throw at npos. EXPECT is used because ASSERT cannot stand in a
// function that returns a value.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

}  // namespace

TEST(ExchangeTable, AClinicsTableIsReadWithItsNameAndMeans)
{
    const TExchangeTableRead read = ReadExchangeTable(kClinicTable);
    ASSERT_TRUE(read.Table) << read.Error;
    EXPECT_EQ(read.Table->Name, "Clínica (15 g)");
    // The table has no «fuente» line, which is allowed and leaves the source empty.
    EXPECT_EQ(read.Table->Source, "");
    ASSERT_EQ(read.Table->Foods.size(), 7u);
    EXPECT_FALSE(read.Table->Foods[4].Grams.has_value());
    EXPECT_EQ(read.Table->Foods[4].Name, "Lechuga");
    // Zanahoria's 2 g stand alone. Counting Lechuga as a zero would give 1.
    EXPECT_EQ(read.Table->Group(TExchangeGroup::Verduras).Protein, 2);  // Lechuga is out of the mean
    EXPECT_EQ(read.Table->Group(TExchangeGroup::Lacteos).Energy, 190);
}

// The literals are split after some escapes, as in L\xE1 before cteos, because a hex escape takes
// in every hex digit that follows and c is one.
TEST(ExchangeTable, ASpreadsheetsExportInWindows1252WithSemicolonsIsRead)
{
    // Excel's "CSV (delimitado por punto y coma)": Windows-1252, CRLF, decimal commas, columns in
    // its own order, group names capitalised, a quoted name with the separator in it.
    const std::string bytes =
        "tabla;Cl\xEDnica (15 g)\r\n"
        "fuente;Tabla propia\r\n"
        "alimento;Grupo;Gramos;energia_kcal;hidratos_g;proteinas_g;grasas_g;alimento_ciqual\r\n"
        "Leche;L\xE1""cteos;300;190;15;10;10;\r\n"
        "Pan;Farin\xE1""ceos;27;70;15;2;0;\r\n"
        "\"Arroz; cocido\";farinaceos;45;70;15;1,5;0,3;Rice\r\n"
        "Pl\xE1tano;frutas;75;60;15;0,8;0,2;\r\n"
        "Zanahoria;verduras;290;70;15;2;0;\r\n"
        "Pollo;PROTEICOS;65;70;0;15;1;\r\n"
        "Aceite;grasas;10;90;0;0;10;\r\n";
    const TExchangeTableRead read = ReadExchangeTable(bytes);
    ASSERT_TRUE(read.Table) << read.Error;
    EXPECT_EQ(read.Table->Name, "Clínica (15 g)");
    EXPECT_EQ(read.Table->Source, "Tabla propia");
    ASSERT_EQ(read.Table->Foods.size(), 7u);
    EXPECT_EQ(read.Table->Foods[2].Name, "Arroz; cocido");
    EXPECT_EQ(read.Table->Foods[2].SourceName, "Rice");
    EXPECT_EQ(read.Table->Foods[3].Name, "Plátano");
    // This line spells the group with a capital and an accent, and the rice line with neither.
    // Both must fall in the same group for the means below to come out.
    EXPECT_EQ(read.Table->Foods[1].Group, TExchangeGroup::Farinaceos);
    // (2 + 1,5) / 2 and (0 + 0,3) / 2.
    EXPECT_DOUBLE_EQ(read.Table->Group(TExchangeGroup::Farinaceos).Protein, 1.75);
    EXPECT_DOUBLE_EQ(read.Table->Group(TExchangeGroup::Farinaceos).Fat, 0.15);

    // The same table in UTF-8 with a byte-order mark reads the same.
    const TExchangeTableRead utf8 = ReadExchangeTable("\xEF\xBB\xBF" + kClinicTable);
    ASSERT_TRUE(utf8.Table) << utf8.Error;
    EXPECT_EQ(utf8.Table->Name, "Clínica (15 g)");
}

TEST(ExchangeTable, ABadLineIsRefusedWithItsNumberAndWhatIsWrong)
{
    struct Case {
        const char* What;
        // Nearly every case is the good table with one change, so the error can come only from
        // that change. The last one is a single byte over 2^20, the smallest size that is refused
        // as too large.
        std::string Bytes;
        const char* Error;
    };
    const Case cases[] = {
        {"zero grams", Replaced(kClinicTable, "Pan,27", "Pan,0"),
         "Línea 4: los gramos de un intercambio han de ser más de 0 («0»)."},
        {"negative grams", Replaced(kClinicTable, "Pan,27", "Pan,-27"),
         "Línea 4: los gramos de un intercambio han de ser más de 0 («-27»)."},
        {"grams not a number", Replaced(kClinicTable, "Pan,27", "Pan,27 g"),
         "Línea 4: «27 g» no es un número en la columna «gramos»."},
        {"a negative value", Replaced(kClinicTable, "Manzana,130,15,0", "Manzana,130,15,-1"),
         "Línea 5: la columna «proteinas_g» no puede ser negativa («-1»)."},
        {"a word for a number", Replaced(kClinicTable, "Manzana,130,15", "Manzana,130,quince"),
         "Línea 5: «quince» no es un número en la columna «hidratos_g»."},
        {"an empty value", Replaced(kClinicTable, "Manzana,130,15", "Manzana,130,"),
         "Línea 5: falta el valor en la columna «hidratos_g»."},
        {"a short line", Replaced(kClinicTable, "Manzana,130,15,0,0,60", "Manzana,130,15,0"),
         "Línea 5: falta la columna «grasas_g» (la línea tiene 5 columnas y la cabecera 7)."},
        {"a duplicate food", kClinicTable + "frutas,manzana,120,15,0,0,60\n",
         "Línea 10: «manzana» ya está en la línea 5."},
        {"a group with no food", Replaced(kClinicTable, "frutas,Manzana,130,15,0,0,60\n", ""),
         "El grupo «frutas» no tiene ningún alimento con gramos: la tabla necesita al menos uno en cada grupo."},
        {"only free vegetables", Replaced(kClinicTable, "verduras,Zanahoria,290,15,2,0,70\n", ""),
         "El grupo «verduras» no tiene ningún alimento con gramos: la tabla necesita al menos uno en cada grupo."},
        {"a free fruit", Replaced(kClinicTable, "Manzana,130,15,0,0,60", "Manzana,libre,,,,"),
         "Línea 5: solo una verdura puede ser «libre»; «Manzana» necesita sus gramos."},
        {"an unknown group", Replaced(kClinicTable, "frutas,Manzana", "postres,Manzana"),
         "Línea 5: el grupo «postres» no existe (los grupos son lácteos, farináceos, frutas, verduras, "
         "proteicos y grasas)."},
        {"a food with no name", Replaced(kClinicTable, "frutas,Manzana", "frutas,"),
         "Línea 5: falta el nombre del alimento."},
        {"a header without a column", Replaced(kClinicTable, ",energia_kcal", ""),
         "Línea 2: a la cabecera le falta la columna «energia_kcal»."},
        {"a quote that never closes", Replaced(kClinicTable, "frutas,Manzana", "frutas,\"Manzana"),
         "Línea 5: la comilla abierta no se cierra."},
        {"no table name", Replaced(kClinicTable, "tabla,Clínica (15 g)\n", ""),
         "Falta el nombre de la tabla: la primera línea ha de ser «tabla,» y el nombre, por ejemplo "
         "«tabla,España (10 g)»."},
        {"an empty file", "", "Falta el nombre de la tabla: la primera línea ha de ser «tabla,» y el nombre, "
                              "por ejemplo «tabla,España (10 g)»."},
        {"only a name", "tabla,Vacía\n",
         "Falta la cabecera de los alimentos (grupo,alimento,gramos,hidratos_g,proteinas_g,grasas_g,energia_kcal,"
         "alimento_ciqual)."},
        {"some other large file", std::string((std::size_t{1} << 20) + 1, 'x'),
         "El archivo pasa de 1 MB: no es una tabla de intercambios."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        const TExchangeTableRead read = ReadExchangeTable(c.Bytes);
        // One bad line refuses the whole table; the good foods around it are not handed over.
        EXPECT_FALSE(read.Table.has_value());
        EXPECT_EQ(read.Error, c.Error);
    }
}

TEST(TextEncoding, ValidUtf8IsKeptAndAnythingElseIsReadAsWindows1252)
{
    struct Case {
        const char* What;
        std::string Bytes;
        // What IsValidUtf8 says of the raw bytes. A leading byte-order mark counts as valid there,
        // although CsvTextAsUtf8 removes it.
        bool Valid;
        std::string Text;  // CsvTextAsUtf8
    };
    const Case cases[] = {
        {"ASCII", "pan", true, "pan"},
        {"UTF-8 accents", "L\xC3\xA1""cteos", true, "Lácteos"},
        {"a byte-order mark is dropped", "\xEF\xBB\xBFpan", true, "pan"},
        {"a four-byte character", "\xF0\x9F\x8D\x9E", true, "\xF0\x9F\x8D\x9E"},
        {"Windows-1252 accents", "L\xE1""cteos \xF1", false, "Lácteos ñ"},
        {"Windows-1252 euro, dash and quotes", "\x80 \x96 \x93x\x94", false, "€ – “x”"},
        {"an undefined byte keeps its code point", "\x81", false, "\xC2\x81"},
        {"a cut sequence", "a\xC3", false, "aÃ"},
        {"an overlong slash", "\xC0\xAF", false, "À¯"},
        {"an encoded surrogate", "\xED\xA0\x80", false, "í\xC2\xA0\xE2\x82\xAC"},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false, "ô\xC2\x90\xE2\x82\xAC\xE2\x82\xAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        EXPECT_EQ(IsValidUtf8(c.Bytes), c.Valid);
        // One invalid sequence has the text read byte by byte as Windows-1252. The surrogate ED A0
        // 80 becomes í, a no-break space (C2 A0) and the euro sign (E2 82 AC), and the lone C3
        // after the a becomes Ã.
        EXPECT_EQ(CsvTextAsUtf8(c.Bytes), c.Text);
    }
}
