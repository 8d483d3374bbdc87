/*
 * Builds the Spanish texts for an assessment's figures, from a child's BMI-for-age line to the
 * label that serves child and adult alike. ChildBmiText is the core: the report lines and the
 * label both reuse it, and it decides how much of z, percentile and class is shown. Numbers follow
 * the system locale, either formatted here or by handing its decimal point to the text functions.
 */
#include "assessment_texts.h"

#include "number_text.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

QString Fixed(double value, int decimals)
{
    QLocale locale = QLocale::system();
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // A z of -0.004 shows as "0,00", not "-0,00".
    return locale.toString(RoundedForDisplay(value, decimals), 'f', decimals);
}

QString Utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Separator()
{
    return QLocale::system().decimalPoint();
}

}  // namespace

QString ChildBmiCaption()
{
    return u"IMC para la edad (OMS):"_s;
}

QString ChildBmiText(const TChildFigures& child)
{
    const TBmiForAge& b = child.BmiForAge;
    // Without a z the BMI is followed by the reason for the refusal. This return must come first,
    // because the lines below dereference Z.
    if (!b.Z)
        return Fixed(b.Bmi, 2) + u' ' + Utf8(BmiForAgeRefusalText(b.Refusal));
    const QString z = u"z "_s + Fixed(*b.Z, 2);
    // An implausible z drops the percentile as well as the class.
    if (b.Implausible)
        return Fixed(b.Bmi, 2) + u" ("_s + z + u") "_s + Utf8(ImplausibleBmiForAgeText);
    const QString percentile = Utf8(PercentileText(b.Percentile, Separator().toStdString()));
    return Fixed(b.Bmi, 2) + u" ("_s + z + u"; percentil "_s + percentile + u") "_s +
           Utf8(BmiForAgeClassText(b.Class));
}

QString ChildReferenceText(const TChildFigures& child)
{
    const TBmiForAge& b = child.BmiForAge;
    return Utf8(GrowthReferenceText(b.Age.Reference)) + u", "_s + QString::fromStdString(AgeYearsMonthsText(b.Age.Days));
}

QString ChildHealthyWeightText(const TChildFigures& child)
{
    return Fixed(child.HealthyLow, 1) + u" a "_s + Fixed(child.HealthyHigh, 1) + u" kg (z -2 a +1), mediana "_s +
           Fixed(child.HealthyMedian, 1) + u" kg"_s;
}

QStringList ChildReportLines(const TChildFigures& child)
{
    return {ChildBmiCaption() + u' ' + ChildBmiText(child),
            u"Referencia: "_s + Utf8(GrowthReferenceText(child.BmiForAge.Age.Reference)) + u"; edad: "_s +
                QString::fromStdString(AgeYearsMonthsText(child.BmiForAge.Age.Days))};
}

QString BmiResultText(const TMethodAssessment& assessment)
{
    // The presence of child figures decides, not an age; with them, the adult class in Design is
    // not read.
    if (assessment.Child)
        return ChildBmiText(*assessment.Child);
    return QString::fromStdString(FormatResult(assessment.Design.Bmi, Separator().toStdString()) + " " +
                                  assessment.Design.BmiClass);
}
