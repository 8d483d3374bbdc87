/*
 * Builds the date and result texts of the report in two spellings, corrected Spanish and original
 * layout. The two line builders take the same entry and results, have ResultTexts format the
 * calculated figures with the caloric suffix of their spelling, and add labels, units and the
 * words for sex, build and activity. Both return the same three parts, so a caller can replace one
 * part without knowing the spelling. The date functions first turn a TDateTime into a QDateTime
 * through MomentOf and format that. Nothing is kept between calls except one compiled pattern.
 */
#include "report_texts.h"

#include "assessment_session.h"
#include "assessment_texts.h"
#include "patient_dates.h"

#include "PRDates.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

using namespace Qt::StringLiterals;

QString CaloriesSuffix(bool ACorrected)
{
    return ACorrected ? u" kcal"_s : u" KCal"_s;
}

QString SpanishDateText(TDateTime AMoment)
{
    return SpanishDateText(MomentOf(AMoment));
}

QString SpanishDateText(const QDateTime& AMoment)
{
    return SpanishDateTime(AMoment);
}

QString ReportDateText(TDateTime AMoment, const QLocale& ALocale)
{
    const QDateTime moment = MomentOf(AMoment);
    QString text = ALocale.toString(moment.date(), QLocale::ShortFormat);
    // Only exactly 00:00:00.000 counts as no time; a moment at 00:00:30 still prints its time.
    if (moment.time() == QTime(0, 0))
        return text;
    // The long time format of Qt ends with the time zone, which a date line on paper leaves out.
    static const QRegularExpression zone(QStringLiteral(R"(\s*\(?t+\)?)"));
    // The pattern takes the blanks and brackets around the zone too, so "H:mm:ss (t)" becomes
    // "H:mm:ss"; trimming covers a zone that stood first.
    const QString timeFormat = ALocale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
    return text + u' ' + ALocale.toString(moment.time(), timeFormat);
}

QString WithUnit(const QString& AFigure, const QString& AUnit)
{
    const QString figure = AFigure.trimmed();
    // The empty test must come first, since front() needs at least one character. Only a leading
    // digit makes a figure, so a text starting with a minus sign also comes back without a unit,
    // and "1149,37 kcal" does not get a second "kcal".
    if (figure.isEmpty() || !figure.front().isDigit() || figure.endsWith(u' ' + AUnit))
        return figure;
    return figure + u' ' + AUnit;
}

namespace {

QString SexWord(const TAssessmentInput& AInput)
{
    return AInput.Female ? u"Femenino"_s : u"Masculino"_s;
}

QString BuildWord(const TAssessmentInput& AInput)
{
    // Any value other than the two named ones reads as "Robusta", so a new build needs its own
    // case here.
    switch (AInput.Build) {
    case bdDelgada:
        return u"Delgada"_s;
    case bdMedia:
        return u"Media"_s;
    default:
        return u"Robusta"_s;
    }
}

QString ActivityWord(const TAssessmentInput& AInput, bool ACorrected)
{
    // Only the last word differs between the spellings; like the build, it also takes any value
    // not listed.
    switch (AInput.Activity) {
    case alLigera:
        return u"Ligera"_s;
    case alModerada:
        return u"Moderada"_s;
    case alActiva:
        return u"Activa"_s;
    default:
        return ACorrected ? u"Muy activa"_s : u"Muy Activa"_s;
    }
}

// The weight as the results write their numbers.
QString WeightWords(const TAssessmentInput& AInput)
{
    return ResultNumberText(AInput.Weight);
}

} // namespace

TResultLines DesignResultLines(const TAssessmentEntry& AEntry, const TMethodAssessment& AResults)
{
    const TAssessmentInput& in = AEntry.Input;
    // The figures go into the lines as ResultTexts returns them, without WithUnit, so any unit
    // they show comes from there.
    const TResultTexts t = ResultTexts(AResults, CaloriesSuffix(false));
    const QString number = u"%1"_s;
    // Blanks inside the literals are column spacing, so changing a label's length shifts what
    // follows it. Figures has three lines here, each pairing two values, while the corrected
    // spelling has six lines of one value; positions in that list do not correspond.
    return {
        .Body = {u"Estatura:   "_s + number.arg(in.Height) + u" cms   "_s + u"     Edad:       "_s + number.arg(in.Age) +
                     u"       Sueño:      "_s + number.arg(in.SleepHours) + u"         Peso actual:    "_s +
                     WeightWords(in) + u"kg"_s,
                 u"Sexo:       "_s + SexWord(in) + u"     "_s + u"Complexión: "_s + BuildWord(in) + u"     "_s +
                     u"Actividad:  "_s + ActivityWord(in, false)},
        .Figures = {u"Indice de Masa Corporal:  "_s + BmiResultText(AResults) + u"       Peso ideal:              "_s +
                        t.IdealWeight,
                    u"Requerimientos Caloricos: "_s + t.CaloricRequirement + u"       Valor Calorico Basal:    "_s +
                        t.BasalValue,
                    u"Actividad Física:            "_s + t.ActivityValue + u"       Termogenesis:            "_s +
                        t.Thermogenesis},
        .Split = {u"Hidratos de Carbono:     "_s + number.arg(AEntry.Split.Carbohydrate) + u"   ----  "_s + t.CarbGrams,
                  u"Proteinas:                       "_s + number.arg(AEntry.Split.Protein) + u"   ----  "_s +
                      t.ProteinGrams,
                  u"Grasas:                          "_s + number.arg(AEntry.Split.Fat) + u"   ----  "_s + t.FatGrams,
                  u" "_s},
    };
}

TResultLines CorrectedResultLines(const TAssessmentEntry& AEntry, const TMethodAssessment& AResults)
{
    const TAssessmentInput& in = AEntry.Input;
    const TResultTexts t = ResultTexts(AResults, CaloriesSuffix(true));
    const auto split = [](const QString& name, int percent, const QString& grams) {
        // One arg call fills all four markers in a single pass, so the inserted percent sign is
        // never taken for a marker. "Proteínas", 20 and "75,5" give "Proteínas: 20 % — 75,5 g".
        return u"%1: %2 %3 — %4"_s.arg(name, QString::number(percent), u"%"_s, WithUnit(grams, u"g"_s));
    };
    const QString gap = u"     "_s;
    const QString number = u"%1"_s;
    // WithUnit adds "kcal" only where the text does not already end in it, so figures with and
    // without the suffix come out alike, and a text that is no figure stays without a unit.
    return {
        .Body = {u"Estatura: "_s + WithUnit(number.arg(in.Height), u"cm"_s) + gap + u"Edad: "_s +
                     WithUnit(number.arg(in.Age), u"años"_s) + gap + u"Sueño: "_s +
                     WithUnit(number.arg(in.SleepHours), u"h"_s) + gap + u"Peso actual: "_s +
                     WithUnit(WeightWords(in), u"kg"_s),
                 u"Sexo: "_s + SexWord(in) + gap + u"Complexión: "_s + BuildWord(in) + gap + u"Actividad: "_s +
                     ActivityWord(in, true)},
        .Figures = {u"Índice de Masa Corporal: "_s + BmiResultText(AResults).trimmed(),
                    u"Peso ideal: "_s + WithUnit(t.IdealWeight, u"kg"_s),
                    u"Requerimientos Calóricos: "_s + WithUnit(t.CaloricRequirement, u"kcal"_s),
                    u"Valor Calórico Basal: "_s + WithUnit(t.BasalValue, u"kcal"_s),
                    u"Actividad Física: "_s + WithUnit(t.ActivityValue, u"kcal"_s),
                    u"Energía diaria (con termogénesis): "_s + WithUnit(t.Thermogenesis, u"kcal"_s)},
        .Split = {split(u"Hidratos de carbono"_s, AEntry.Split.Carbohydrate, t.CarbGrams),
                  split(u"Proteínas"_s, AEntry.Split.Protein, t.ProteinGrams),
                  split(u"Grasas"_s, AEntry.Split.Fat, t.FatGrams), u" "_s},
    };
}
