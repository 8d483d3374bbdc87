// The form of a name or record number that searching compares: accents and case ignored.
#pragma once

#include <QString>

// Blanks collapsed and trimmed, letters decomposed with their accents dropped, case folded:
// "  José  PÉREZ " and "jose perez" give the same key. Letters that are not a base letter plus
// marks ("Ł", "ø", "李") stay themselves, case folded.
QString SearchKey(const QString& text);

// The bound LIKE pattern of keys containing `text`'s key, with '\' as the escape character, so a
// typed "%" or "_" is looked for as itself.
QString ContainsPattern(const QString& text);
