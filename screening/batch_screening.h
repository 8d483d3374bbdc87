// Batch screening of children without a window: "orvanta --lote ENTRADA.csv SALIDA.csv" reads one
// child per row and writes every row back with its age in months, BMI, BMI-for-age z-score,
// percentile, class and a Spanish warning. Standard C++ only; rows are streamed, so memory stays
// flat whatever the number of rows.
//
// Input: UTF-8 (with or without byte-order mark), or else Windows-1252 as spreadsheets save it
// (the summary says so); "," or ";" between fields (the header line decides), numbers with a
// decimal point or comma. Columns, in any order and among any others, which are carried through:
// sexo (1, masculino, hombre, varón, niño, V or H a boy; 2, femenino, mujer, niña or F a girl; M a
// girl beside H or V, a boy beside F, else refused as ambiguous), fecha_nacimiento and
// fecha_medicion (aaaa-mm-dd or dd/mm/aaaa, not after today), peso (kg), talla (cm), and
// optionally edema (s/n) and medicion (acostado/de pie). The file is read twice: first for its
// encoding and the letters of its sex column, then row by row.
//
// Output: UTF-8 with a byte-order mark, records ending in CRLF, the input's separator, the
// decimal comma when the separator is ";" and the point otherwise. Text that a spreadsheet would
// take for a formula (starting with "=", "+", "-", "@", tab or CR, and not a number) gets a
// leading apostrophe. A row's fault never stops the file; a record over 1 MB or a quote that never
// closes does, since every row after it would be misread.
#pragma once

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

struct TBatchSummary {
    std::int64_t Read = 0;      // data rows (blank lines are not rows)
    std::int64_t Computed = 0;  // with a z-score and no warning
    std::int64_t Flagged = 0;   // with a z-score marked implausible
    std::int64_t Refused = 0;   // no z-score: a missing or bad field, age outside, oedema
    std::string Fault;          // why the file stopped being read ("la línea 3 pasa de 1 MB"), or empty
    bool Windows1252 = false;   // the input was not UTF-8 and was read as Windows-1252
};

// The local calendar date.
std::chrono::year_month_day LocalToday();

// Screens the rows of `in` (a stream that can be read again from where it stands) into `out`, up
// to a fault of the file itself (then in `Fault`); measurements after `today` are refused. Never
// throws for what the rows hold.
TBatchSummary ScreenCsv(std::istream& in, std::ostream& out, std::chrono::year_month_day today = LocalToday());

// "Filas leídas: 3; calculadas: 1; con aviso: 1; rechazadas: 1", and after it
// "; la entrada no era UTF-8: leída como Windows-1252" when it was not.
std::string BatchSummaryText(const TBatchSummary& summary);

// The command: reads `input` (a regular file), writes `output` (replaced as a whole once complete,
// readable by the owner only; nothing is left of it when the input is refused or the run is stopped
// by SIGINT or SIGTERM, and a partial output left by a run that died is removed), prints the summary
// line on `report` and failures on `errors`. Exit status 0 unless a file cannot be read or written or
// the input has a record over 1 MB or a quote that never closes.
int RunBatchScreening(const std::string& input, const std::string& output, std::ostream& report,
                      std::ostream& errors);
