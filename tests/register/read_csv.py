# Reads a CSV file as a spreadsheet's importer would and reports, as ASCII JSON: whether it starts
# with the UTF-8 byte-order mark, its records, and whether writing those records back with
# minimal quoting and CRLF gives the same text (RFC 4180 to the byte).
import csv
import io
import json
import sys

path, delimiter = sys.argv[1], sys.argv[2]
with open(path, "rb") as f:
    data = f.read()
text = data.decode("utf-8-sig")
rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=delimiter, strict=True))
again = io.StringIO(newline="")
csv.writer(again, delimiter=delimiter, lineterminator="\r\n").writerows(rows)
print(json.dumps({"bom": data.startswith(b"\xef\xbb\xbf"), "rows": rows, "same": again.getvalue() == text}))
