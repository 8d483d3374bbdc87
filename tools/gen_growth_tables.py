#!/usr/bin/env python3
"""Generate the WHO growth parameter tables of the calculation library.

Usage (from the repository root):

    python3 tools/gen_growth_tables.py [GROWTH_DIR]

GROWTH_DIR defaults to ../shared/growth next to the repository. It holds WHO's tab-separated
tables (one header line):

    bmi_for_age_0_5_by_day.txt            sex (1 boy, 2 girl), age (days), l, m, s, loh
    bmi_for_age_5_19_boys_by_month.txt    Month, L, M, S, BMI at -4 ... +4 SD
    bmi_for_age_5_19_girls_by_month.txt   the same, girls

the other indicators' tables (see GROWTH_DIR/README.md):

    weight_for_age_0_5_by_day.txt, length_height_for_age_0_5_by_day.txt,
    head_circumference_for_age_0_5_by_day.txt, arm_circumference_for_age_3m_5_by_day.txt,
    weight_for_length_45_110.txt, weight_for_height_65_120.txt,
    height_for_age_5_19_{boys,girls}_by_month.txt, weight_for_age_5_10_{boys,girls}_by_month.txt

and LICENSE.pygrowup, the notice that has to travel with every copy of the numbers.

Writes
    clinical/who_bmi_for_age_tables.cpp          the L, M, S rows the program uses, and the notice
    tests/clinical/who_bmi_for_age_sd_columns.h  WHO's published BMI at -4 ... +4 SD, month by
                                                 month, which the tests check the formula against
    clinical/who_growth_tables.cpp               the L, M, S rows of the other indicators
    clinical/LICENSE.who-growth-tables           the notice, as a file beside the tables

The generated files are committed; the build never reads the WHO files.
"""

import os
import sys

LAST_DAY = 1856
FIRST_MONTH = 61
LAST_MONTH = 228
LYING_UNTIL_DAY = 730  # the day table's loh column: L up to this day, H after it
SD_COLUMNS = ("SD4neg", "SD3neg", "SD2neg", "SD1neg", "SD0", "SD1", "SD2", "SD3", "SD4")


def fail(message):
    sys.exit(f"gen_growth_tables: {message}")


def read_rows(path, header):
    """Return the rows of a tab-separated table as lists of strings, after checking its header."""
    with open(path, encoding="ascii", newline="") as f:
        lines = [line.rstrip("\r\n") for line in f]
    if not lines or lines[0].split("\t") != header:
        fail(f"{path}: expected the header {header}")
    rows = []
    for line_no, line in enumerate(lines[1:], 2):
        if not line:
            continue
        cells = line.split("\t")
        if len(cells) != len(header):
            fail(f"{path}:{line_no}: expected {len(header)} columns, found {len(cells)}")
        rows.append((line_no, cells))
    return rows


def number(path, line_no, text):
    try:
        value = float(text)
    except ValueError:
        fail(f"{path}:{line_no}: '{text}' is not a number")
    if value != value or value in (float("inf"), float("-inf")):
        fail(f"{path}:{line_no}: '{text}' is not a finite number")
    return text


def check_lms(path, line_no, l, m, s):
    if float(m) <= 0 or float(s) <= 0:
        fail(f"{path}:{line_no}: M and S must be positive")
    return (number(path, line_no, l), number(path, line_no, m), number(path, line_no, s))


def read_day_table(path):
    """Return {sex: [(l, m, s) for day 0..LAST_DAY]} with sex 1 boys, 2 girls."""
    tables = {1: {}, 2: {}}
    for line_no, cells in read_rows(path, ["sex", "age", "l", "m", "s", "loh"]):
        sex, day = int(cells[0]), int(cells[1])
        if sex not in tables or not 0 <= day <= LAST_DAY or day in tables[sex]:
            fail(f"{path}:{line_no}: bad or repeated sex/day {sex}/{day}")
        expected_position = "L" if day <= LYING_UNTIL_DAY else "H"
        if cells[5] != expected_position:
            fail(f"{path}:{line_no}: day {day} should be measured '{expected_position}'")
        tables[sex][day] = check_lms(path, line_no, cells[2], cells[3], cells[4])
    for sex, rows in tables.items():
        if sorted(rows) != list(range(LAST_DAY + 1)):
            fail(f"{path}: sex {sex} does not cover every day from 0 to {LAST_DAY}")
    return {sex: [rows[day] for day in range(LAST_DAY + 1)] for sex, rows in tables.items()}


def read_month_table(path):
    """Return [(month, (l, m, s), [BMI at -4 ... +4 SD])] for months FIRST_MONTH..LAST_MONTH."""
    rows = {}
    for line_no, cells in read_rows(path, ["Month", "L", "M", "S", *SD_COLUMNS]):
        month = int(cells[0])
        if not FIRST_MONTH <= month <= LAST_MONTH or month in rows:
            fail(f"{path}:{line_no}: bad or repeated month {month}")
        lms = check_lms(path, line_no, cells[1], cells[2], cells[3])
        sds = [number(path, line_no, c) for c in cells[4:]]
        if any(float(a) >= float(b) for a, b in zip(sds, sds[1:])):
            fail(f"{path}:{line_no}: the SD columns must rise")
        rows[month] = (lms, sds)
    if sorted(rows) != list(range(FIRST_MONTH, LAST_MONTH + 1)):
        fail(f"{path}: does not cover every month from {FIRST_MONTH} to {LAST_MONTH}")
    return [(month, *rows[month]) for month in range(FIRST_MONTH, LAST_MONTH + 1)]


def read_lms_rows(path, header, key_name, first, last, step, position=None):
    """Return {sex: [(l, m, s)]} for keys first..last every step (days, or tenths of a cm).

    `position` names the measuring column's expected letter ("L", "H") or a day limit for the
    day tables whose loh column switches from L to H after LYING_UNTIL_DAY."""
    tables = {1: {}, 2: {}}
    count = round((last - first) / step) + 1
    for line_no, cells in read_rows(path, header):
        sex = int(cells[0])
        index = round((float(cells[1]) - first) / step)
        if sex not in tables or not 0 <= index < count or index in tables[sex] \
                or abs(first + index * step - float(cells[1])) > 1e-9:
            fail(f"{path}:{line_no}: bad or repeated sex/{key_name} {sex}/{cells[1]}")
        if position == "by day":
            expected = "L" if index <= LYING_UNTIL_DAY else "H"
            if cells[5] != expected:
                fail(f"{path}:{line_no}: day {cells[1]} should be measured '{expected}'")
        elif position is not None and cells[5] != position:
            fail(f"{path}:{line_no}: expected the measuring position '{position}'")
        tables[sex][index] = check_lms(path, line_no, cells[2], cells[3], cells[4])
    for sex, rows in tables.items():
        if sorted(rows) != list(range(count)):
            fail(f"{path}: sex {sex} does not cover every {key_name} from {first} to {last}")
    return {sex: [rows[i] for i in range(count)] for sex, rows in tables.items()}


def read_lms_month_table(path, header, last_month):
    """Return [(month, (l, m, s))] for months FIRST_MONTH..last_month of a month table."""
    rows = {}
    for line_no, cells in read_rows(path, header):
        month = int(cells[0])
        if not FIRST_MONTH <= month <= last_month or month in rows:
            fail(f"{path}:{line_no}: bad or repeated month {month}")
        rows[month] = check_lms(path, line_no, cells[1], cells[2], cells[3])
    if sorted(rows) != list(range(FIRST_MONTH, last_month + 1)):
        fail(f"{path}: does not cover every month from {FIRST_MONTH} to {last_month}")
    return [(month, rows[month]) for month in range(FIRST_MONTH, last_month + 1)]


def render_other_tables(tables, notice):
    """tables: [(name, kind, first, count, rows)], kind "day", "cm" or "month"."""
    out = [
        "// Generated by tools/gen_growth_tables.py from WHO's growth tables; do not edit,",
        "// regenerate with: python3 tools/gen_growth_tables.py ../shared/growth",
        "//",
        "// The numbers are the World Health Organization's: the Child Growth Standards (2006) and",
        "// the Growth Reference 2007. These copies come from the UNICEF growth tables project, under",
        "// the notice in who_bmi_for_age_tables.cpp (WhoGrowthTablesNotice).",
        '#include "who_growth_tables.h"',
        "",
    ]
    for name, kind, first, rows in tables:
        if kind == "month":
            out.append(f"extern constexpr std::array<TWhoMonthRow, {len(rows)}> {name} = {{{{")
            for month, (l, m, s) in rows:
                out.append(f"    {{.Month = {month}, .L = {l}, .M = {m}, .S = {s}}},")
        else:
            out.append(f"extern constexpr std::array<TWhoLmsRow, {len(rows)}> {name} = {{{{")
            for i, lms in enumerate(rows):
                label = f"day {first + i:4d}" if kind == "day" else f"{(first * 10 + i) / 10:5.1f} cm"
                out.append(f"    /* {label} */ {lms_row(lms)},")
        out.append("}};")
        out.append("")
    return "\n".join(out)


def read_other_tables(growth):
    day = ["sex", "age", "l", "m", "s"]
    tables = []
    for stem, name, first, header, position in (
            ("weight_for_age_0_5_by_day", "WhoWeightForAge", 0, day, None),
            ("length_height_for_age_0_5_by_day", "WhoLengthForAge", 0, day + ["loh"], "by day"),
            ("head_circumference_for_age_0_5_by_day", "WhoHeadForAge", 0, day, None),
            ("arm_circumference_for_age_3m_5_by_day", "WhoArmForAge", 91, day, None)):
        rows = read_lms_rows(os.path.join(growth, stem + ".txt"), header, "day", first, LAST_DAY, 1, position)
        tables += [(f"{name}BoysByDay", "day", first, rows[1]), (f"{name}GirlsByDay", "day", first, rows[2])]
    for stem, name, key, first, last, position in (
            ("weight_for_length_45_110", "WhoWeightForLength", "length", 45, 110, "L"),
            ("weight_for_height_65_120", "WhoWeightForHeight", "height", 65, 120, "H")):
        header = ["sex", key, "l", "m", "s", "lorh"]
        rows = read_lms_rows(os.path.join(growth, stem + ".txt"), header, key, first, last, 0.1, position)
        tables += [(f"{name}Boys", "cm", first, rows[1]), (f"{name}Girls", "cm", first, rows[2])]
    for stem, name, header, last in (
            ("height_for_age_5_19", "WhoHeightForAge", ["Month", "L", "M", "S", "StDev", "SD5neg", *SD_COLUMNS],
             LAST_MONTH),
            ("weight_for_age_5_10", "WhoWeightForAge", ["Month", "L", "M", "S", *SD_COLUMNS], 120)):
        for sex, word in (("Boys", "boys"), ("Girls", "girls")):
            rows = read_lms_month_table(os.path.join(growth, f"{stem}_{word}_by_month.txt"), header, last)
            tables.append((f"{name}{sex}ByMonth", "month", FIRST_MONTH, rows))
    return tables


def read_notice(path):
    with open(path, encoding="utf-8") as f:
        text = f.read().strip("\n")
    if "Copyright" not in text:
        fail(f"{path}: no copyright notice")
    return text


def cxx_string(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '\\n"'


def lms_row(lms):
    l, m, s = lms
    return f"{{.L = {l}, .M = {m}, .S = {s}}}"


def render_tables(days, boys_months, girls_months, notice):
    out = [
        "// Generated by tools/gen_growth_tables.py from WHO's BMI-for-age tables; do not edit,",
        "// regenerate with: python3 tools/gen_growth_tables.py ../shared/growth",
        "//",
        "// The numbers are the World Health Organization's: the Child Growth Standards (2006) and",
        "// the Growth Reference 2007. These copies come from the UNICEF growth tables project:",
        "//",
    ]
    out += [("// " + line).rstrip() for line in notice.split("\n")]
    out += ['#include "who_bmi_for_age_tables.h"', ""]
    out.append("extern constexpr std::string_view WhoGrowthTablesNotice =")
    for line in notice.split("\n"):
        out.append("    " + cxx_string(line))
    out[-1] += ";"
    out.append("")
    for name, sex in (("WhoBmiBoysByDay", 1), ("WhoBmiGirlsByDay", 2)):
        out.append(f"extern constexpr std::array<TWhoLmsRow, {LAST_DAY + 1}> {name} = {{{{")
        for day, lms in enumerate(days[sex]):
            out.append(f"    /* day {day:4d} */ {lms_row(lms)},")
        out.append("}};")
        out.append("")
    for name, months in (("WhoBmiBoysByMonth", boys_months), ("WhoBmiGirlsByMonth", girls_months)):
        count = LAST_MONTH - FIRST_MONTH + 1
        out.append(f"extern constexpr std::array<TWhoMonthRow, {count}> {name} = {{{{")
        for month, lms, _ in months:
            l, m, s = lms
            out.append(f"    {{.Month = {month}, .L = {l}, .M = {m}, .S = {s}}},")
        out.append("}};")
        out.append("")
    return "\n".join(out)


def render_sd_columns(boys_months, girls_months):
    count = LAST_MONTH - FIRST_MONTH + 1
    out = [
        "// Generated by tools/gen_growth_tables.py from WHO's BMI-for-age tables; do not edit.",
        "// WHO's published BMI (kg/m2) at -4, -3, ... +4 SD for each whole month of the Growth",
        "// Reference 2007: the figures the z-score formula has to give back.",
        "#pragma once",
        "",
        "#include <array>",
        "",
        "struct TWhoPublishedSdRow {",
        "    int Month;",
        "    std::array<double, 9> Bmi;  // at -4, -3, -2, -1, 0, +1, +2, +3, +4 SD",
        "};",
        "",
    ]
    for name, months in (("WhoPublishedSdBoys", boys_months), ("WhoPublishedSdGirls", girls_months)):
        out.append(f"inline constexpr std::array<TWhoPublishedSdRow, {count}> {name} = {{{{")
        for month, _, sds in months:
            out.append(f"    {{.Month = {month}, .Bmi = {{{', '.join(sds)}}}}},")
        out.append("}};")
        out.append("")
    return "\n".join(out)


def write(path, text):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text if text.endswith("\n") else text + "\n")


def main(argv):
    repo = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if len(argv) > 2:
        fail("usage: gen_growth_tables.py [GROWTH_DIR]")
    growth = argv[1] if len(argv) > 1 else os.path.join(repo, "..", "shared", "growth")

    days = read_day_table(os.path.join(growth, "bmi_for_age_0_5_by_day.txt"))
    boys = read_month_table(os.path.join(growth, "bmi_for_age_5_19_boys_by_month.txt"))
    girls = read_month_table(os.path.join(growth, "bmi_for_age_5_19_girls_by_month.txt"))
    notice = read_notice(os.path.join(growth, "LICENSE.pygrowup"))

    write(os.path.join(repo, "clinical", "who_bmi_for_age_tables.cpp"),
          render_tables(days, boys, girls, notice))
    write(os.path.join(repo, "tests", "clinical", "who_bmi_for_age_sd_columns.h"),
          render_sd_columns(boys, girls))
    write(os.path.join(repo, "clinical", "who_growth_tables.cpp"),
          render_other_tables(read_other_tables(growth), notice))
    write(os.path.join(repo, "clinical", "LICENSE.who-growth-tables"),
          "The WHO growth tables in who_bmi_for_age_tables.cpp and who_growth_tables.cpp come from\n"
          "the UNICEF growth tables project and carry its notice:\n\n" + notice)


if __name__ == "__main__":
    main(sys.argv)
