#include "search_key.h"

QString SearchKey(const QString& text)
{
    const QString decomposed = text.simplified().normalized(QString::NormalizationForm_D);
    QString key;
    key.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        const QChar::Category category = c.category();
        if (category != QChar::Mark_NonSpacing && category != QChar::Mark_SpacingCombining &&
            category != QChar::Mark_Enclosing)
            key.append(c);
    }
    return key.toCaseFolded();
}

QString ContainsPattern(const QString& text)
{
    QString pattern = QStringLiteral("%");
    for (const QChar c : SearchKey(text)) {
        if (c == u'%' || c == u'_' || c == u'\\')
            pattern.append(u'\\');
        pattern.append(c);
    }
    pattern.append(u'%');
    return pattern;
}
