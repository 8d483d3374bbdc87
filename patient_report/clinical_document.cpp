/*
 * Composes the printed nutritional report as a flat list of paragraphs. ClinicalReportBody takes
 * the entry and results from the session, has one helper write the lines of each part, and records
 * the positions of the headings and of the signature block, so a paragraph's place in the list
 * matters to whoever lays it out. The helpers leave out what was not measured or does not apply,
 * and a section left without lines loses its heading too. The reading functions turn a class or a
 * figure into a plain sentence, and those keyed by a class return an empty text for one they do
 * not know.
 */
#include "clinical_document.h"

#include "assessment_session.h"
#include "assessment_texts.h"
#include "method_texts.h"
#include "report_settings.h"
#include "report_texts.h"

#include "PRDates.h"
#include "anthropometry.h"
#include "number_text.h"

#include <QLocale>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString kGap = u" · "_s;

QString Utf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A whole number of kilocalories as the report prints it, signed when asked ("−500").
qint64 ShownKcal(double value)
{
    // Rounding comes before the cast, which alone would cut 1999.6 down to 1999.
    return static_cast<qint64>(RoundedForDisplay(value, 0));
}

QString ActivityWord(TActivityLevel level)
{
    switch (level) {
    case alLigera:
        return u"ligera"_s;
    case alModerada:
        return u"moderada"_s;
    case alActiva:
        return u"activa"_s;
    case alMuyActiva:
        return u"muy activa"_s;
    }
    // Reached only by a value outside the enumerators; the caller then prints its label with no
    // word after it.
    return {};
}

QString BuildWord(TBuild build)
{
    switch (build) {
    case bdDelgada:
        return u"delgada"_s;
    case bdMedia:
        return u"media"_s;
    case bdRobusta:
        return u"robusta"_s;
    }
    return {};
}

QString PositionText(TMeasuredPosition position)
{
    switch (position) {
    case TMeasuredPosition::Lying:
        return u"longitud, medida acostado"_s;
    case TMeasuredPosition::Standing:
        return u"talla, medida de pie"_s;
    case TMeasuredPosition::Unknown:
        // An unknown position gives an empty text, which MeasureLines takes as the sign to print
        // the height without brackets.
        break;
    }
    return {};
}

// Who the patient is, when the visit was and who assessed it.
QStringList IdentityLines(const TAssessmentSession& ASession, const TMethodAssessment& AResults,
                          const TReportSettings& ASettings, const QDateTime& AMoment)
{
    const TAssessmentEntry& entry = ASession.Entry();
    QStringList lines{u"Paciente: "_s + entry.Patient.Name.simplified()};

    QStringList person;
    // A birth date the session can read is printed in the report's own form; otherwise whatever
    // was typed is printed, with its white space tidied, and a blank field is left out.
    if (const std::optional<QDate> birth = ASession.BirthDate())
        person << u"Fecha de nacimiento: "_s + SpanishDate(*birth);
    else if (!entry.Patient.BirthDate.trimmed().isEmpty())
        person << u"Fecha de nacimiento: "_s + entry.Patient.BirthDate.simplified();
    // A child's age is worked out from days and shown in years and months; otherwise the age
    // entered in years is used.
    if (AResults.Child)
        person << u"Edad: "_s + QString::fromStdString(AgeYearsMonthsText(AResults.Child->BmiForAge.Age.Days));
    else
        person << u"Edad: %1 años"_s.arg(entry.Input.Age);
    person << u"Sexo: "_s + (entry.Input.Female ? u"mujer"_s : u"hombre"_s);
    lines << person.join(kGap);

    QStringList visit;
    if (!entry.Patient.RecordNumber.trimmed().isEmpty())
        visit << u"Nº de expediente: "_s + entry.Patient.RecordNumber.simplified();
    visit << u"Fecha de la visita: "_s + SpanishDateTime(AMoment);
    lines << visit.join(kGap);

    // The profession hangs on the name: without a practitioner the whole line is dropped, even
    // when a profession is set.
    if (!ASettings.Practitioner.trimmed().isEmpty()) {
        QString who = u"Valoración realizada por: "_s + ASettings.Practitioner.simplified();
        if (!ASettings.Profession.trimmed().isEmpty())
            who += u" ("_s + ASettings.Profession.simplified() + u')';
        lines << who;
    }
    return lines;
}

// The measures taken, with their units: only the inputs the chosen method uses.
QStringList MeasureLines(const TAssessmentEntry& AEntry, const TMethodAssessment& AResults)
{
    const TAssessmentInput& in = AEntry.Input;
    const TBodyMeasures& measures = AEntry.Choice.Measures;
    QStringList taken{u"Peso: "_s + DecimalText(in.Weight, 1) + u" kg"_s};
    QString height = u"Estatura: %1 cm"_s.arg(in.Height);
    // How the height was taken is told only for a child.
    if (AResults.Child) {
        if (const QString position = PositionText(AEntry.Position); !position.isEmpty())
            height += u" ("_s + position + u')';
    }
    taken << height;
    // The three optional measures are tested for presence, not for size, so each one the entry
    // holds is printed.
    if (measures.Waist)
        taken << u"Cintura: "_s + DecimalText(*measures.Waist, 1) + u" cm"_s;
    if (measures.Hip)
        taken << u"Cadera: "_s + DecimalText(*measures.Hip, 1) + u" cm"_s;
    if (measures.BodyFat)
        taken << u"Grasa corporal: "_s + DecimalText(*measures.BodyFat, 1) + u" %"_s;
    QStringList lines{taken.join(kGap)};

    QStringList choices;
    const bool ownMethod = AResults.Method == emDesign;
    // The activity counts where it gives the PAL or IOM's coefficient; an infant's energy uses none.
    const bool usesActivity = AResults.Method != emIom2005Infant && (AResults.PhysicalActivity || !AEntry.Choice.Pal);
    // A PAL in the entry replaces the activity level, so the word is left out then unless the
    // results carry an activity coefficient. The program's own method prints it in either case,
    // and build and sleep belong to that method alone.
    if (ownMethod || usesActivity)
        choices << u"Actividad física: "_s + ActivityWord(in.Activity);
    if (ownMethod)
        choices << u"Complexión: "_s + BuildWord(in.Build) << u"Sueño: %1 h al día"_s.arg(in.SleepHours);
    if (!choices.isEmpty())
        lines << choices.join(kGap);
    return lines;
}

// The energy of the chosen method, the goal and the energy the grams follow.
QStringList EnergyLines(const TAssessmentEntry& AEntry, const TMethodAssessment& a)
{
    const TEnergyMethodInfo& info = MethodInfo(a.Method);
    QStringList lines{u"Método: "_s + Utf8(info.Name) + u" — "_s + Utf8(info.Reference)};
    // Without a daily energy the figures below have no meaning, so the section ends after naming
    // the method and saying why. SplitLines makes the same test and adds nothing.
    if (!a.EnergyApplies) {
        lines << u"Con estos datos el método no da la energía diaria ni los gramos de macronutrientes."_s;
        return lines;
    }
    // Each kind of method shows its own steps towards the total: the program's chain, resting
    // energy times PAL, or an activity coefficient. A method with none of these goes straight to
    // the total.
    if (a.Method == emDesign) {
        const TAssessmentResult& chain = a.Design.Energy;
        lines << u"Peso ideal (fórmula del programa): "_s + DecimalText(chain.IdealWeight, 1) + u" kg"_s
              << u"Requerimiento calórico: "_s + KcalText(chain.CaloricRequirement)
              << u"Valor calórico basal (con el sueño): "_s + KcalText(chain.BasalValue)
              << u"Con la actividad física: "_s + KcalText(chain.ActivityValue);
    } else if (a.HasRestingEnergy) {
        lines << u"Energía en reposo: "_s + KcalText(a.RestingEnergy)
              << u"Nivel de actividad física (PAL): "_s + DecimalText(a.Pal, 2) << PalReading(a.Pal);
    } else if (a.PhysicalActivity) {
        lines << u"Coeficiente de actividad física (PA, IOM 2005): "_s + DecimalText(*a.PhysicalActivity, 2);
    }
    // The total is rounded here, before the goal's difference is taken, because that difference
    // must be between the printed figures.
    const qint64 total = ShownKcal(a.TotalEnergy);
    lines << u"Energía total: "_s + KcalText(a.TotalEnergy) +
                 (a.Method == emDesign ? u" (con la termogénesis de los alimentos)"_s : QString());

    const TGoal goal = AEntry.Choice.Goal;
    const qint64 energy = ShownKcal(a.Goal.Energy);
    // This test comes before the goal itself: when no goal applies, the goal chosen in the entry
    // is ignored.
    if (!a.GoalApplies) {
        lines << u"Energía para crecer: sin ajuste por objetivo de peso"_s;
    } else if (goal == goMantener) {
        lines << u"Objetivo: mantener el peso, con la energía total"_s;
    } else {
        // The adjustment printed is the one that takes the total shown to the energy shown, so the
        // figures add up on paper whatever their decimals.
        const qint64 change = energy - total;
        // With a total of 2000.4 and a goal energy of 1500.6, the rounded figures are 2000 and
        // 1501 and the change is -499. The unrounded difference of -499.8 would print as 500 and
        // not add up. The sign is printed apart, hence the absolute value.
        QString line = u"Objetivo: %1: %2 %3 %4 = %5"_s.arg(GoalText(goal), QString::number(total),
                                                             change < 0 ? u"−"_s : u"+"_s,
                                                             QString::number(std::llabs(change)), KcalText(a.Goal.Energy));
        if (a.Goal.Floored)
            line += u", sin bajar de "_s + GoalFloorText(a);
        lines << line;
        // A change that rounds to 0.00 kg gets no line. The sign is put into words, less or more,
        // so the figure is printed without it.
        const double weekly = a.Goal.WeeklyChange;
        if (RoundedForDisplay(weekly, 2) != 0)
            lines << u"Cambio de peso esperado: "_s + DecimalText(std::fabs(weekly), 2) +
                         (weekly < 0 ? u" kg menos por semana"_s : u" kg más por semana"_s);
    }
    return lines;
}

QStringList SplitLines(const TAssessmentEntry& AEntry, const TMethodAssessment& a)
{
    if (!a.EnergyApplies)
        return {};
    // Energy can apply without a split in grams; one explanatory line then takes the place of the
    // shares.
    if (!a.SplitApplies)
        return {u"Sin reparto en gramos antes de los 12 meses: la leche materna o de fórmula da la energía y los "
                u"nutrientes del lactante."_s};
    const TMacroSplit& split = AEntry.Split;
    const auto grams = [](double value) { return DecimalText(value, 0) + u" g"_s; };
    QString protein = u"Proteínas: %1 % — "_s.arg(split.Protein) + grams(a.Grams.Protein);
    // The division needs a weight above zero; without one only the grams are printed. For example,
    // 90 g at 60 kg gives 1.50 g per kg.
    if (AEntry.Input.Weight > 0)
        protein += u" ("_s + DecimalText(a.Grams.Protein / AEntry.Input.Weight, 2) + u" g por kg de peso)"_s;
    // The goal's energy is the base in both cases; only its description changes when no goal
    // applies.
    return {u"Reparto de "_s + KcalText(a.Goal.Energy) +
                (a.GoalApplies ? u", la energía del objetivo:"_s : u", la energía total:"_s),
            u"Hidratos de carbono: %1 % — "_s.arg(split.Carbohydrate) + grams(a.Grams.Carbohydrate), protein,
            u"Grasas: %1 % — "_s.arg(split.Fat) + grams(a.Grams.Fat)};
}

// Each index with its reading in plain Spanish.
QStringList IndexLines(const TAssessmentEntry& AEntry, const TMethodAssessment& a)
{
    const bool female = AEntry.Input.Female;
    QStringList lines;
    if (a.Child) {
        const TBmiForAge& b = a.Child->BmiForAge;
        lines << ChildBmiCaption() + u' ' + ChildBmiText(*a.Child);
        // The percentile is explained only when ChildBmiText has shown one, that is, with a z that
        // is present and plausible.
        if (b.Z && !b.Implausible)
            lines << PercentileReading(b.Percentile, female) +
                         u" La puntuación z es la distancia a la mediana en desviaciones típicas."_s;
        lines << u"Referencia: "_s + ChildReferenceText(*a.Child);
        lines << u"Peso saludable para la talla y la edad: "_s + ChildHealthyWeightText(*a.Child);
    } else {
        // The class text is also the key by which BmiReading finds its sentence.
        const QString bmiClass = QString::fromStdString(a.Design.BmiClass);
        lines << u"Índice de masa corporal (IMC): "_s + DecimalText(a.Design.Bmi, 2) + u" kg/m² — "_s + bmiClass;
        if (const QString reading = BmiReading(bmiClass); !reading.isEmpty())
            lines << reading;
        lines << u"Peso saludable para la estatura: "_s + AdultHealthyRangeText(a);
    }
    const TMeasureClasses& m = a.Measures;
    // A measure kept without a cut-off for the age gets no reading made for adults.
    const auto classed = [](const TClassified& measure) { return measure.Class != NoCutOffForAgeText; };
    if (m.Waist) {
        lines << u"Cintura: "_s + DecimalText(m.Waist->Value, 1) + u" cm — "_s + QString::fromStdString(m.Waist->Class);
        // A class that WaistReading does not know, such as the one for a missing cut-off, gives an
        // empty reading and so no second line.
        if (const QString reading = WaistReading(QString::fromStdString(m.Waist->Class), female); !reading.isEmpty())
            lines << reading;
    }
    if (m.WaistToHeight) {
        lines << u"Cintura/estatura: "_s + DecimalText(m.WaistToHeight->Value, 2) + u" — "_s +
                     QString::fromStdString(m.WaistToHeight->Class);
        if (classed(*m.WaistToHeight))
            lines << u"Lo saludable es una cintura de menos de la mitad de la estatura (índice menor de "_s +
                         DecimalText(0.5, 1) + u")."_s;
    }
    if (m.WaistToHip) {
        lines << u"Cintura/cadera: "_s + DecimalText(m.WaistToHip->Value, 2) + u" — "_s +
                     QString::fromStdString(m.WaistToHip->Class);
        // The limit quoted follows the sex, 0.85 for a woman and 0.90 for a man, and is left out
        // when the class says there is no cut-off for the age.
        if (classed(*m.WaistToHip))
            lines << u"La OMS ve riesgo metabólico desde "_s + DecimalText(female ? 0.85 : 0.90, 2) +
                         (female ? u" en la mujer."_s : u" en el hombre."_s);
    }
    // Having both masses is not enough: they are printed only when the body fat was entered as a
    // measure.
    if (m.FatMass && m.LeanMass && AEntry.Choice.Measures.BodyFat)
        lines << u"Masa grasa: "_s + DecimalText(*m.FatMass, 1) + u" kg"_s + kGap + u"masa magra: "_s +
                     DecimalText(*m.LeanMass, 1) + u" kg"_s;
    return lines;
}

QStringList SignatureLines(const TReportSettings& ASettings)
{
    // The lines holding a single blank leave room to sign above the rule.
    QStringList lines{u"Firma y sello"_s, u" "_s, u" "_s, u" "_s, u"________________________________________"_s};
    if (!ASettings.Practitioner.trimmed().isEmpty())
        lines << ASettings.Practitioner.simplified();
    QStringList role;
    if (!ASettings.Profession.trimmed().isEmpty())
        role << ASettings.Profession.simplified();
    // Unlike in the identity lines, profession and registration number are printed here even
    // without a practitioner's name.
    if (!ASettings.Registration.trimmed().isEmpty())
        role << u"Nº de colegiado "_s + ASettings.Registration.simplified();
    if (!role.isEmpty())
        lines << role.join(kGap);
    return lines;
}

} // namespace

QString ClinicalReportTitle()
{
    return u"Informe de valoración nutricional"_s;
}

QString BmiReading(const QString& AClass)
{
    const QString range = u"(IMC de "_s + DecimalText(18.5, 1) + u" a "_s + DecimalText(24.9, 1) + u')';
    // The classes are compared as exact text, capitals included. If their wording changes where
    // they are made, the reading silently disappears from the report.
    if (AClass == u"Bajo peso")
        return u"El peso está por debajo del intervalo saludable para la estatura "_s + range + u'.';
    if (AClass == u"Peso normal")
        return u"El peso está dentro del intervalo saludable para la estatura "_s + range + u'.';
    if (AClass == u"Sobrepeso")
        return u"El peso está por encima del intervalo saludable para la estatura "_s + range + u'.';
    if (AClass == u"Obesidad")
        return u"Un IMC de 30 o más es obesidad, que aumenta el riesgo de enfermedad cardiovascular y diabetes."_s;
    return {};
}

QString WaistReading(const QString& AClass, bool AFemale)
{
    // Two limits per sex: the normal and increased classes quote the lower one, the greatly
    // increased class the higher.
    const QString risk = AFemale ? u"80"_s : u"94"_s;
    const QString high = AFemale ? u"88"_s : u"102"_s;
    const QString who = AFemale ? u"la mujer"_s : u"el hombre"_s;
    if (AClass == u"normal")
        return u"No pasa de %1 cm, donde la OMS sitúa el riesgo para %2."_s.arg(risk, who);
    if (AClass == u"riesgo aumentado")
        return u"Más de %1 cm en %2: la grasa abdominal aumenta el riesgo cardiovascular y metabólico (OMS)."_s.arg(risk, who);
    if (AClass == u"riesgo muy aumentado")
        return u"Más de %1 cm en %2: riesgo cardiovascular y metabólico muy aumentado (OMS)."_s.arg(high, who);
    return {};
}

QString PercentileReading(double APercentile, bool AFemale)
{
    const QString tail = u" de su edad en la referencia de la OMS."_s;
    // The rounded percentile chooses the sentence, so that nobody reads "0 de cada 100" or "100 de
    // cada 100": 0.4 becomes 0 and takes the first wording, 99.6 becomes 100 and takes the second,
    // and 87.9 is told as 88 of every 100.
    const qint64 shown = static_cast<qint64>(RoundedForDisplay(APercentile, 0));
    const QString all = AFemale ? u"casi todas las niñas"_s : u"casi todos los niños"_s;
    if (shown < 1)
        return u"Su IMC es menor que el de "_s + all + tail;
    if (shown > 99)
        return u"Su IMC es mayor que el de "_s + all + tail;
    return u"Su IMC es mayor que el de unos %1 de cada 100 %2"_s.arg(shown).arg(AFemale ? u"niñas"_s : u"niños"_s) + tail;
}

QString PalReading(double APal)
{
    const QString times = u"La energía total es "_s + DecimalText(APal, 2) + u" veces la de reposo: "_s;
    // The bands are tested on the two decimals printed. A PAL of 1.698 prints as 1.70 and must
    // read as an active life, though the raw value lies below that limit.
    const double pal = RoundedForDisplay(APal, 2);
    if (pal < 1.40)
        return times + u"menos actividad que una vida sedentaria."_s;
    if (pal < 1.70)
        return times + u"vida sedentaria o de actividad ligera (FAO/OMS/ONU 2004)."_s;
    if (pal < 2.00)
        return times + u"vida activa o moderadamente activa (FAO/OMS/ONU 2004)."_s;
    return times + u"vida de actividad intensa (FAO/OMS/ONU 2004)."_s;
}

TClinicalReportBody ClinicalReportBody(const TAssessmentSession& ASession, const TReportSettings& ASettings,
                                       const QDateTime& AMoment)
{
    const TAssessmentEntry& entry = ASession.Entry();
    // A session without results gives a default assessment, so the helpers can run without testing
    // for it.
    const TMethodAssessment results = ASession.Results().value_or(TMethodAssessment{});
    TClinicalReportBody body;
    // Appends one section. The heading's index is the list's size just before it is added, so the
    // two lines must keep this order; the closing blank paragraph separates it from what follows.
    const auto section = [&body](const QString& heading, const QStringList& lines) {
        if (lines.isEmpty())
            return;
        body.Headings << body.Paragraphs.size();
        body.Paragraphs << heading << lines << u" "_s;
    };
    // The identity lines open the body without a heading, so no position is recorded for them.
    body.Paragraphs << IdentityLines(ASession, results, ASettings, AMoment) << u" "_s;
    section(u"Medidas"_s, MeasureLines(entry, results));
    // Energy and split share one heading; either list may be empty without leaving a gap.
    section(u"Energía y macronutrientes"_s, EnergyLines(entry, results) + SplitLines(entry, results));
    section(u"Índices"_s, IndexLines(entry, results));
    // Trimming only decides whether there is anything to print. The notes themselves are split
    // untouched, one paragraph per line, so blank lines between recommendations are kept.
    if (!entry.Notes.trimmed().isEmpty())
        section(u"Recomendaciones"_s, entry.Notes.split(u'\n'));
    // The signature block runs from this index to the end, so it must be taken after the last
    // section and nothing may be appended after the block. Its first line is also a heading, which
    // is why the same index is stored twice.
    body.SignatureFrom = body.Paragraphs.size();
    body.Headings << body.Paragraphs.size();
    body.Paragraphs << SignatureLines(ASettings);
    return body;
}
