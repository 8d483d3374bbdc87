// A child in the assessment window: with a birth date "&Calcular" reads the BMI against the age
// (WHO's BMI-for-age: z-score, percentile, class), gives the healthy weights at the child's height
// and a child's energy equation, and never an adult figure. Values worked by hand from WHO's L, M,
// S in ../shared/growth (2007 reference interpolated between months, 2006 standards by day), on
// 10/03/2026.
#include "register_window_fixture.h"

#include "help_texts.h"
#include "method_panel.h"
#include "patient_panel.h"
#include "report_settings_dialog.h"
#include "current_report_settings.h"
#include "report_settings_scope.h"

#include <QComboBox>
#include <QFile>
#include <QTableWidget>
#include <QTextBrowser>

namespace {

class ChildAssessment : public RegisterWindow {
protected:
    void SetUp() override
    {
        // Each test starts from the method fresh settings remember: the program's own.
        TMethodPanel::RememberMethod(emDesign);
        RegisterWindow::SetUp();
    }
    // A child as typed: sex, birth date, height, weight; light activity, the program's fields.
    void EnterChild(const char* sex, const QString& birth, const QString& height, const QString& weight)
    {
        Enter({u"Mateo Gil"_s, height, u"0"_s, u"9"_s, weight, u"55"_s, u"15"_s, u"30"_s, sex, "RadioButton3",
               "RadioButton6", u""_s});
        BirthField()->setText(birth);
    }
    QLineEdit* BirthField() { return Form->PatientPanel().BirthDateEdit(); }
    QString Text(const char* label) { return In<QLabel>(label)->text(); }
    QComboBox* Combo(const char* name) { return In<QComboBox>(name); }
    // The user picks a method from the list.
    void ChooseMethod(TEnergyMethod method)
    {
        Combo("MethodCombo")->setCurrentIndex(method);
        emit Combo("MethodCombo")->activated(method);
    }
    QStringList AdultFigures()
    {
        return {Text("Label13"), Text("Label14"), Text("Label15"), Text("Label16"), Text("Label17")};
    }
    const QStringList kNoAdultFigures = QStringList(5, u"no aplica"_s);
};

// The boy: 8 years, 128 cm, 30 kg. Born 10/11/2017: 3,042 days, 99.94 months; L -1.52433,
// M 15.83296, S 0.096906; BMI 18.31, z 1.35, percentile 91.1: overweight (z > +1).
TEST_F(ChildAssessment, AnEightYearOldBoyGetsBmiForAgeHealthyWeightsAndAChildsEnergy)
{
    EnterChild("RadioButton2", u"10/11/2017"_s, u"128"_s, u"30"_s);
    EXPECT_EQ(In("Edit3")->text(), u"8"_s);
    Click("Button1");
    ASSERT_TRUE(Form->ResultsCurrent()) << (Messages.empty() ? "" : Messages.front().toStdString());
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Text("Label30"), u"IMC para la edad (OMS):"_s);
    EXPECT_EQ(Text("Label31"), Local(u"18.31 (z 1.35; percentil 91.1) sobrepeso"_s));
    EXPECT_EQ(AdultFigures(), kNoAdultFigures);
    EXPECT_EQ(Text("ChildReferenceLabel"), u"OMS 2007, 8 años y 3 meses"_s);
    // At 128 cm: z -2 gives BMI 13.3602, the median 15.8330, +1 17.5834.
    EXPECT_EQ(Text("HealthyRangeLabel"), Local(u"21.9 a 28.8 kg (z -2 a +1), mediana 25.9 kg"_s));
    // Fresh settings remember the program's own method, which is for adults: IOM 2005 takes its
    // place. 88.5 - 61.9 x 8 + 1.00 (26.7 x 30 + 903 x 1.28) + 20 = 1570.14 kcal.
    EXPECT_EQ(Combo("MethodCombo")->currentIndex(), emIom2005);
    EXPECT_EQ(Text("TotalEnergyLabel"), u"1570 kcal/día"_s);
    EXPECT_FALSE(In("PalEdit")->isEnabled());
    EXPECT_EQ(In("PalEdit")->placeholderText(), u"no aplica"_s);
    EXPECT_FALSE(Combo("PositionCombo")->isEnabled());
    // Grams of the child's energy: 55 % of 1570.14 kcal at 4 kcal/g.
    EXPECT_EQ(Text("Label24"), Local(u"215.89"_s));
    EXPECT_EQ(TMethodPanel::RememberedMethod(), emDesign) << "the stand-in is not remembered";

    // "Muy activa" selects IOM's fourth PA, 1.42: 88.5 - 495.2 + 1.42 x 1956.84 + 20 = 2392.01.
    In<QRadioButton>("RadioButton9")->setChecked(true);
    Click("Button1");
    EXPECT_EQ(Text("TotalEnergyLabel"), u"2392 kcal/día"_s);
    EXPECT_EQ(Text("PalLabel"), Local(u"1.42 (coeficiente PA de IOM por la actividad)"_s));

    // Schofield's children's band 3-10: 22.706 x 30 + 504.3 = 1185.48 kcal at rest, x PAL 2.00.
    ChooseMethod(emSchofieldChild);
    Click("Button1");
    EXPECT_EQ(Text("RestingEnergyLabel"), u"1185 kcal/día"_s);
    EXPECT_EQ(Text("TotalEnergyLabel"), u"2371 kcal/día"_s);
    EXPECT_EQ(AdultFigures(), kNoAdultFigures);

    // An adult equation or the program's own, picked for him, is refused with its ages.
    const std::pair<TEnergyMethod, QString> refused[] = {
        {emMifflinStJeor,
         u"Mifflin-St Jeor (1990): la ecuación vale desde los 18 años, y la edad es 8 años. Para esta edad elija IOM "
         u"2005 (EER, 3 a 18 años)."_s},
        {emDesign, u"Factorial sobre peso ideal (programa): el peso ideal y la cadena calórica del programa son para "
                   u"adultos, desde los 19 años; para esta edad elija IOM 2005 (EER, 3 a 18 años)."_s},
    };
    for (const auto& [method, message] : refused) {
        ChooseMethod(method);
        Messages.clear();
        Click("Button1");
        EXPECT_EQ(Messages, std::vector<QString>{message});
        EXPECT_FALSE(Form->ResultsCurrent());
    }
}

// A change of the report's spelling in "Configuración…" while a child's result is on screen
// rewrites the window's captions, and the BMI's stays the child's.
TEST_F(ChildAssessment, ChangingTheSpellingKeepsTheChildsCaption)
{
    ReportSettingsScope restore{CurrentReportSettings()};
    EnterChild("RadioButton2", u"10/11/2017"_s, u"128"_s, u"30"_s);
    Click("Button1");
    ASSERT_TRUE(Form->ResultsCurrent());
    for (const TReportTexts texts : {TReportTexts::Design, TReportTexts::Corrected}) {
        Click("SettingsButton");
        TReportSettingsDialog* dialog = nullptr;
        for (auto* open : Form->findChildren<TReportSettingsDialog*>())
            if (open->isVisible())
                dialog = open;
        ASSERT_NE(dialog, nullptr);
        auto* combo = Find<QComboBox>(dialog, "TextsCombo");
        combo->setCurrentIndex(combo->findData(static_cast<int>(texts)));
        dialog->accept();
        EXPECT_EQ(Text("Label30"), u"IMC para la edad (OMS):"_s);
        EXPECT_EQ(Text("Label31"), Local(u"18.31 (z 1.35; percentil 91.1) sobrepeso"_s));
    }
}

// Without a birth date an age under 19 cannot be read against the reference: the birth date is
// asked for and framed, nothing is calculated; once typed, the BMI-for-age follows.
TEST_F(ChildAssessment, WithoutABirthDateAMinorIsAskedForIt)
{
    EnterChild("RadioButton2", u""_s, u"128"_s, u"30"_s);
    In("Edit3")->setText(u"8"_s);
    Click("Button1");
    EXPECT_EQ(Messages, std::vector<QString>{u"Para menores de 19 años indique la fecha de nacimiento"_s});
    EXPECT_FALSE(In<QWidget>("Shape1")->isHidden());
    EXPECT_EQ(In<QWidget>("Shape1")->geometry(), BirthField()->geometry().adjusted(-2, -3, 3, 6));
    EXPECT_FALSE(Form->ResultsCurrent());
    EXPECT_EQ(Text("Label31"), QString());
    EXPECT_EQ(Text("Label13"), QString());

    Messages.clear();
    BirthField()->setText(u"10/11/2017"_s);
    Click("Button1");
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Text("Label31"), Local(u"18.31 (z 1.35; percentil 91.1) sobrepeso"_s));
}

// An infant: age 0, a length from 38 cm, a weight from 0.5 kg. A girl of 90 days, 58 cm lying,
// 5.5 kg: 2006 standards day 90, L 0.0684, M 16.339, S 0.09258; BMI 16.35, z 0.01, percentile
// 50.3. Measured standing she counts 58.7 cm: BMI 15.96, z -0.25, percentile 40.1.
TEST_F(ChildAssessment, AnInfantIsAcceptedAndMeasuredLyingOrStanding)
{
    EnterChild("RadioButton1", u"10/12/2025"_s, u"58"_s, u"5.5"_s);
    EXPECT_EQ(In("Edit3")->text(), u"0"_s);
    Click("Button1");
    ASSERT_TRUE(Messages.empty()) << Messages.front().toStdString();
    EXPECT_TRUE(Combo("PositionCombo")->isEnabled());
    EXPECT_EQ(Combo("PositionCombo")->currentText(), u"Medido acostado"_s);
    // Tab reaches the length's position after the measures, right before "&Calcular".
    Form->show();
    QApplication::setActiveWindow(Form.get());
    In("BodyFatEdit")->setFocus(Qt::TabFocusReason);
    for (const char* next : {"PositionCombo", "Button1"}) {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, u"\t"_s);
        QApplication::sendEvent(QApplication::focusWidget(), &tab);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QString::fromLatin1(next));
    }
    EXPECT_EQ(Text("Label31"), Local(u"16.35 (z 0.01; percentil 50.3) normal"_s));
    EXPECT_EQ(Text("ChildReferenceLabel"), u"OMS 2006, 2 meses"_s);
    // Under 3 years IOM 2005's EER for 0 to 35 months, 2 completed months: 89 x 5.5 - 100 + 175
    // = 564.5 kcal, with no resting energy and no PAL.
    EXPECT_EQ(Combo("MethodCombo")->currentIndex(), emIom2005Infant);
    EXPECT_EQ(Text("TotalEnergyLabel"), u"565 kcal/día"_s);
    EXPECT_TRUE(Text("RestingEnergyLabel").isEmpty());
    EXPECT_FALSE(In("PalEdit")->isEnabled());
    EXPECT_EQ(AdultFigures(), kNoAdultFigures);

    // Schofield's children's equations start at 3 years: picked for her, the window says so and
    // names the method for her age.
    ChooseMethod(emSchofieldChild);
    Messages.clear();
    Click("Button1");
    EXPECT_EQ(Messages, std::vector<QString>{u"Schofield (1985): la ecuación vale desde los 3 años y antes de los 18, "
                                             u"y la edad es 2 meses. Para esta edad elija IOM 2005 (EER, 0 a 35 "
                                             u"meses)."_s});
    EXPECT_FALSE(Form->ResultsCurrent());
    ChooseMethod(emIom2005Infant);
    Click("Button1");
    ASSERT_TRUE(Form->ResultsCurrent());

    Combo("PositionCombo")->setCurrentIndex(1);
    emit Combo("PositionCombo")->activated(1);
    EXPECT_FALSE(Form->ResultsCurrent());
    Click("Button1");
    EXPECT_EQ(Text("Label31"), Local(u"15.96 (z -0.25; percentil 40.1) normal"_s));

    // The child's own ranges: from 38 cm and 0.5 kg, both ends taken.
    const struct {
        const char* Field;
        const char* Text;
        QString Message;
    } cases[] = {
        {"Edit2", "38", {}},
        {"Edit2", "37", u"Estatura: escriba un número entero de 38 a 230 cm."_s},
        {"Edit8", "0.5", {}},
        {"Edit8", "0.4", Local(u"Peso actual: escriba un número de 0.5 a 250 kg, por ejemplo 62.5."_s)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        EnterChild("RadioButton1", u"10/12/2025"_s, u"58"_s, u"5.5"_s);
        In(c.Field)->setText(Local(QString::fromLatin1(c.Text)));
        Messages.clear();
        Click("Button1");
        EXPECT_EQ(Messages.empty() ? QString() : Messages.front(), c.Message);
        EXPECT_EQ(Form->ResultsCurrent(), c.Message.isEmpty());
    }
}

// 18 years: BMI-for-age still applies (under 229 months), but the energy bands are the
// equations' own, so the adult equations serve him. Born 10/09/2007: 6,756 days, 221.96 months;
// 175 cm, 70 kg: BMI 22.86, z 0.31, percentile 62.0, normal. From 229 months the adult classes.
TEST_F(ChildAssessment, AnEighteenYearOldGetsAdultEnergyBandsAndBmiForAge)
{
    EnterChild("RadioButton2", u"10/09/2007"_s, u"175"_s, u"70"_s);
    Click("Button1");
    ASSERT_TRUE(Messages.empty()) << Messages.front().toStdString();
    EXPECT_EQ(Text("Label31"), Local(u"22.86 (z 0.31; percentil 62.0) normal"_s));
    EXPECT_EQ(Text("ChildReferenceLabel"), u"OMS 2007, 18 años y 5 meses"_s);
    // The program's own method gives way to IOM 2005, which covers 18 years:
    // 88.5 - 61.9 x 18 + 1.00 (26.7 x 70 + 903 x 1.75) + 25 = 2448.55.
    EXPECT_EQ(Combo("MethodCombo")->currentIndex(), emIom2005);
    EXPECT_EQ(Text("TotalEnergyLabel"), u"2449 kcal/día"_s);
    // Mifflin-St Jeor's adult band: 10 x 70 + 6.25 x 175 - 5 x 18 + 5 = 1708.75 kcal, x 1.40.
    ChooseMethod(emMifflinStJeor);
    Click("Button1");
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Text("RestingEnergyLabel"), u"1709 kcal/día"_s);
    EXPECT_EQ(Text("TotalEnergyLabel"), u"2392 kcal/día"_s);
    EXPECT_EQ(Text("Label31"), Local(u"22.86 (z 0.31; percentil 62.0) normal"_s));
    EXPECT_EQ(AdultFigures(), kNoAdultFigures);
    // Schofield's children's bands end at 18.
    ChooseMethod(emSchofieldChild);
    Click("Button1");
    EXPECT_EQ(Messages, std::vector<QString>{u"Schofield (1985): la ecuación vale desde los 3 años y antes de los 18, "
                                             u"y la edad es 18 años. Para esta edad elija IOM 2005 (EER, 3 a 18 "
                                             u"años)."_s});

    // 6,970 days (born 08/02/2007) is the last day of the reference; 6,971 days is an adult.
    for (const auto& [birth, bmi] : {std::pair{u"08/02/2007"_s, u"IMC para la edad (OMS):"_s},
                                     std::pair{u"07/02/2007"_s, u"Índice de Masa Corporal:"_s}}) {
        StartProgram();
        EnterChild("RadioButton2", birth, u"175"_s, u"70"_s);
        Messages.clear();
        Click("Button1");
        EXPECT_TRUE(Messages.empty());
        EXPECT_EQ(Text("Label30"), bmi);
    }
    EXPECT_EQ(Text("Label31"), Local(u"22.86 Peso normal"_s));
    // (175 - 152) / 2.54 x 2.6 + 48 = 71.54 kg.
    EXPECT_EQ(Text("Label13"), Local(u"71.54 kg"_s));
}

// |z| > 5 is shown, flagged and never classified. 8 years, 128 cm, 60 kg: BMI 36.62, z 7.02.
TEST_F(ChildAssessment, AnImplausibleValueIsFlaggedAndNotClassified)
{
    EnterChild("RadioButton2", u"10/11/2017"_s, u"128"_s, u"60"_s);
    Click("Button1");
    EXPECT_TRUE(Form->ResultsCurrent());
    EXPECT_EQ(Text("Label31"), Local(u"36.62 (z 7.02) valor improbable: revise peso y talla"_s));
    EXPECT_EQ(AdultFigures(), kNoAdultFigures);
}

// A saved child's visit keeps the corrected BMI and its class by age, no adult figure, and comes
// back as it was.
TEST_F(ChildAssessment, AChildsVisitIsStoredWithoutAdultFiguresAndShownAgain)
{
    EnterChild("RadioButton2", u"10/11/2017"_s, u"128"_s, u"30"_s);
    Click("SaveVisitButton");
    ASSERT_EQ(Questions.size(), 1u);
    const QList<TPatient> patients = Register().FindPatients(u"mateo"_s);
    ASSERT_EQ(patients.size(), 1);
    const QList<TVisit> visits = Register().PatientVisits(patients.front().Id);
    ASSERT_EQ(visits.size(), 1);
    const TVisit& v = visits.front();
    EXPECT_NEAR(v.Bmi, 18.3105, 1e-4);
    EXPECT_EQ(v.BmiClassText, u"sobrepeso"_s);
    EXPECT_EQ(v.IdealWeight, 0);
    EXPECT_EQ(v.Thermogenesis, 0);
    EXPECT_EQ(v.Method, u"iom_2005_eer"_s);
    EXPECT_NEAR(v.DailyEnergy, 1570.14, 1e-2);
    EXPECT_EQ(v.IdealWeightText, u"no aplica"_s);

    StartProgram();
    TRegisterWindow* window = OpenRegister();
    // The register's list writes the class as the report's table does.
    EXPECT_EQ(Find<QTableWidget>(window, "VisitTable")->item(0, 4)->text(), u"Sobrepeso"_s);
    OpenVisit(window, u"mateo"_s, 0, 0);
    EXPECT_EQ(Text("Label31"), Local(u"18.31 (z 1.35; percentil 91.1) sobrepeso"_s));
    EXPECT_EQ(Text("TotalEnergyLabel"), u"1570 kcal/día"_s);
    EXPECT_EQ(AdultFigures(), kNoAdultFigures);
    EXPECT_FALSE(Form->HasUnsavedChanges());
}

// How an infant was measured is kept with the visit, so the visit comes back with the same
// corrected length: the 90-day girl measured standing, BMI 15.96 at 58.7 cm.
TEST_F(ChildAssessment, TheMeasuringPositionIsKeptWithTheVisit)
{
    EnterChild("RadioButton1", u"10/12/2025"_s, u"58"_s, u"5.5"_s);
    In("Edit1")->setText(u"Lucía Gil"_s);
    Combo("PositionCombo")->setCurrentIndex(1);
    emit Combo("PositionCombo")->activated(1);
    Click("SaveVisitButton");
    const QList<TPatient> patients = Register().FindPatients(u"lucia"_s);
    ASSERT_EQ(patients.size(), 1);
    const QList<TVisit> visits = Register().PatientVisits(patients.front().Id);
    ASSERT_EQ(visits.size(), 1);
    EXPECT_EQ(visits.front().MeasuredPosition, 2);
    EXPECT_NEAR(visits.front().Bmi, 15.9620, 1e-4);

    StartProgram();
    OpenVisit(OpenRegister(), u"lucia"_s, 0, 0);
    EXPECT_EQ(Combo("PositionCombo")->currentText(), u"Medido de pie"_s);
    EXPECT_EQ(Text("Label31"), Local(u"15.96 (z -0.25; percentil 40.1) normal"_s));
    EXPECT_FALSE(Form->HasUnsavedChanges());
}

// The report of a child prints "IMC para la edad (OMS)" with z, percentile and class, the
// reference and the age in years and months, in either spelling, and none of the adult figures.
TEST_F(ChildAssessment, AChildsReportPrintsBmiForAgeInEitherSpelling)
{
    const std::string corrected = Local(u"IMC para la edad (OMS): 18.31 (z 1.35; percentil 91.1) sobrepeso"_s)
                                      .toStdString();
    struct Case {
        TReportSettings Settings;
        const char* File;
        std::vector<std::string> Absent;
    };
    TReportSettings designTexts;
    designTexts.Texts = TReportTexts::Design;
    const Case cases[] = {
        {TReportSettings{}, "corregido.pdf",
         {"Peso ideal", "Requerimientos", "Valor Calórico Basal", "Actividad Física", "termogénesis",
          "Índice de Masa Corporal"}},
        {designTexts, "diseno.pdf", {"Peso ideal", "Requerimientos", "Termogenesis", "Indice de Masa Corporal"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.File);
        const ReportSettingsScope scope(c.Settings);
        StartProgram();
        EnterChild("RadioButton2", u"10/11/2017"_s, u"128"_s, u"30"_s);
        Click("Button3");
        ASSERT_FALSE(Form2.isNull());
        SaveAnswer = Path(c.File);
        Click(Find<QPushButton>(Form2, "Button1"));
        ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
        const std::string file = (Folder / c.File).string();
        EXPECT_EQ(RunTool("qpdf --check '" + file + "'").ExitCode, 0);
        const std::string text = RunTool("pdftotext -layout '" + file + "' -").Output;
        for (const std::string& line :
             {corrected, std::string("Referencia: OMS 2007"), std::string("8 años y 3 meses"),
              std::string("Peso saludable para la talla y la edad:"), std::string("IOM 2005 (EER, 3 a 18 años)")})
            EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        for (const std::string& word : c.Absent)
            EXPECT_EQ(text.find(word), std::string::npos) << word << "\n" << text;
    }
}

// The WHO tables' licence asks that binary copies carry its notice: "Acerca de Orvanta" holds
// every word of the notice kept beside the tables, and names the references the children's
// figures follow.
TEST_F(ChildAssessment, AboutCarriesTheGrowthTablesNoticeAndTheirSources)
{
    QWidget* about = ShowAbout(Form.get());
    const QString shown = Find<QTextBrowser>(about, "TextBrowser")->toPlainText().simplified();
    QFile notice(QStringLiteral(ORVANTA_SOURCE_DIR "/clinical/LICENSE.who-growth-tables"));
    ASSERT_TRUE(notice.open(QIODevice::ReadOnly));
    QString licence = QString::fromUtf8(notice.readAll());
    // The notice itself, from its copyright line on; the file's own first lines introduce it.
    licence = licence.mid(licence.indexOf(u"Copyright"_s)).simplified();
    EXPECT_TRUE(shown.contains(licence)) << shown.toStdString();
    for (const QString& source : {u"WHO Child Growth Standards"_s, u"Bull World Health Organ 2007;85:660-7"_s,
                                  u"Dietary Reference Intakes for Energy"_s, u"Hum Nutr Clin Nutr 1985"_s})
        EXPECT_TRUE(shown.contains(source)) << source.toStdString();
}

// Nothing adult for a child. The girl of 10 (born 10/01/2016, 138 cm, 32 kg) with waist
// 82 and hip 90 keeps both measures without WHO's adult cut-offs; waist/height 82/138 = 0.594 is
// classed from 5 years. Her goal box is off, the goal she had chosen as an adult patient comes
// back once she is not a child, and her visit is saved keeping the weight. Beside the split, the
// ranges are IOM's for her age: 4-18 years, 1-3 years for a girl of 2; none at 2 months, where
// the window gives no grams and says why.
TEST_F(ChildAssessment, NothingAdultForAChild)
{
    const auto ranges = [this] { return QStringList{Text("Label21"), Text("Label22"), Text("Label23")}; };
    EXPECT_EQ(ranges(), (QStringList{u"(55-60)"_s, u"(15-20)"_s, u"(20-30)"_s}));
    Combo("GoalCombo")->setCurrentIndex(goPerder);
    emit Combo("GoalCombo")->activated(goPerder);
    EnterChild("RadioButton1", u"10/01/2016"_s, u"138"_s, u"32"_s);
    In("WaistEdit")->setText(u"82"_s);
    In("HipEdit")->setText(u"90"_s);
    Click("Button1");
    ASSERT_TRUE(Form->ResultsCurrent()) << (Messages.empty() ? "" : Messages.front().toStdString());
    EXPECT_EQ(Text("WaistClassLabel"), Local(u"82.0 cm (sin punto de corte para la edad)"_s));
    EXPECT_EQ(Text("WaistToHipLabel"), Local(u"0.91 (sin punto de corte para la edad)"_s));
    EXPECT_EQ(Text("WaistToHeightLabel"), Local(u"0.59 (riesgo aumentado)"_s));
    EXPECT_EQ(ranges(), (QStringList{u"(45-65)"_s, u"(10-30)"_s, u"(25-35)"_s}));
    EXPECT_FALSE(Combo("GoalCombo")->isEnabled());
    EXPECT_EQ(Combo("GoalCombo")->currentIndex(), -1);
    EXPECT_EQ(Combo("GoalCombo")->placeholderText(), u"no aplica: energía para crecer"_s);
    EXPECT_FALSE(In("AdjustmentEdit")->isEnabled());
    EXPECT_EQ(Text("GoalEnergyLabel"), u"no aplica: energía para crecer"_s);

    Click("SaveVisitButton");
    const QList<TPatient> patients = Register().FindPatients(u"mateo"_s);
    ASSERT_EQ(patients.size(), 1);
    const QList<TVisit> visits = Register().PatientVisits(patients.front().Id);
    ASSERT_EQ(visits.size(), 1);
    EXPECT_EQ(visits.front().Goal, goMantener);
    EXPECT_EQ(visits.front().Waist, std::optional<double>(82));

    // Without the birth date she is no longer taken for a child: the adult's goal and ranges.
    BirthField()->clear();
    EXPECT_TRUE(Combo("GoalCombo")->isEnabled());
    EXPECT_EQ(Combo("GoalCombo")->currentIndex(), goPerder);
    EXPECT_EQ(ranges(), (QStringList{u"(55-60)"_s, u"(15-20)"_s, u"(20-30)"_s}));

    StartProgram();
    EnterChild("RadioButton1", u"10/01/2024"_s, u"86"_s, u"12"_s);
    Click("Button1");
    ASSERT_TRUE(Form->ResultsCurrent());
    EXPECT_EQ(ranges(), (QStringList{u"(45-65)"_s, u"(5-20)"_s, u"(30-40)"_s}));
    EXPECT_FALSE(Combo("GoalCombo")->isEnabled());
    // 89 x 12 - 100 + 20 = 988 kcal; 55 % of it at 4 kcal/g.
    EXPECT_EQ(Text("TotalEnergyLabel"), u"988 kcal/día"_s);
    EXPECT_EQ(Text("Label24"), Local(u"135.85"_s));

    StartProgram();
    EnterChild("RadioButton1", u"10/12/2025"_s, u"58"_s, u"5.5"_s);
    Click("Button1");
    ASSERT_TRUE(Form->ResultsCurrent());
    EXPECT_EQ(ranges(), (QStringList{u"(-)"_s, u"(-)"_s, u"(-)"_s}));
    EXPECT_EQ((QStringList{Text("Label24"), Text("Label25"), Text("Label26")}), QStringList(3, u"no aplica"_s));
    EXPECT_EQ(Text("SplitNoteLabel"), u"Sin reparto en gramos antes de los 12 meses: la leche materna o de fórmula da "
                                      u"la energía y los nutrientes del lactante."_s);
    EXPECT_EQ(Text("TotalEnergyLabel"), u"565 kcal/día"_s);
}

}  // namespace
