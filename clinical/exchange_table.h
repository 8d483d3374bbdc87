// Food exchanges ("intercambios"): the amount of a food that brings a set amount of its group's
// main nutrient (10 g in Spain's system), so a day's energy and macronutrients can be written as
// so many exchanges of each group. A table lists the foods of each group with the grams of one
// exchange and what that exchange brings; a group's exchange is the mean of its foods.
//
// The CSV format, the same for the shipped table and a clinic's own (UTF-8, or Windows-1252 when
// the file is not valid UTF-8; "," or ";" between fields, the one after the first word; a decimal
// point or comma):
//
//   tabla,España (10 g)                         the table's name, kept with every plan
//   fuente,Anses. Table de composition ...      optional: the source, printed with the foods
//   grupo,alimento,gramos,hidratos_g,proteinas_g,grasas_g,energia_kcal,alimento_ciqual
//   farináceos,Pan blanco,18,10.2,1.5,0.2,50,"Bread, tradtion French bread"
//   verduras,Lechuga,libre,,,,,"Lettuce, raw"
//
// The header's columns may come in any order; alimento_ciqual may be missing or empty. A
// vegetable whose exchange would weigh more than 300 g is "libre": no grams, out of the mean.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class TExchangeGroup { Lacteos, Farinaceos, Frutas, Verduras, Proteicos, Grasas };

inline constexpr int kExchangeGroupCount = 6;
inline constexpr std::array<TExchangeGroup, kExchangeGroupCount> kExchangeGroups = {
    TExchangeGroup::Lacteos,  TExchangeGroup::Farinaceos, TExchangeGroup::Frutas,
    TExchangeGroup::Verduras, TExchangeGroup::Proteicos,  TExchangeGroup::Grasas,
};

// "lácteos", "farináceos", "frutas", "verduras", "proteicos", "grasas": the names in the CSV and
// on screen.
std::string_view ExchangeGroupName(TExchangeGroup group);

// What one exchange brings.
struct TExchangeValues {
    double Carbohydrate = 0;  // g
    double Protein = 0;       // g
    double Fat = 0;           // g
    double Energy = 0;        // kcal
};

struct TExchangeFood {
    TExchangeGroup Group = TExchangeGroup::Lacteos;
    std::string Name;               // Spanish, as the patient reads it
    std::optional<double> Grams;    // g of food in one exchange; none for a free ("libre") vegetable
    TExchangeValues Values;         // what that exchange brings; zero for a free vegetable
    std::string SourceName;         // the food of the source table it comes from (Ciqual's English name)
};

struct TExchangeTable {
    std::string Name;                 // "España (10 g)"
    std::string Source;               // may be empty for a clinic's table
    std::vector<TExchangeFood> Foods; // in the file's order
    // Each group's exchange as the plan counts it: the mean of its foods with grams.
    std::array<TExchangeValues, kExchangeGroupCount> GroupValues{};

    const TExchangeValues& Group(TExchangeGroup group) const { return GroupValues[std::size_t(group)]; }
};

struct TExchangeTableRead {
    std::optional<TExchangeTable> Table;
    std::string Error;  // why the file was refused, in Spanish, with the line where it can say one
};

// Reads a table from a file's bytes. Refused whole, naming the line and what is wrong: a missing
// column, a field that is not a number, grams of zero or less, a negative value, an unknown group,
// a food listed twice, a group with no food with grams, a missing table name.
TExchangeTableRead ReadExchangeTable(std::string_view bytes);

// The default table, "España (10 g)", from Ciqual 2025; generated into exchange_table_es_10g.cpp by
// tools/gen_exchange_table.py.
extern const std::string_view DefaultExchangeTableCsv;
const TExchangeTable& DefaultExchangeTable();
