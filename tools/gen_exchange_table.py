#!/usr/bin/env python3
"""Generate the default food-exchange table, "España (10 g)", from Ciqual 2025.

Usage (from the repository root):

    python3 tools/gen_exchange_table.py [FOOD_DIR [OUT_DIR]]

FOOD_DIR defaults to ../shared/food next to the repository; it holds
ciqual_2025_macronutrients.tsv (name_en, group, energy_kcal, protein_g, carbohydrate_g, fat_g,
fibre_g per 100 g). OUT_DIR defaults to the repository; the tests write into a folder of their
own and compare.

Writes
    clinical/data/exchanges_es_10g.csv      the table in the CSV format a clinic's own table uses
    clinical/exchange_table_es_10g.cpp      the same bytes as a string the program ships

One exchange is the grams of a food that bring 10 g of its group's nutrient (carbohydrate for
lácteos, farináceos, frutas and verduras; protein for proteicos; fat for grasas), rounded to the
gram, or to 5 g above 100 g; a vegetable that would need more than 300 g is "libre". What the
exchange brings is worked from the rounded grams. Decimal arithmetic on the published figures,
halves rounded up, so every figure can be checked by hand.

The generated files are committed; the build never reads the Ciqual file.
"""

import os
import sys
from decimal import Decimal, ROUND_HALF_UP

TABLE_NAME = "España (10 g)"
SOURCE = "Anses. Table de composition nutritionnelle des aliments Ciqual 2025"
TSV = "ciqual_2025_macronutrients.tsv"
TSV_HEADER = ["name_en", "group", "energy_kcal", "protein_g", "carbohydrate_g", "fat_g", "fibre_g"]
CSV_HEADER = ["grupo", "alimento", "gramos", "hidratos_g", "proteinas_g", "grasas_g", "energia_kcal",
              "alimento_ciqual"]

EXCHANGE_GRAMS = Decimal(10)
FREE_ABOVE = Decimal(300)   # grams for one exchange beyond which a vegetable is "libre"
FIVES_ABOVE = Decimal(100)  # above this, grams are rounded to 5 g

# The nutrient that makes one exchange of each group, in the order the plan lists the groups.
GROUP_NUTRIENT = {
    "lácteos": "carbohydrate_g",
    "farináceos": "carbohydrate_g",
    "frutas": "carbohydrate_g",
    "verduras": "carbohydrate_g",
    "proteicos": "protein_g",
    "grasas": "fat_g",
}

# (group, Spanish name, Ciqual's English name exactly as published)
FOODS = [
    ("lácteos", "Leche entera", "Milk, whole (average)"),
    ("lácteos", "Leche semidesnatada", "Milk, semi-skimmed (average)"),
    ("lácteos", "Leche desnatada", "Milk, skimmed, UHT"),
    ("lácteos", "Yogur natural", "Yogurt or fermented milk, plain"),
    ("lácteos", "Yogur natural desnatado", "Yogurt or fermented milk, plain, 0% fat"),
    ("lácteos", "Yogur de sabores azucarado", "Yogurt or fermented milk, flavoured, with sugar(s)"),

    ("farináceos", "Pan blanco", "Bread, tradtion French bread"),
    ("farináceos", "Pan integral", "Bread, French bread, wholemeal or integral bread (made with flour type 150)"),
    ("farináceos", "Pan tostado", "Bread, French bread, toasted"),
    ("farináceos", "Biscote", "Rusk"),
    ("farináceos", "Arroz blanco crudo", "Rice, white, raw"),
    ("farináceos", "Arroz blanco cocido", "Rice, white, cooked, no added salt"),
    ("farináceos", "Pasta cruda", "Pasta, dry, regular, raw"),
    ("farináceos", "Pasta cocida", "Pasta, dry, regular, cooked, no added salt"),
    ("farináceos", "Copos de avena", "Oat flakes"),
    ("farináceos", "Copos de maíz (cereales de desayuno)", "Corn flakes, plain, not fortified"),
    ("farináceos", "Patata cruda", "Potato, peeled, raw"),
    ("farináceos", "Patata cocida", "Potato, boiled/cooked in water"),
    ("farináceos", "Boniato", "Sweet potato, raw"),
    ("farináceos", "Lentejas crudas", "Lentil, dried (average)"),
    ("farináceos", "Lentejas cocidas", "Lentil, boiled/cooked in water (average)"),
    ("farináceos", "Garbanzos crudos", "Chick pea, dried"),
    ("farináceos", "Garbanzos cocidos", "Chick pea, boiled/cooked in water"),

    ("frutas", "Manzana", "Apple, flesh and skin, raw"),
    ("frutas", "Pera", "Pear, flesh and skin, raw"),
    ("frutas", "Naranja", "Orange, flesh without skin, without seeds, raw"),
    ("frutas", "Mandarina", "Clementine or Mandarin orange, flesh without skin, without seeds, raw"),
    ("frutas", "Plátano", "Banana, flesh without skin, raw"),
    ("frutas", "Melocotón", "Peach, flesh and skin, pitted, raw"),
    ("frutas", "Nectarina", "Nectarine, yellow, flesh and skin, pitted, raw"),
    ("frutas", "Fresas", "Strawberry, raw"),
    ("frutas", "Uvas", "Grape, white, raw"),
    ("frutas", "Kiwi", "Kiwi fruit, flesh without skin, with seeds, raw"),
    ("frutas", "Melón cantalupo", "Melon, cantaloupe (ex Charentais melon), flesh without skin, without seeds, raw"),
    ("frutas", "Sandía", "Watermelon, flesh without skin, without seeds, raw"),
    ("frutas", "Cerezas", "Cherry, flesh and skin, pitted, raw"),
    ("frutas", "Ciruela", "Plum, flesh and skin, pitted, raw"),
    ("frutas", "Piña", "Pineapple, flesh without skin, raw"),

    ("verduras", "Zanahoria", "Carrot, raw"),
    ("verduras", "Cebolla", "Onion, raw"),
    ("verduras", "Tomate", "Tomato, raw (average)"),
    ("verduras", "Judías verdes", "French bean, raw"),
    ("verduras", "Pimiento rojo", "Sweet pepper, red, raw"),
    ("verduras", "Calabaza", "Pumpkin, raw"),
    ("verduras", "Puerro", "Leek, raw"),
    ("verduras", "Berenjena", "Eggplant, raw"),
    ("verduras", "Calabacín", "Courgette or zucchini, flesh and skin, raw"),
    ("verduras", "Lechuga", "Lettuce, raw"),
    ("verduras", "Espinacas", "Spinach, raw"),
    ("verduras", "Pepino", "Cucumber, flesh and skin, raw"),
    ("verduras", "Brócoli", "Broccoli, raw"),
    ("verduras", "Coliflor", "Cauliflower, raw"),
    ("verduras", "Repollo", "Green cabbage, raw"),

    ("proteicos", "Pechuga de pollo", "Chicken, breast, without skin, raw"),
    ("proteicos", "Pavo", "Turkey, meat, raw"),
    ("proteicos", "Ternera magra", "Beef, eye of round, raw"),
    ("proteicos", "Carne picada de ternera (5 % de grasa)", "Beef, minced steak, 5% fat, raw"),
    ("proteicos", "Lomo de cerdo", "Pork, rack, raw"),
    ("proteicos", "Pierna de cordero", "Lamb, leg, raw"),
    ("proteicos", "Merluza", "Hake, fillet, frozen, raw"),
    ("proteicos", "Bacalao fresco", "Cod, raw"),
    ("proteicos", "Salmón", "Salmon, raw, farmed"),
    ("proteicos", "Sardinas", "European pilchard or sardine, raw"),
    ("proteicos", "Atún al natural en lata", "Tuna,  canned in brine, drained"),
    ("proteicos", "Gambas", "Shrimp or prawn, raw"),
    ("proteicos", "Calamar", "Squid, raw"),
    ("proteicos", "Huevo", "Egg, raw"),
    ("proteicos", "Jamón cocido", "Cooked ham, superior quality"),
    ("proteicos", "Jamón serrano", "Dry-cured ham, Serrano"),
    ("proteicos", "Queso fresco de cabra", "Cheese, fresh, from goat's milk,"),
    ("proteicos", "Queso mozzarella", "Mozzarella cheese, from cow's milk"),
    ("proteicos", "Queso curado de oveja", "Pecorino cheese, from ewe's milk"),
    ("proteicos", "Queso fresco batido desnatado", "Quark, plain, 0% fat"),

    ("grasas", "Aceite de oliva virgen extra", "Olive oil, extra virgin"),
    ("grasas", "Aceite de girasol", "Sunflower oil"),
    ("grasas", "Mantequilla", "Butter, 80% fat minimum, unsalted"),
    ("grasas", "Mayonesa", "Mayonnaise (70% fat min.), prepacked"),
    ("grasas", "Nata líquida ligera", "Cream, 12-20% fat, light, fluid, refrigerated"),
    ("grasas", "Aceitunas verdes", "Olive, green, in brine"),
    ("grasas", "Aceitunas negras", "Olive, black, in brine"),
    ("grasas", "Aguacate", "Avocado, flesh without skin, pitted, raw"),
    ("grasas", "Nueces", "Walnut, kernel, dried"),
    ("grasas", "Avellanas", "Hazelnut, no added salt"),
]


def fail(message):
    sys.exit(f"gen_exchange_table: {message}")


def read_foods(path):
    """Return {name_en: {column: Decimal}} for every food of the Ciqual file."""
    with open(path, encoding="utf-8", newline="") as f:
        lines = [line.rstrip("\r\n") for line in f]
    if not lines or lines[0].split("\t") != TSV_HEADER:
        fail(f"{path}: expected the header {TSV_HEADER}")
    foods = {}
    for line_no, line in enumerate(lines[1:], 2):
        if not line:
            continue
        cells = line.split("\t")
        if len(cells) != len(TSV_HEADER):
            fail(f"{path}:{line_no}: expected {len(TSV_HEADER)} columns, found {len(cells)}")
        row = {}
        for column, text in zip(TSV_HEADER[2:], cells[2:]):
            try:
                row[column] = Decimal(text)
            except ArithmeticError:
                fail(f"{path}:{line_no}: '{text}' is not a number")
            if not row[column].is_finite() or row[column] < 0:
                fail(f"{path}:{line_no}: '{text}' is not a figure per 100 g")
        if cells[0] in foods:
            fail(f"{path}:{line_no}: '{cells[0]}' appears twice")
        foods[cells[0]] = row
    return foods


def rounded(value, step):
    return (value / step).quantize(Decimal(1), rounding=ROUND_HALF_UP) * step


def exchange_grams(per_100g):
    """The grams of one exchange, or None for more than FREE_ABOVE grams ("libre")."""
    if per_100g <= 0:
        return None
    exact = EXCHANGE_GRAMS * 100 / per_100g
    if exact > FREE_ABOVE:
        return None
    return rounded(exact, Decimal(5) if exact > FIVES_ABOVE else Decimal(1))


def figure(value, places):
    return str(value.quantize(Decimal(1).scaleb(-places), rounding=ROUND_HALF_UP))


def csv_field(text):
    if any(c in text for c in ',"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


def table_rows(foods):
    rows = [["tabla", TABLE_NAME], ["fuente", SOURCE], CSV_HEADER]
    seen = set()
    for group, name, ciqual in FOODS:
        if group not in GROUP_NUTRIENT:
            fail(f"{name}: unknown group {group}")
        if name in seen:
            fail(f"{name} is listed twice")
        seen.add(name)
        if ciqual not in foods:
            fail(f"'{ciqual}' is not in {TSV}")
        food = foods[ciqual]
        grams = exchange_grams(food[GROUP_NUTRIENT[group]])
        if grams is None:
            if group != "verduras":
                fail(f"{name} needs more than {FREE_ABOVE} g for one exchange of {group}")
            rows.append([group, name, "libre", "", "", "", "", ciqual])
            continue
        brought = [food[column] * grams / 100
                   for column in ("carbohydrate_g", "protein_g", "fat_g", "energy_kcal")]
        rows.append([group, name, str(grams)] + [figure(v, 1) for v in brought[:3]]
                    + [figure(brought[3], 0), ciqual])
    for group in GROUP_NUTRIENT:
        if not any(r[0] == group and r[2] != "libre" for r in rows[3:]):
            fail(f"the group {group} has no food with grams")
    return rows


def c_string(line):
    return '"' + line.replace("\\", "\\\\").replace('"', '\\"') + '\\n"'


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main(argv):
    if len(argv) > 3:
        fail("usage: gen_exchange_table.py [FOOD_DIR [OUT_DIR]]")
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    food_dir = argv[1] if len(argv) > 1 else os.path.join(repo, "..", "shared", "food")
    out = argv[2] if len(argv) > 2 else repo
    rows = table_rows(read_foods(os.path.join(food_dir, TSV)))
    lines = [",".join(csv_field(cell) for cell in row) for row in rows]
    write(os.path.join(out, "clinical", "data", "exchanges_es_10g.csv"), "".join(l + "\n" for l in lines))
    source = [
        "// Generated by tools/gen_exchange_table.py from Ciqual 2025; do not edit, regenerate with:",
        "// python3 tools/gen_exchange_table.py ../shared/food",
        "//",
        f"// The figures come from {SOURCE}",
        "// (DOI 10.57745/RDMHWY), reused under the Licence Ouverte / Open Licence 2.0 (Etalab).",
        '#include "exchange_table.h"',
        "",
        "extern constexpr std::string_view DefaultExchangeTableCsv =",
    ]
    source += ["    " + c_string(l) for l in lines]
    source[-1] += ";"
    write(os.path.join(out, "clinical", "exchange_table_es_10g.cpp"), "\n".join(source) + "\n")


if __name__ == "__main__":
    main(sys.argv)
