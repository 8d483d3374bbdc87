// The forms of a name that the register stores and that searching compares.
#pragma once

#include <QString>

// The name as stored: blanks trimmed and runs of blanks collapsed to one space, composed (NFC),
// so "  Ana   Pen\u0303a " is kept as "Ana Peña", as the keyboard would have typed it.
QString StoredName(const QString& text);

// The key searching compares: compatibility forms folded ("ﬁ" → "fi", "Ａ" → "a"), full case
// folding ("ß" → "ss"), accents and other marks dropped, letters that do not decompose folded to
// the base letters people type for them ("Ł" → "l", "Ø" → "o", "Æ" → "ae", "ı" → "i"), invisible
// format characters dropped, blanks trimmed and collapsed. "  José  PÉREZ " and "jose perez" give
// the same key; letters of other scripts ("李") stay themselves, case folded.
QString SearchKey(const QString& text);
