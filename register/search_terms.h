// The terms a patient is found by as the user types: every beginning of every word of the folded
// name and record number, kept in a table with an ordinary B-tree index so that a keystroke's
// search reads only the matching entries, in list order, whatever the register's size.
#pragma once

#include <QString>
#include <QStringList>

// The longest term stored: a typed word is compared by its first this many characters.
constexpr int MaxTermLength = 32;

// The distinct terms of a patient, from the folded keys (SearchKey) of the name and the record
// number: each beginning (1 to MaxTermLength characters) of each blank-separated word, of each run
// of letters and digits inside a word with punctuation ("garcia-perez" → "perez", "hc-00123" →
// "00123"), of the word without its punctuation ("o'brien" → "obrien"), and, in scripts written
// without blanks (Chinese, Japanese), of the word from each of its characters on ("李小龙" → "小龙").
QStringList SearchTerms(const QString& nameKey, const QString& recordKey);

// The words of a typed search, folded, each cut to MaxTermLength; a word that begins another typed
// word is dropped, since that one already asks for it. Empty for a blank search.
QStringList QueryTerms(const QString& typed);
