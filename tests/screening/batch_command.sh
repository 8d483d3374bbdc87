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
grep -q '^F;15/03/2018;15/12/2026;30,5;128;105,03;18,62;1,17;87,9;sobrepeso;;mujer' "$work/salida.csv" || fail "computed row"
grep -q ';falta la fecha de medición' "$work/salida.csv" || fail "refused row"

# Saved by a spreadsheet in Windows-1252, in a Spanish school's H/M letters.
printf 'nombre;sexo;fecha_nacimiento;fecha_medicion;peso;talla\r\n\xc1lvaro P\xe9rez;H;15/03/2018;15/12/2026;30;128\r\nLuc\xeda;M;15/03/2018;15/12/2026;30,5;128\r\n' > "$work/ansi.csv"
summary=$("$orvanta" --lote "$work/ansi.csv" "$work/ansi_salida.csv") || fail "exit status $? for a Windows-1252 file"
[ "$summary" = "Filas leídas: 2; calculadas: 2; con aviso: 0; rechazadas: 0; la entrada no era UTF-8: leída como Windows-1252" ] \
  || fail "summary of a Windows-1252 file: $summary"
grep -q '^Álvaro Pérez;H;.*;sobrepeso;;hombre' "$work/ansi_salida.csv" || fail "Windows-1252 name"
grep -q '^Lucía;M;.*;1,17;87,9;sobrepeso;;mujer' "$work/ansi_salida.csv" || fail "M beside H read as mujer"

status=0; "$orvanta" --lote "$work/no_existe.csv" "$work/x.csv" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "exit status $status for a missing input"
grep -q 'No se pudo leer' "$work/err" || fail "message for a missing input"
status=0; "$orvanta" --lote "$work/entrada.csv" 2>/dev/null || status=$?
[ "$status" = 2 ] || fail "exit status $status without an output file"

# Stopped halfway by SIGINT or SIGTERM, the run leaves nothing of its output and dies of the
# signal; killed outright (SIGKILL), its partial output is removed by the next run. Job control
# gives the background run the usual SIGINT, which a script's background jobs would ignore.
set -m
awk 'BEGIN { print "sexo;fecha_nacimiento;fecha_medicion;peso;talla";
             for (i = 0; i < 500000; i++) print "F;15/03/2018;15/12/2026;30,5;128" }' > "$work/grande.csv"
# Under a file-size limit the output cannot be written whole: the message of a full disk and exit
# status 1, not death by SIGXFSZ, and nothing left behind.
status=0; (ulimit -f 1; exec "$orvanta" --lote "$work/grande.csv" "$work/limitada.csv") >/dev/null 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "exit status $status under a file-size limit"
grep -q 'No se pudo escribir el archivo de salida' "$work/err" || fail "message under a file-size limit"
! compgen -G "$work/limitada*" >/dev/null || fail "output left under a file-size limit: $(ls "$work")"

start_and_stop() {  # signal: runs the batch on the large file and stops it once its partial output exists
  "$orvanta" --lote "$work/grande.csv" "$work/grande_salida.csv" >/dev/null 2>"$work/err" &
  local pid=$! i
  for i in $(seq 1 1000); do
    compgen -G "$work/grande_salida.csv.parcial-*" >/dev/null && break
    sleep 0.01
  done
  kill -"$1" "$pid"
  status=0; wait "$pid" || status=$?
}
for sig in INT:130 TERM:143; do
  start_and_stop "${sig%:*}"
  [ "$status" = "${sig#*:}" ] || fail "exit status $status after SIG${sig%:*}"
  ! compgen -G "$work/grande_salida*" >/dev/null || fail "output left after SIG${sig%:*}: $(ls "$work")"
done
start_and_stop KILL
compgen -G "$work/grande_salida.csv.parcial-*" >/dev/null || fail "no partial output after SIGKILL"
"$orvanta" --lote "$work/entrada.csv" "$work/grande_salida.csv" >/dev/null 2>"$work/err" || fail "run after SIGKILL"
grep -q 'Borrada una salida a medias' "$work/err" || fail "the stale partial output was not reported"
! compgen -G "$work/grande_salida.csv.parcial-*" >/dev/null || fail "stale partial output left: $(ls "$work")"
echo "batch mode ran without a display"
