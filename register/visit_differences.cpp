/*
 * Compares two visits column by column through the shared column table. Both values are first
 * turned into the text a person would read, and a line is written where the texts differ.
 */
#include "visit_differences.h"

#include "visit_columns.h"

#include <type_traits>

namespace {

QString ShownValue(const TVisitColumn& column, const TVisit& visit, const QLocale& locale)
{
    return std::visit(
        [&](auto member) -> QString {
            const auto& value = visit.*member;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, QDateTime>)
                return value.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
            else if constexpr (std::is_same_v<T, double>)
                return locale.toString(value, 'f', QLocale::FloatingPointShortest);
            else if constexpr (std::is_same_v<T, std::optional<double>>)
                return value ? locale.toString(*value, 'f', QLocale::FloatingPointShortest) : QStringLiteral("—");
            else if constexpr (std::is_same_v<T, bool>)
                return value ? QStringLiteral("Mujer") : QStringLiteral("Hombre");
            else if constexpr (std::is_same_v<T, QString>)
                return value.isEmpty() ? QStringLiteral("—") : value;
            else
                return QString::number(value);
        },
        column.Field);
}

} // namespace

QStringList VisitDifferences(const TVisit& mine, const TVisit& theirs, const QLocale& locale)
{
    QStringList lines;
    for (const TVisitColumn& column : VisitColumns()) {
        const QString a = ShownValue(column, mine, locale);
        const QString b = ShownValue(column, theirs, locale);
        // Comparing the shown texts means that values which look alike, such as two moments within
        // the same minute, give no line. The three texts go into one arg call, so a "%2" typed in
        // a note is not taken for a placeholder.
        if (a != b)
            lines << QStringLiteral("%1: %2 / %3").arg(QString::fromUtf8(column.Heading), a, b);
    }
    return lines;
}
