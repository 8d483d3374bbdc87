// The report in its corrected texts as a clinical document, read back from the PDF by pdftotext:
// the title, who the patient is and who assessed them, only what the chosen method uses, each
// index with its reading, the recommendations, the block to sign and the footer at the foot of
// the page, on A4 and on Letter.
#include "assessment_session.h"
#include "clinical_document.h"
#include "composed_report.h"
#include "patient_report.h"
#include "progress_page.h"
#include "report_settings.h"

#include "PReport.h"
#include "PRReport.h"
#include "PdfClock.h"
#include "PdfFonts.h"
#include "PdfImages.h"

#include "../support/pdf_word_boxes.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

namespace {

// A woman of 70 kg and 160 cm losing weight, with her record and her birth date.
TAssessmentSession Patient(TEnergyMethod method = emMifflinStJeor, const QString& notes = u"Caminar 30 minutos al día.\nCenar antes de las 21 h."_s,
                           TBodyMeasures measures = {})
{
    // One coherent adult from whom the expected figures follow: born 4 May 1970, she is 45 at the
    // report's moment, and 70 kg over 1.60 m squared gives the BMI of 27,34. Changing a value here
    // moves numbers in several tests.
    TAssessmentEntry entry;
    entry.Patient = {u"Ana García López"_s, u"04/05/1970"_s, u"HC-0012"_s};
    entry.Input.Height = 160;
    entry.Input.Age = 45;
    entry.Input.SleepHours = 8;
    entry.Input.Weight = 70;
    entry.Input.Female = true;
    // Build and sleep hours are filled in although an equation such as Mifflin-St Jeor has no use
    // for them. Their absence from such a report then shows that the report left them out, not
    // that the data was missing.
    entry.Input.Build = bdMedia;
    entry.Input.Activity = alLigera;
    entry.Choice.Method = method;
    entry.Choice.Goal = goPerder;
    entry.Choice.Measures = measures;
    entry.Notes = notes;
    TAssessmentSession session;
    session.SetEntry(entry);
    // The results come from the same entry that was just stored, so the figures and the inputs
    // printed beside them agree. The split is left at its default, which the report prints as 55,
    // 15 and 30 %.
    session.SetResults(AssessWithMethod(entry.Input, entry.Split, entry.Choice));
    return session;
}

TReportSettings Clinic(TReportPaper paper)
{
    // Texts is left at its default, the corrected texts. A test of the original ones sets
    // TReportTexts::Design on the returned copy.
    TReportSettings settings;
    settings.Clinic = u"Clínica Nutrir"_s;
    settings.Practitioner = u"Marta Pérez Ruiz"_s;
    settings.Profession = u"Dietista-Nutricionista"_s;
    settings.Registration = u"AND-00123"_s;
    settings.Address = u"C/ Mayor 12, 41001 Sevilla"_s;
    settings.Telephone = u"954 000 000"_s;
    settings.Paper = paper;
    return settings;
}

class ClinicalReport : public ComposedReportTest {
protected:
    static std::filesystem::path Saved(TPatientReport& report, const std::string& name) { return Printed(report, name); }
    // Reads the PDF back as plain text on standard output. With -layout, words printed side by
    // side stay on one line, so a whole phrase can be searched for. The quotes around the path are
    // needed because some file names contain spaces, as in "clinical_kind_own method.pdf". The
    // exit code is checked with EXPECT because an ASSERT cannot be used in a function that returns
    // a value.
    static std::string Text(const fs::path& file)
    {
        const ToolResult text = RunTool("pdftotext -layout '" + file.string() + "' -");
        EXPECT_EQ(text.ExitCode, 0) << text.Output;
        return text.Output;
    }
};

// Matches a whole word exactly, capitals included, and gives the first one in the list or nullptr.
// The pointer leads into the caller's vector, so that vector must outlive it and stay unchanged;
// never pass a temporary.
const WordBox* FindWord(const std::vector<WordBox>& words, const QString& text)
{
    const auto it = std::find_if(words.begin(), words.end(), [&](const WordBox& w) { return w.Text == text; });
    return it == words.end() ? nullptr : &*it;
}

TEST_F(ClinicalReport, AMifflinAdultOnA4AndLetterReadsAsAClinicalDocument)
{
    for (const TReportPaper paper : {TReportPaper::A4, TReportPaper::Letter}) {
        SCOPED_TRACE(PaperKey(paper).toStdString());
        // The visit's date and time in the text come from the moment passed here, so 7/10/2015
        // 15:01 holds on whatever day the test runs.
        const auto report = ComposePatientReport(Patient(), Clinic(paper), kMoment);
        const fs::path file = Saved(*report, "clinical_" + PaperKey(paper).toStdString() + ".pdf");
        const std::string text = Text(file);
        // The figures follow one from another: 10 × 70 + 6.25 × 160 − 5 × 45 − 161 = 1314 kcal at
        // rest; × 1.40 = 1839.6, shown as 1840; less 500 leaves 1340. Of that, 55 % at 4 kcal per
        // gram is 184 g, 15 % is 50 g, or 0,72 g for each of the 70 kg, and 30 % at 9 kcal per
        // gram is 45 g.
        for (const char* expected :
             {"Informe de valoración nutricional", "Paciente: Ana García López",
              "Fecha de nacimiento: 4/5/1970 · Edad: 45 años · Sexo: mujer",
              "Nº de expediente: HC-0012 · Fecha de la visita: 7/10/2015 15:01",
              "Valoración realizada por: Marta Pérez Ruiz (Dietista-Nutricionista)",
              "Peso: 70,0 kg · Estatura: 160 cm", "Método: Mifflin-St Jeor (1990) — Am J Clin Nutr 1990;51:241-7",
              "Energía en reposo: 1314 kcal/día", "Nivel de actividad física (PAL): 1,40",
              "La energía total es 1,40 veces la de reposo: vida sedentaria o de actividad ligera",
              "Energía total: 1840 kcal/día", "Objetivo: perder peso: 1840 − 500 = 1340 kcal/día",
              "Cambio de peso esperado: 0,45 kg menos por semana",
              "Reparto de 1340 kcal/día, la energía del objetivo:", "Hidratos de carbono: 55 % — 184 g",
              "Proteínas: 15 % — 50 g (0,72 g por kg de peso)", "Grasas: 30 % — 45 g",
              "Índice de masa corporal (IMC): 27,34 kg/m² — Sobrepeso",
              "El peso está por encima del intervalo saludable para la estatura (IMC de 18,5 a 24,9).",
              "Recomendaciones", "Caminar 30 minutos al día.", "Cenar antes de las 21 h.", "Firma y sello",
              "Marta Pérez Ruiz", "Dietista-Nutricionista · Nº de colegiado AND-00123", "Página 1 de 1"})
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        // Words that belong to the program's own chain of calculation, plus the "no aplica" that
        // would show an unused field printed anyway.
        for (const char* absent : {"no aplica", "Peso ideal", "Complexión", "Sueño", "Requerimiento"})
            EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;

        const QSize page = PaperSize(paper);
        const std::vector<WordBox> words = WordBoxes(file, 1);
        // Boxes and paper share one unit, with the origin at the top left and y growing downwards,
        // so a larger top means lower on the page.
        ExpectWordsInsideAndApart(words, QRectF(0, 0, page.width(), page.height()));
        // The footer (contact lines and page number) in the page's last tenth, the body above it.
        for (const QString& footer : {u"Sevilla"_s, u"954"_s, u"Página"_s}) {
            const WordBox* word = FindWord(words, footer);
            // Stops the test before the pointer is used. It also covers the later look-up of
            // "Sevilla", which is dereferenced without a check of its own.
            ASSERT_NE(word, nullptr) << footer.toStdString();
            EXPECT_GE(word->Box.top(), 0.9 * page.height()) << footer.toStdString();
        }
        const WordBox* colegiado = FindWord(words, u"AND-00123"_s);
        ASSERT_NE(colegiado, nullptr);
        // The registration number closes the block to sign and the address belongs to the footer,
        // so this keeps the two from running into each other.
        EXPECT_LT(colegiado->Box.bottom(), FindWord(words, u"Sevilla"_s)->Box.top());
        // The name is no smaller than the body's text, and the title larger.
        const WordBox* name = FindWord(words, u"García"_s);
        const WordBox* body = FindWord(words, u"Caminar"_s);
        // The lower-case spelling picks out the title: the line naming the practitioner has
        // "Valoración" with a capital, which an exact match passes over.
        const WordBox* title = FindWord(words, u"valoración"_s);
        ASSERT_TRUE(name && body && title);
        // The 0.01 absorbs rounding in the boxes' coordinates, so that equal type sizes compare as
        // equal.
        EXPECT_GE(name->Box.height(), body->Box.height() - 0.01);
        EXPECT_GT(title->Box.height(), body->Box.height());
        EXPECT_LT(title->Box.bottom(), name->Box.top());
    }
}

// Each kind of method prints what it uses and nothing it does not: the program's own chain and
// its inputs only under it, an equation's PAL, the lean mass of a body-fat equation, a child's
// BMI-for-age with its reading and how the length was measured.
TEST_F(ClinicalReport, EachKindOfMethodPrintsOnlyWhatItUses)
{
    // A child on the report's date, 7 October 2015, assessed as the window assesses them.
    const auto childSession = [](TAssessmentEntry entry) {
        TAssessmentSession session;
        session.SetEntry(entry);
        // The entry must be stored first, since the child's measure is worked out from the
        // session. The date is the day of kMoment, so the age used in the assessment and the age
        // printed agree.
        const std::optional<TChildMeasure> measure = session.Child(QDate(2015, 10, 7));
        EXPECT_TRUE(measure);
        session.SetResults(AssessWithMethod(entry.Input, entry.Split, entry.Choice, measure));
        return session;
    };
    TAssessmentEntry boy;
    // The day comes first: born on 10 January 2007, he is 8 years and 8 months old on 7 October
    // 2015, three days short of the ninth month. Read month first, the date would give 8 years and
    // no months.
    boy.Patient = {u"Luis Gómez"_s, u"10/01/2007"_s, {}};
    boy.Input.Height = 130;
    boy.Input.Age = 8;
    boy.Input.Weight = 31;
    boy.Input.Female = false;
    boy.Choice.Method = emIom2005;
    boy.Choice.Goal = goPerder;  // chosen before: a child's energy is for growing all the same
    boy.Position = TMeasuredPosition::Standing;
    // A girl of 10 with her waist and hip: measures kept, no adult cut-off or reading.
    TAssessmentEntry girl;
    girl.Patient = {u"Lucía Gómez"_s, u"01/06/2005"_s, {}};
    girl.Input.Height = 140;
    girl.Input.Age = 10;
    girl.Input.Weight = 38;
    girl.Input.Female = true;
    girl.Choice.Method = emIom2005;
    // Waist, hip and body fat, in that order. 82 cm and 82/90 = 0,91 are both past the adult
    // woman's limits of 80 cm and 0,85, so a report that applied those limits to a child would
    // show a risk here and fail.
    girl.Choice.Measures = {82, 90, std::nullopt};
    girl.Position = TMeasuredPosition::Standing;
    // A baby of 6 months: energy, and no split in grams.
    TAssessmentEntry baby;
    // Exactly 6 months on the report's date, hence an age of 0 whole years and the infants'
    // method. She or he must stay under 12 months for the sentence about the missing split to
    // apply.
    baby.Patient = {u"Pablo Gómez"_s, u"07/04/2015"_s, {}};
    baby.Input.Height = 67;
    baby.Input.Age = 0;
    baby.Input.Weight = 7.9;
    baby.Input.Female = false;
    baby.Choice.Method = emIom2005Infant;
    baby.Position = TMeasuredPosition::Lying;

    const struct {
        // Names the case in a failure's trace and also forms part of its PDF's file name, so it
        // must be unique and free of slashes and single quotes.
        const char* Kind;
        TAssessmentSession Session;
        // Derived values to keep in step with the sessions: 84.5/98 = 0,86 for waist to hip, and
        // 30 % of 70 kg = 21,0 kg of fat, which leaves 49,0 kg lean. The cases with empty notes
        // replace Patient()'s default recommendations, so that heading can be listed as absent.
        std::vector<const char*> Present;
        // Plain substrings, so a short one reaches far: "0 g" in the baby's case also catches
        // amounts such as "50 g".
        std::vector<const char*> Absent;
    } cases[] = {
        {"own method", Patient(emDesign),
         {"Peso ideal (fórmula del programa):", "Complexión: media", "Sueño: 8 h al día", "Requerimiento calórico:",
          "Valor calórico basal (con el sueño):", "(con la termogénesis de los alimentos)"},
         {"no aplica", "PAL", "reposo"}},
        {"resting energy times PAL", Patient(emHarrisBenedict, {}, {84.5, 98, std::nullopt}),
         {"Nivel de actividad física (PAL): 1,40", "Cintura: 84,5 cm — riesgo aumentado",
          "Más de 80 cm en la mujer", "Cintura/cadera: 0,86 — riesgo aumentado", "desde 0,85 en la mujer"},
         {"Peso ideal", "Complexión", "Sueño", "Recomendaciones", "no aplica"}},
        {"lean mass", Patient(emKatchMcArdle, {}, {std::nullopt, std::nullopt, 30.0}),
         {"Grasa corporal: 30,0 %", "Masa grasa: 21,0 kg · masa magra: 49,0 kg"},
         {"Peso ideal", "no aplica"}},
        {"child", childSession(boy),
         {"Edad: 8 años y 8 meses", "Sexo: hombre", "Estatura: 130 cm (talla, medida de pie)",
          "Coeficiente de actividad física (PA, IOM 2005):", "IMC para la edad (OMS):",
          "de cada 100 niños de su edad", "Referencia: OMS 2007",
          "Energía para crecer: sin ajuste por objetivo de peso"},
         {"Peso ideal", "Índice de masa corporal (IMC)", "no aplica", "Complexión", "Objetivo:"}},
        {"girl with waist and hip", childSession(girl),
         {"Cintura: 82,0 cm — sin punto de corte para la edad", "Cintura/cadera: 0,91 — sin punto de corte para la edad"},
         {"Cintura: 82,0 cm — riesgo", "Cintura/cadera: 0,91 — riesgo", "Más de 80 cm", "desde 0,85", "Objetivo:"}},
        {"baby", childSession(baby),
         {"Energía para crecer: sin ajuste por objetivo de peso",
          "Sin reparto en gramos antes de los 12 meses: la leche materna o de fórmula da la"},
         {"Reparto de", "Hidratos de carbono:", "Grasas:", "0 g", "Objetivo:", "Actividad física"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        const auto report = ComposePatientReport(c.Session, Clinic(TReportPaper::A4), kMoment);
        const std::string text = Text(Saved(*report, std::string("clinical_kind_") + c.Kind + ".pdf"));
        // A phrase is found only if it is printed on one line, since find() does not match across
        // a line break. Keep new phrases short enough not to wrap.
        for (const char* expected : c.Present)
            EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
        for (const char* absent : c.Absent)
            EXPECT_EQ(text.find(absent), std::string::npos) << absent << "\n" << text;
    }

    // The original texts' method section says the same of a child's energy.
    TReportSettings design = Clinic(TReportPaper::A4);
    design.Texts = TReportTexts::Design;
    const auto report = ComposePatientReport(childSession(boy), design, kMoment);
    const std::string text = Text(Saved(*report, "clinical_kind_child_design.pdf"));
    // The boy's entry still carries the goal of losing weight, so this text has to come from his
    // being a child and not from an unset goal.
    EXPECT_NE(text.find(", sin ajuste por objetivo de peso"), std::string::npos) << text;
    EXPECT_EQ(text.find("Objetivo:"), std::string::npos) << text;
}

// A name of 200 characters, a clinic of 300 and recommendations of 5,000 words: the name whole
// over lines, the clinic cut with "…", the recommendations over further pages with nothing
// overlapping, and the block to sign whole on the last page.
TEST_F(ClinicalReport, LongTextsWrapOverPagesAndTheSignatureStaysWhole)
{
    QString name;
    while (name.size() < 200)
        name += u"Apellidolargo "_s;
    // Fifteen repeats of 14 characters make 210, cut to 200; "Fin" then brings the name to 203.
    // Being the last thing in it, "Fin" goes missing if the end of the name is cut.
    name = name.left(200).trimmed() + u"Fin"_s;
    QString recommendations;
    // Numbered words are all different, so a lost or misplaced one can be told from its
    // neighbours. A line break after every 80th makes 62 full paragraphs and a last one of 40
    // words.
    for (int word = 0; word < 5000; ++word)
        recommendations += (word % 80 == 79 ? u"palabra%1\n"_s : u"palabra%1 "_s).arg(word);
    TAssessmentSession session = Patient(emMifflinStJeor, recommendations);
    TAssessmentEntry entry = session.Entry();
    entry.Patient.Name = name;
    session.SetEntry(entry);
    // Stored and assessed again in the same order as in Patient(). The name does not enter the
    // calculation, so the figures stay those of the other Mifflin report.
    session.SetResults(AssessWithMethod(entry.Input, entry.Split, entry.Choice));
    TReportSettings settings = Clinic(TReportPaper::A4);
    // One unbroken run of letters offers no space to wrap at, which forces the cut.
    settings.Clinic = QString(300, u'C');

    const auto report = ComposePatientReport(session, settings, kMoment);
    ASSERT_GE(report->PageCount(), 3);
    const fs::path file = Saved(*report, "clinical_long.pdf");
    const std::string text = Text(file);
    // An empty answer means that nothing was missing. A plain find() would not do here, because
    // the name and the recommendations are broken over lines.
    EXPECT_TRUE(FirstMissingInOrder(text, u"Paciente: "_s + name).isEmpty()) << text.substr(0, 2000);
    EXPECT_TRUE(FirstMissingInOrder(text, recommendations).isEmpty());
    EXPECT_NE(text.find("…"), std::string::npos);

    const QSize page = PaperSize(TReportPaper::A4);
    const int pages = report->PageCount();
    // Pages count from 1, as WordBoxes expects.
    for (int p = 1; p <= pages; ++p) {
        SCOPED_TRACE(p);
        ExpectWordsInsideAndApart(WordBoxes(file, p), QRectF(0, 0, page.width(), page.height()));
    }
    const std::vector<WordBox> last = WordBoxes(file, pages);
    // The heading, the name and the registration number must share the last page. The line naming
    // the practitioner near the patient's data also has "Marta", but that is at the start of the
    // report.
    for (const QString& word : {u"Firma"_s, u"Marta"_s, u"AND-00123"_s})
        EXPECT_NE(FindWord(last, word), nullptr) << word.toStdString();
}

TEST(ClinicalReadings, IndicesReadInPlainSpanish)
{
    // These tests do not use the fixture, so its SetUp() does not check the session for them. The
    // readings depend on it for the decimal comma, as in "18,5".
    ASSERT_TRUE(kLocalePinned);
    EXPECT_EQ(BmiReading(u"Peso normal"_s),
              u"El peso está dentro del intervalo saludable para la estatura (IMC de 18,5 a 24,9)."_s);
    // The false stands for a man, which selects the 102 cm limit and the wording "en el hombre".
    EXPECT_EQ(WaistReading(u"riesgo muy aumentado"_s, false),
              u"Más de 102 cm en el hombre: riesgo cardiovascular y metabólico muy aumentado (OMS)."_s);
    const struct {
        // Percentiles are rounded to a whole number, halves upwards: 87.9 reads as 88 and 50.5 as
        // 51. Where rounding would give 0 or 100, as with 0.4 and 99.6, the sentence says "casi"
        // instead of a number.
        double Percentile;
        bool Female;
        const char16_t* Reading;
    } percentiles[] = {
        {87.9, false, u"Su IMC es mayor que el de unos 88 de cada 100 niños de su edad en la referencia de la OMS."},
        {0.4, true, u"Su IMC es menor que el de casi todas las niñas de su edad en la referencia de la OMS."},
        {99.6, false, u"Su IMC es mayor que el de casi todos los niños de su edad en la referencia de la OMS."},
        {50.5, true, u"Su IMC es mayor que el de unos 51 de cada 100 niñas de su edad en la referencia de la OMS."},
    };
    for (const auto& c : percentiles)
        EXPECT_EQ(PercentileReading(c.Percentile, c.Female), QString::fromUtf16(c.Reading)) << c.Percentile;
    // Compares just the ending, which names the band of activity and its source.
    EXPECT_TRUE(PalReading(1.75).endsWith(u"vida activa o moderadamente activa (FAO/OMS/ONU 2004)."_s));
    EXPECT_TRUE(PalReading(1.695).endsWith(u"vida activa o moderadamente activa (FAO/OMS/ONU 2004)."_s))
        << "1,695 shows as 1,70 and reads as such";
}

} // namespace

namespace {

// The change of weight under the chart of "Evolución": since the visit before the last and since
// the first, in kg and % of the earlier weight, signed; one figure for two visits.
TEST(WeightChange, SinceThePreviousAndTheFirstVisit)
{
    ASSERT_TRUE(kLocalePinned);
    const auto visits = [](std::initializer_list<std::pair<QDate, double>> weights) {
        QList<TVisitSummary> list;
        // Visits are listed oldest first, all at 9:00. Fields other than the moment and the weight
        // keep their defaults, as the text needs nothing else.
        for (const auto& [date, weight] : weights)
            list.append(TVisitSummary{.Moment = QDateTime(date, QTime(9, 0)), .Weight = weight});
        return list;
    };
    // A single visit has nothing to compare with and gives an empty text. Percentages are of the
    // earlier weight: −1.5/80 = −1,9 %, and over three visits −1/69 = −1,4 % and −3/71 = −4,2 %.
    // The sign follows the figure as rounded: 0.04 kg shows as 0,0 with no sign, while its 0.07 %
    // shows as +0,1 %. The minus is the typographic "−", not a hyphen.
    const struct {
        QList<TVisitSummary> Visits;
        const char16_t* Text;
    } cases[] = {
        {visits({{QDate(2026, 1, 5), 80}}), u""},
        {visits({{QDate(2026, 1, 5), 80}, {QDate(2026, 2, 5), 78.5}}),
         u"Cambio de peso desde la primera visita (5/1/2026): −1,5 kg (−1,9 %)"},
        {visits({{QDate(2025, 12, 1), 71}, {QDate(2026, 1, 12), 69}, {QDate(2026, 2, 9), 68}}),
         u"Cambio de peso desde la visita anterior (12/1/2026): −1,0 kg (−1,4 %) · desde la primera (1/12/2025): "
         u"−3,0 kg (−4,2 %)"},
        {visits({{QDate(2026, 1, 5), 30}, {QDate(2026, 7, 6), 31.5}}),
         u"Cambio de peso desde la primera visita (5/1/2026): +1,5 kg (+5,0 %)"},
        {visits({{QDate(2026, 1, 5), 60}, {QDate(2026, 2, 5), 60.04}}),
         u"Cambio de peso desde la primera visita (5/1/2026): 0,0 kg (+0,1 %)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WeightChangeText(c.Visits), QString::fromUtf16(c.Text));
}

} // namespace
