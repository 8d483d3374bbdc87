#!/usr/bin/env bash
# The include-circle checker on small trees whose circles are known by construction.
set -euo pipefail
checker=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# make_tree reads lines "FILE: INCLUDES" and writes each file with those #include lines.
make_tree() {
  rm -rf "$work/tree"; mkdir -p "$work/tree/tools"
  while IFS=: read -r file includes; do
    [ -n "$file" ] || continue
    mkdir -p "$work/tree/$(dirname "$file")"
    : > "$work/tree/$file"
    for i in $includes; do echo "#include \"$i\"" >> "$work/tree/$file"; done
  done
}
run() { status=0; python3 "$checker" "$work/tree" > "$work/out" 2>&1 || status=$?; }

# A header with its source is one unit: b.cpp including a.h while a.h includes b.h closes a circle
# even though no header includes the other's header.
make_tree <<'T'
report/a.h: b.h ui_window.h
report/a.cpp: a.h
report/b.h:
report/b.cpp: b.h a.h
report/c.cpp: a.h b.h
T
run
[ "$status" = 1 ] || fail "a circle through a source was not found (status $status)"
grep -qx 'new circle: report/a -> report/b -> report/a' "$work/out" || fail "circle text: $(cat "$work/out")"
grep -q 'report/c' "$work/out" && fail "a unit no one includes was put in a circle"

# Listed as known, the same circle passes; a line for a circle that is gone is named as stale.
printf '# known\nreport/a -> report/b -> report/a\nreport/x -> report/y -> report/x\n' > "$work/tree/tools/include_cycles.known"
run
[ "$status" = 0 ] || fail "a known circle failed the check: $(cat "$work/out")"
grep -q 'gone, .*report/x -> report/y -> report/x' "$work/out" || fail "stale line not named"

# The document and its canvas may include each other, nothing else in pdf/ may join them;
# rooms including each other are a circle even when their units do not form one.
make_tree <<'T'
pdf/PdfDoc.h: PdfCanvas.h
pdf/PdfCanvas.cpp: PdfDoc.h
pdf/PdfOutlines.h:
pdf/PdfOutlines.cpp: PdfDoc.h
pdf/PdfWriter.cpp: PdfDoc.h
app/window.cpp: PdfDoc.h
app/window.h:
pdf/PdfHooks.cpp: ../app/window.h
T
echo '#include "PdfOutlines.h"' >> "$work/tree/pdf/PdfDoc.h"
run
[ "$status" = 1 ] || fail "status $status: $(cat "$work/out")"
sort "$work/out" | grep '^new' > "$work/new"
diff -u - "$work/new" <<'T' || fail "circles differ"
new circle: app -> pdf -> app
new circle: pdf/PdfDoc -> pdf/PdfOutlines -> pdf/PdfDoc
T
echo "include circles found as built"
