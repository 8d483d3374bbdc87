/*
 * Turns a meal grid and an exchange table into plain paragraphs, then hands them to AddTextPages
 * to be laid out. The first half walks the grid, meal by meal and then for the whole day; the
 * second walks the table's foods, group by group. The indices of the two titles travel beside the
 * text, since they are what makes those paragraphs print in bold.
 */
#include "meal_plan_page.h"

#include "patient_report.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// Passes the size explicitly because a string_view need not end in a null character.
QString Qs(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Exchanges in halves: "2", "0,5" with the user's decimal separator.
QString ExchangesText(double value)
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Doubling, rounding and halving gives the nearest half: 1.3 becomes 2.6, then 3, then 1.5. A
    // whole result prints without decimals, so 2 shows as "2" and not "2,0".
    const double halves = std::round(value * 2) / 2;
    return locale.toString(halves, 'f', halves == std::floor(halves) ? 0 : 1);
}

// "Pan blanco" inside a sentence: "pan blanco".
QString InSentence(const std::string& name)
{
    QString text = QString::fromStdString(name);
    // A capital in second place marks an abbreviation, which keeps its spelling; a name of a
    // single letter is left alone too.
    if (text.size() > 1 && text[0].isUpper() && !text[1].isUpper())
        text[0] = text[0].toLower();
    return text;
}

}  // namespace

QStringList MealPlanHandout(const TMealGrid& AGrid, const TExchangeTable& ATable, QList<qsizetype>* AHeadings)
{
    QStringList paragraphs;
    QList<qsizetype> headings;
    // The index is taken before the heading is appended, so it is the position the heading is
    // about to fill. Any paragraph added above a heading moves its index along by itself.
    headings << paragraphs.size();
    paragraphs << u"Plan de alimentación"_s
               << u"Intercambios de cada grupo en cada comida del día (tabla «%1»)."_s.arg(Qs(ATable.Name));
    for (int m = 0; m < kMealCount; ++m) {
        QStringList parts;
        for (TExchangeGroup group : kExchangeGroups) {
            const double exchanges = AGrid.At(group, TMeal(m));
            if (exchanges > 0)
                parts << ExchangesText(exchanges) + u" de "_s + Qs(ExchangeGroupName(group));
        }
        paragraphs << Qs(MealName(TMeal(m))) + u": "_s + (parts.isEmpty() ? u"nada"_s : parts.join(u", "_s)) + u'.';
    }
    QStringList day;
    const TGroupExchanges total = GridDayExchanges(AGrid);
    // Unlike the meal lines, the day's total names every group, also those with no exchanges.
    for (TExchangeGroup group : kExchangeGroups)
        day << ExchangesText(total[std::size_t(group)]) + u" de "_s + Qs(ExchangeGroupName(group));
    paragraphs << u"En todo el día: "_s + day.join(u", "_s) + u'.' << QString();

    // By now the list holds the title, the introduction, a line per meal, the total and a blank,
    // so this index is kMealCount + 4.
    headings << paragraphs.size();
    paragraphs << u"Equivalencias"_s;
    for (TExchangeGroup group : kExchangeGroups) {
        QString line = u"1 intercambio de "_s + Qs(ExchangeGroupName(group));
        QStringList free;
        for (const TExchangeFood& food : ATable.Foods) {
            if (food.Group != group)
                continue;
            // A food with grams extends the chain of equivalents at once; one without grams waits
            // in `free`, so it ends up after the weighed foods wherever it stands in the table.
            if (food.Grams)
                line += u" = "_s + QString::number(std::lround(*food.Grams)) + u" g de "_s + InSentence(food.Name);
            else
                free << InSentence(food.Name);
        }
        if (!free.isEmpty())
            line += u"; libres, en la cantidad que se quiera: "_s + free.join(u", "_s);
        paragraphs << line + u'.';
    }
    if (!ATable.Source.empty())
        paragraphs << QString() << u"Fuente: "_s + QString::fromStdString(ATable.Source) + u'.';
    if (AHeadings)
        *AHeadings = headings;
    return paragraphs;
}

void AddMealPlanPage(TPatientReport& AReport, const TMealGrid& AGrid, const TExchangeTable& ATable)
{
    QList<qsizetype> headings;
    const QStringList paragraphs = MealPlanHandout(AGrid, ATable, &headings);
    AddTextPages(AReport, paragraphs, headings);
}
