#!/usr/bin/env bash
# "orvanta --lote" as a school would run it: no display at all, a file with a bad row.
set -euo pipefail
orvanta=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

printf 'sexo;fecha_nacimiento;fecha_medicion;peso;talla\r\nF;15/03/2018;15/12/2026;30,5;128\r\nM;2018-03-15;;30;128\r\n' > "$work/entrada.csv"
summary=$("$orvanta" --lote "$work/entrada.csv" "$work/salida.csv") || fail "exit status $? for a readable file"
[ "$summary" = "Filas leídas: 2; calculadas: 1; con aviso: 0; rechazadas: 1" ] || fail "summary: $summary"
grep -q '^F;15/03/2018;15/12/2026;30,5;128;105,03;18,62;1,17;87,9;sobrepeso;' "$work/salida.csv" || fail "computed row"
grep -q ';falta la fecha de medición' "$work/salida.csv" || fail "refused row"

status=0; "$orvanta" --lote "$work/no_existe.csv" "$work/x.csv" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "exit status $status for a missing input"
grep -q 'No se pudo leer' "$work/err" || fail "message for a missing input"
status=0; "$orvanta" --lote "$work/entrada.csv" 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "exit status $status without an output file"
echo "batch mode ran without a display"
