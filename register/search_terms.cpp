/*
 * Turns folded names and record numbers into the word beginnings the index stores, and typed text
 * into the terms looked up among them. Both sides split at blanks and stop at the same character
 * limit, so a partly typed word finds its patient by plain equality with a stored term. Changing
 * how one side cuts or folds text means changing the other and rebuilding the stored terms.
 */
#include "search_terms.h"

#include "search_key.h"

#include <QSet>

#include <algorithm>

namespace {

// Only so much of a pasted text is indexed; a name never comes near it.
constexpr int MaxIndexedCharacters = 512;

// The first `length` characters of `text`, not splitting a surrogate pair.
QString Beginning(const QString& text, qsizetype length)
{
    if (length < text.size() && length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

bool WrittenWithoutBlanks(QChar c)
{
    const QChar::Script script = c.script();
    return script == QChar::Script_Han || script == QChar::Script_Hiragana || script == QChar::Script_Katakana;
}

// A surrogate pair is judged as a whole from its high half; the low half alone gives false.
bool LetterOrDigit(const QString& word, qsizetype i)
{
    const QChar c = word.at(i);
    if (c.isSurrogate())
        return c.isHighSurrogate() && i + 1 < word.size() &&
               QChar::isLetterOrNumber(QChar::surrogateToUcs4(c, word.at(i + 1)));
    return c.isLetterOrNumber();
}

void AddBeginnings(const QString& word, QSet<QString>& terms)
{
    // "ana" adds "a", "an" and "ana"; a length that would end between two surrogates is skipped.
    for (qsizetype length = 1; length <= std::min<qsizetype>(word.size(), MaxTermLength); ++length)
        if (!word.at(length - 1).isHighSurrogate())
            terms.insert(word.left(length));
}

void AddWord(const QString& word, QSet<QString>& terms)
{
    QStringList forms{word};
    QStringList parts;
    QString joined;
    QString part;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (LetterOrDigit(word, i) || word.at(i).isLowSurrogate()) {
            part.append(word.at(i));
            joined.append(word.at(i));
        } else if (!part.isEmpty()) {
            parts.append(part);
            part.clear();
        }
    }
    if (!part.isEmpty())
        parts.append(part);
    // Punctuation adds forms: "perez-gil" is also indexed as "perez", "gil" and "perezgil".
    if (joined != word) {
        forms += parts;
        forms.append(joined);
    }
    for (const QString& form : std::as_const(forms)) {
        AddBeginnings(form, terms);
        // Text in these scripts has no blanks to split at, so "李小龙" can also be found from "小" or
        // "龙".
        for (qsizetype i = 1; i < form.size(); ++i)
            if (WrittenWithoutBlanks(form.at(i)))
                AddBeginnings(form.mid(i), terms);
    }
}

} // namespace

QStringList SearchTerms(const QString& nameKey, const QString& recordKey)
{
    QSet<QString> terms;
    for (const QString& key : {nameKey, recordKey})
        for (const QString& word : Beginning(key, MaxIndexedCharacters).split(u' ', Qt::SkipEmptyParts))
            AddWord(word, terms);
    terms.remove(QString());
    // QSet has no fixed order, so sorting makes the result repeatable.
    QStringList sorted(terms.cbegin(), terms.cend());
    sorted.sort();
    return sorted;
}

QStringList QueryTerms(const QString& typed)
{
    QStringList words;
    for (const QString& word : Beginning(SearchKey(typed), MaxIndexedCharacters).split(u' ', Qt::SkipEmptyParts))
        words.append(Beginning(word, MaxTermLength));
    words.removeDuplicates();
    QStringList needed;
    // For "an ana" only "ana" is kept, since a patient indexed under "ana" also has "an".
    for (const QString& word : std::as_const(words))
        if (std::none_of(words.cbegin(), words.cend(),
                         [&](const QString& other) { return other != word && other.startsWith(word); }))
            needed.append(word);
    return needed;
}
