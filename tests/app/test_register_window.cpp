// The patient register from the windows, offscreen, on real SQLite files in a temporary folder:
// the assessment saved as a visit and the questions on the way, the register window's list,
// search and deletes, export and backup, and a visit opened again after a restart, its report
// dated as the visit.
#include "register_window_fixture.h"
#include "help_texts.h"
#include "pdf_word_boxes.h"
#include "progress_chart.h"
#include "report_settings_scope.h"

#include <QDateTimeAxis>
#include <QLineSeries>

namespace {

TEST_F(RegisterWindow, CommandsSitClearOfTheDesignedControls)
{
    const QRect client(0, 0, 566, 680);
    for (const char* name : {"SaveVisitButton", "PatientsButton"}) {
        SCOPED_TRACE(name);
        auto* button = In<QPushButton>(name);
        EXPECT_TRUE(client.contains(button->geometry()));
        for (QObject* child : Form->children()) {
            auto* other = qobject_cast<QWidget*>(child);
            if (other && other != button) {
                EXPECT_FALSE(other->geometry().intersects(button->geometry())) << other->objectName().toStdString();
            }
        }
    }
    EXPECT_EQ(In<QPushButton>("SaveVisitButton")->text(), u"&Guardar visita"_s);
    EXPECT_EQ(In<QPushButton>("SaveVisitButton")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_G));
    EXPECT_EQ(In<QPushButton>("PatientsButton")->text(), u"Pacien&tes"_s);
    EXPECT_EQ(In<QPushButton>("PatientsButton")->shortcut(), QKeySequence(Qt::ALT | Qt::Key_T));
}

TEST_F(RegisterWindow, RegisterIsOpenedOnlyWhenFirstNeeded)
{
    Enter(kWorkedExample);
    Click("Button1");
    Click("Button3");
    Click("Button2");
    EXPECT_FALSE(fs::exists(File.toStdString()));
    EXPECT_FALSE(Form->RegisterSession().IsOpen());

    OpenRegister();
    EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
    EXPECT_TRUE(fs::exists(File.toStdString()));
}

TEST_F(RegisterWindow, SavedVisitOpensAfterARestartAndItsReportKeepsItsDate)
{
    const QDateTime first(QDate(2026, 3, 10), QTime(9, 30));
    Enter(kWorkedExample);
    Click("SaveVisitButton");
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_TRUE(Questions[0].contains(u"«Ana Núñez» no está en el registro"_s)) << Questions[0].toStdString();
    EXPECT_EQ(Messages.back(), u"Visita guardada en el registro: Ana Núñez, %1."_s.arg(ShortMoment(first)));
    const QStringList saved = Screen(Form.get());

    // Two weeks later, 58 kg: the screen still holds the saved visit, so the user says whether
    // this is a new visit (dated now) or a correction of that one.
    SetClock(QDateTime(QDate(2026, 3, 24), QTime(10, 0)));
    In("Edit8")->setText(u"58"_s);
    ChoiceAnswer = 1;
    Click("SaveVisitButton");
    ASSERT_EQ(Questions.size(), 2u);
    EXPECT_TRUE(Questions[1].startsWith(u"La visita de «Ana Núñez» del %1 ha cambiado."_s.arg(ShortMoment(first))))
        << Questions[1].toStdString();
    EXPECT_EQ(Answers, QStringList({u"&Actualizar la visita"_s, u"Visita &nueva"_s, u"Cancelar"_s}));
    EXPECT_EQ(DefaultAnswer, 2);

    SetClock(QDateTime(QDate(2026, 4, 1), QTime(12, 0)));
    StartProgram();
    TRegisterWindow* window = OpenRegister();
    ASSERT_NE(window, nullptr);
    Find<QLineEdit>(window, "SearchEdit")->setText(u"ana nunez"_s);
    EXPECT_EQ(PatientRows(window), QStringList{u"Ana Núñez"_s});
    EXPECT_EQ(VisitRows(window),
              QStringList({ShortMoment(first) + Local(u" | 60 | 23.44 |  | Peso normal | 1453.95"_s),
                           ShortMoment(QDateTime(QDate(2026, 3, 24), QTime(10, 0))) +
                               Local(u" | 58 | 22.66 |  | Peso normal | 1453.95"_s)}));
    // No visit has a waist: its column stays out of sight.
    EXPECT_TRUE(Find<QTableWidget>(window, "VisitTable")->isColumnHidden(3));

    OpenVisit(window, u"ana"_s, 0, 0);
    EXPECT_EQ(Screen(Form.get()), saved);
    EXPECT_NEAR(Termo, 1453.9531, 1e-4);
    EXPECT_TRUE(Errors.empty());

    // The report of the opened visit carries the visit's date, on screen and in the saved file.
    Click("Button3");
    ASSERT_FALSE(Form2.isNull());
    const QString visitDate = u"10/3/2026 9:30"_s;
    EXPECT_EQ(ReportVisitDate(Form2), visitDate);
    SaveAnswer = Path("Ana.pdf");
    Click(Find<QPushButton>(Form2, "Button1"));
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    const ToolResult text = RunTool("pdftotext '" + (Folder / "Ana.pdf").string() + "' -");
    EXPECT_NE(text.Output.find(visitDate.toStdString()), std::string::npos) << text.Output;

    // "Calcular Equilibrio" goes on from the visit; it changes no input, so the date stays.
    Click("Button2");
    Click("Button3");
    EXPECT_EQ(ReportVisitDate(Form2), visitDate);
    // Once the user changes an input, the assessment is today's.
    Type(In("Edit1"), u'a');
    Click("Button3");
    EXPECT_EQ(ReportVisitDate(Form2), u"1/4/2026 12:00"_s);

    // That change is not saved: opening a visit over it asks first.
    const QStringList changed = Screen(Form.get());
    ChoiceAnswer = 2;
    OpenVisit(window, u"ana"_s, 0, 1);
    ASSERT_EQ(Questions.size(), 3u);
    EXPECT_EQ(Questions[2], u"La valoración de «Ana Núñeza» no está guardada."_s);
    EXPECT_EQ(Screen(Form.get()), changed);
    ChoiceAnswer = 1;
    OpenVisit(window, u"ana"_s, 0, 1);
    EXPECT_EQ(In("Edit8")->text(), u"58"_s);
    EXPECT_EQ(Questions.size(), 4u);
}

TEST_F(RegisterWindow, EveryFieldComesBackAsSaved)
{
    struct Case {
        Assessment Typed;
        QString WeightShown;  // the weight field's text once the visit is opened again
    };
    const Case cases[] = {
        {kWorkedExample, u"60"_s},
        {{u"José Pérez"_s, u"175"_s, u"45"_s, u"7"_s, u"82.25"_s, u"50"_s, u"20"_s, u"30"_s, "RadioButton2",
          "RadioButton5", "RadioButton9", u"Dieta sin sal.\nRevisar en un mes: ½ ración, 体重 ↓ 🍎"_s},
         u"82.25"_s},
        {{u"Zoë"_s, u"150"_s, u"20"_s, u"9"_s, u"45."_s, u"60"_s, u"15"_s, u"25"_s, "RadioButton1", "RadioButton4",
          "RadioButton7", u"\n\nlínea tras dos vacías\n"_s},
         u"45"_s},
        {{u"Iñaki"_s, u"190"_s, u"70"_s, u"6"_s, u"95.125"_s, u"55"_s, u"15"_s, u"20"_s, "RadioButton2", "RadioButton3",
          "RadioButton8", u""_s},
         u"95.125"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed.Name.toStdString());
        StartProgram();
        Enter(c.Typed);
        Click("SaveVisitButton");
        ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
        QStringList expected = Screen(Form.get());
        expected.replace(4, u"Edit8="_s + Local(c.WeightShown));
        const TAssessmentResult computed = CalculateEnergy(Form->ReadAssessmentInput());

        StartProgram();
        OpenVisit(OpenRegister(), c.Typed.Name, 0, 0);
        EXPECT_EQ(Screen(Form.get()), expected);
        // The daily calories come back unrounded, for "Calcular Equilibrio".
        EXPECT_EQ(Termo, computed.Thermogenesis);
    }
    EXPECT_TRUE(Errors.empty());
}

TEST_F(RegisterWindow, SavingAsksOnlyWhatItMust)
{
    const auto visitsOf = [this](const QString& name) {
        const QList<TPatient> named = Register().PatientsNamed(name);
        return named.isEmpty() ? -1 : static_cast<int>(Register().Visits(named.constFirst().Id).size());
    };
    Enter(kWorkedExample);

    // No name: nothing to save it to.
    In("Edit1")->setText(u"   "_s);
    Click("SaveVisitButton");
    EXPECT_EQ(Messages, std::vector<QString>{u"Escriba el nombre del paciente para guardar la visita."_s});
    // An invalid field is framed as "&Calcular" frames it, and nothing is asked or saved.
    In("Edit1")->setText(kWorkedExample.Name);
    In("Edit2")->setText(u"0"_s);
    Click("SaveVisitButton");
    EXPECT_FALSE(In<QWidget>("Shape1")->isHidden());
    EXPECT_TRUE(Questions.empty());
    In("Edit2")->setText(u"160"_s);

    // A new name: declining the question saves nothing; agreeing creates the patient.
    Answer = false;
    Click("SaveVisitButton");
    EXPECT_EQ(Questions.size(), 1u);
    EXPECT_TRUE(Register().FindPatients(QString()).isEmpty());
    Answer = true;
    Click("SaveVisitButton");
    EXPECT_EQ(visitsOf(kWorkedExample.Name), 1);

    // The same letters in other case and blanks are the same patient, without a question; other
    // accents ask whether it is that patient.
    Click("NewAssessmentButton");
    Enter(kWorkedExample);
    In("Edit1")->setText(u"  ANA  núñez "_s);
    Click("SaveVisitButton");
    EXPECT_EQ(Questions.size(), 2u);
    EXPECT_EQ(visitsOf(kWorkedExample.Name), 2);
    Click("NewAssessmentButton");
    Enter(kWorkedExample);
    In("Edit1")->setText(u"Ana Nunez"_s);
    ChoiceAnswer = 0;
    Click("SaveVisitButton");
    ASSERT_EQ(Questions.size(), 3u);
    EXPECT_EQ(Questions.back(), u"¿Es «Ana Núñez», 2 visitas?"_s);
    EXPECT_EQ(DefaultAnswer, 2);
    EXPECT_EQ(visitsOf(kWorkedExample.Name), 3);
    ASSERT_EQ(Register().FindPatients(QString()).size(), 1);

    // Two patients of that name: the user chooses, or cancels and nothing is saved.
    const qint64 second = AddPatient(kWorkedExample.Name, u"B-2"_s, {});
    Click("NewAssessmentButton");
    Enter(kWorkedExample);
    Choice.reset();
    Click("SaveVisitButton");
    ASSERT_EQ(Questions.size(), 4u);
    EXPECT_TRUE(Questions.back().contains(u"Hay 2 pacientes llamados"_s)) << Questions.back().toStdString();
    ASSERT_EQ(Offered.size(), 2);
    const qsizetype withRecord = Offered.indexOf(QRegularExpression(u".*expediente B-2.*"_s));
    ASSERT_GE(withRecord, 0) << Offered.join(u'\n').toStdString();
    // The last visit's day with the whole year, whatever the session's locale.
    EXPECT_TRUE(Offered[1 - withRecord].endsWith(u", 3 visitas, la última el 10/3/2026"_s))
        << Offered[1 - withRecord].toStdString();
    EXPECT_TRUE(Register().Visits(second).isEmpty());
    Choice = static_cast<int>(withRecord);
    Click("SaveVisitButton");
    EXPECT_EQ(Register().Visits(second).size(), 1);
    EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
}

TEST_F(RegisterWindow, ListSearchAndDeletes)
{
    const qint64 jose = AddPatient(u"José Pérez"_s, u"A-17"_s, {80, 79});
    AddPatient(u"Josefa Ruiz"_s, {}, {61});
    AddPatient(u"María López"_s, {}, {});
    TRegisterWindow* window = OpenRegister();
    ASSERT_NE(window, nullptr);
    std::vector<qint64> changed;
    std::vector<qint64> chosen;
    QObject::connect(window, &TRegisterWindow::VisitsChanged, [&](qint64 id) { changed.push_back(id); });
    QObject::connect(window, &TRegisterWindow::CurrentPatientChanged, [&](qint64 id) { chosen.push_back(id); });

    auto* search = Find<QLineEdit>(window, "SearchEdit");
    auto* count = Find<QLabel>(window, "PatientCountLabel");
    EXPECT_EQ(PatientRows(window),
              QStringList({u"José Pérez  (expediente A-17)"_s, u"Josefa Ruiz"_s, u"María López"_s}));
    EXPECT_EQ(count->text(), u"3 pacientes"_s);
    search->setText(u"jose"_s);
    EXPECT_EQ(PatientRows(window), QStringList({u"José Pérez  (expediente A-17)"_s, u"Josefa Ruiz"_s}));
    EXPECT_TRUE(VisitRows(window).isEmpty());
    search->setText(u"a-17"_s);
    EXPECT_EQ(window->CurrentPatientId(), jose) << "one patient left is chosen at once";
    EXPECT_EQ(VisitRows(window).size(), 2);
    search->setText(u"zz"_s);
    EXPECT_TRUE(PatientRows(window).isEmpty());
    EXPECT_EQ(count->text(), u"Ningún paciente coincide con la búsqueda."_s);
    EXPECT_EQ(chosen, (std::vector<qint64>{jose, 0}));

    // A visit goes only after the user agrees.
    search->setText(u"PÉREZ"_s);
    auto* table = Find<QTableWidget>(window, "VisitTable");
    table->selectRow(0);
    Answer = false;
    Click(Find<QPushButton>(window, "DeleteVisitButton"));
    EXPECT_EQ(VisitRows(window).size(), 2);
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_TRUE(Questions[0].startsWith(u"¿Eliminar la visita de José Pérez del "_s)) << Questions[0].toStdString();
    Answer = true;
    Click(Find<QPushButton>(window, "DeleteVisitButton"));
    ASSERT_EQ(VisitRows(window).size(), 1);
    EXPECT_TRUE(VisitRows(window)[0].contains(u" | 79 | "_s));
    EXPECT_EQ(changed, std::vector<qint64>{jose});

    // The patient with the visit left.
    Answer = false;
    Click(Find<QPushButton>(window, "DeletePatientButton"));
    EXPECT_EQ(Questions.back(), u"¿Eliminar a José Pérez y su visita del registro?\nNo se podrá recuperar."_s);
    EXPECT_EQ(PatientRows(window).size(), 1);
    Answer = true;
    Click(Find<QPushButton>(window, "DeletePatientButton"));
    EXPECT_TRUE(PatientRows(window).isEmpty());
    EXPECT_FALSE(Register().Patient(jose).has_value());
    EXPECT_EQ(changed, (std::vector<qint64>{jose, jose}));
    EXPECT_FALSE(Find<QPushButton>(window, "DeletePatientButton")->isEnabled());

    // A visit saved in the assessment window shows in the open register window at once.
    search->clear();
    Enter(kWorkedExample);
    Click("SaveVisitButton");
    EXPECT_TRUE(PatientRows(window).contains(u"Ana Núñez"_s));
    ASSERT_EQ(changed.size(), 3u);
    EXPECT_EQ(Register().PatientsNamed(u"Ana Núñez"_s).constFirst().Id, changed.back());
    EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
}

TEST_F(RegisterWindow, ProgressChartFollowsTheChosenPatientAndItsVisits)
{
    AddPatient(u"José Pérez"_s, u"A-17"_s, {80, 79, 78});
    AddPatient(u"Josefa Ruiz"_s, {}, {61});
    TRegisterWindow* window = OpenRegister();
    ASSERT_NE(window, nullptr);
    TProgressChartView* chart = window->ProgressChart();
    ASSERT_TRUE(window->ChartArea()->isAncestorOf(chart));
    auto weights = [chart] {
        QList<qreal> kg;
        for (const QPointF& p : chart->WeightSeries()->points())
            kg << p.y();
        return kg;
    };
    EXPECT_TRUE(weights().isEmpty());

    auto* list = Find<QListWidget>(window, "PatientList");
    list->setCurrentRow(0);
    EXPECT_EQ(weights(), QList<qreal>({80, 79, 78}));
    EXPECT_DOUBLE_EQ(chart->BmiSeries()->points().constFirst().y(), CalculateBmi(80, 160));

    // A visit saved in the assessment window is charted at once, one deleted goes.
    Assessment later = kWorkedExample;
    later.Name = u"José Pérez"_s;
    later.Weight = u"77"_s;
    Enter(later);
    Click("SaveVisitButton");
    EXPECT_EQ(weights(), QList<qreal>({80, 79, 78, 77}));
    Find<QTableWidget>(window, "VisitTable")->selectRow(0);
    Answer = true;
    Click(Find<QPushButton>(window, "DeleteVisitButton"));
    EXPECT_EQ(weights(), QList<qreal>({79, 78, 77}));

    list->setCurrentRow(1);
    EXPECT_EQ(weights(), QList<qreal>({61}));
    Find<QLineEdit>(window, "SearchEdit")->setText(u"zz"_s);
    EXPECT_TRUE(weights().isEmpty());
    EXPECT_EQ(chart->chart()->title(), u"No hay visitas que mostrar."_s);
    EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
}

TEST_F(RegisterWindow, TheWaistIsChartedInATabOfItsOwnOnceTwoVisitsHaveIt)
{
    const qint64 jose = AddPatient(u"José Pérez"_s, u"A-17"_s, {80, 79});
    TRegisterWindow* window = OpenRegister();
    ASSERT_NE(window, nullptr);
    Find<QListWidget>(window, "PatientList")->setCurrentRow(0);
    TWaistChartView* waist = window->WaistChart();
    ASSERT_TRUE(window->ChartArea()->isAncestorOf(waist));
    EXPECT_FALSE(window->ChartOffered(waist));

    // Visits saved in the assessment window with a waist, a week apart; the second one as a new
    // visit rather than an update of the first.
    ChoiceAnswer = 1;
    Assessment later = kWorkedExample;
    later.Name = u"José Pérez"_s;
    const QDateTime first(QDate(2026, 3, 10), QTime(9, 30));
    for (const auto& [days, kg, cm] : {std::tuple{0, u"78"_s, u"96"_s}, std::tuple{7, u"77"_s, u"94.5"_s}}) {
        SetClock(first.addDays(days));
        later.Weight = kg;
        Enter(later);
        In("WaistEdit")->setText(Local(cm));
        Click("SaveVisitButton");
        ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
        EXPECT_EQ(window->ChartOffered(waist), days > 0) << days;
    }
    ASSERT_EQ(Register().Visits(jose).size(), 4);
    EXPECT_EQ(waist->WaistSeries()->points(),
              QList<QPointF>({{static_cast<qreal>(first.toMSecsSinceEpoch()), 96},
                              {static_cast<qreal>(first.addDays(7).toMSecsSinceEpoch()), 94.5}}));
    EXPECT_EQ(waist->TimeAxis()->min(), window->ProgressChart()->TimeAxis()->min());
    EXPECT_EQ(waist->TimeAxis()->max(), window->ProgressChart()->TimeAxis()->max());
    // The list has the waists in a column of their own, after the BMI; the program's own method
    // gives the same 1453.95 kcal at either weight.
    EXPECT_EQ(VisitRows(window).mid(2).join(u'\n').toStdString(),
              (ShortMoment(first) + Local(u" | 78 | 30.47 | 96 | Obesidad | 1453.95\n"_s) +
               ShortMoment(first.addDays(7)) + Local(u" | 77 | 30.08 | 94.5 | Obesidad | 1453.95"_s))
                  .toStdString());
    EXPECT_FALSE(Find<QTableWidget>(window, "VisitTable")->isColumnHidden(3));

    // The report's Evolución page has the same waists.
    Click("Button3");
    ASSERT_FALSE(Form2.isNull());
    std::vector<std::optional<double>> waists;
    for (const TProgressPoint& point : Find<TPRProgressChart>(Form2, "PRProgressChart")->Points())
        waists.push_back(point.Waist);
    EXPECT_EQ(waists, (std::vector<std::optional<double>>{std::nullopt, std::nullopt, 96, 94.5}));

    // Another patient without waists hides it again.
    AddPatient(u"Josefa Ruiz"_s, {}, {61, 60});
    Find<QLineEdit>(window, "SearchEdit")->setText(u"josefa"_s);
    Find<QListWidget>(window, "PatientList")->setCurrentRow(0);
    EXPECT_FALSE(waist->isVisibleTo(window));
}

TEST_F(RegisterWindow, ReportOfAPatientWithVisitsEndsWithTheProgressPage)
{
    AddPatient(u"José Pérez"_s, u"A-17"_s, {80, 79, 78});
    AddPatient(u"Josefa Ruiz"_s, {}, {61});
    TRegisterWindow* window = OpenRegister();
    ASSERT_NE(window, nullptr);

    // An opened visit of a patient with three: the assessment page, then "Evolución" up to that
    // visit, the later one left out.
    OpenVisit(window, u"a-17"_s, 0, 1);
    Click("Button3");
    ASSERT_FALSE(Form2.isNull());
    ASSERT_EQ(Form2->PageCount(), 2);
    auto* chart = Find<TPRProgressChart>(Form2, "PRProgressChart");
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->Points().size(), 2u);
    SaveAnswer = Path("jose.pdf");
    Click(Find<QPushButton>(Form2, "Button1"));
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    const std::string file = (Folder / "jose.pdf").string();
    EXPECT_EQ(RunTool("qpdf --check '" + file + "'").ExitCode, 0);
    const std::string first = RunTool("pdftotext -f 1 -l 1 -layout '" + file + "' -").Output;
    const std::string progress = RunTool("pdftotext -f 2 -l 2 -layout '" + file + "' -").Output;
    EXPECT_EQ(first.find("Evolución"), std::string::npos);
    EXPECT_NE(first.find("Estatura:"), std::string::npos) << first;
    for (const QString& text : {u"Evolución"_s, u"Informe de valoración nutricional — José Pérez"_s, u"Página 2 de 2"_s,
                                u"Calorías diarias"_s, ShortMoment(QDateTime(QDate(2026, 1, 12), QTime(8, 0)))})
        EXPECT_NE(progress.find(text.toStdString()), std::string::npos) << text.toStdString() << "\n" << progress;
    EXPECT_EQ(progress.find("Estatura:"), std::string::npos) << progress;
    EXPECT_EQ(RunTool("mutool draw -q -o /dev/null '" + file + "'").ExitCode, 0);
    // The page's only picture is the header's logo: the chart is drawn, not pasted.
    const std::string pictures = RunTool("pdfimages -list -f 2 -l 2 '" + file + "'").Output;
    EXPECT_EQ(std::count(pictures.begin(), pictures.end(), '\n'), 3) << pictures;
    EXPECT_NE(pictures.find("215   279"), std::string::npos) << pictures;

    // One visit, or a name changed after opening: the report is the assessment alone.
    OpenVisit(window, u"ruiz"_s, 0, 0);
    Click("Button3");
    EXPECT_EQ(Form2->PageCount(), 1);
    EXPECT_EQ(Form2->findChild<TPRProgressChart*>(), nullptr);
    OpenVisit(window, u"a-17"_s, 0, 0);
    Type(In("Edit1"), u'x');
    Click("Button3");
    EXPECT_EQ(Form2->PageCount(), 1);
    EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
}

// The Evolución page is laid out for the report's paper: its size, and every word of it on the
// page with none standing on another.
TEST_F(RegisterWindow, TheProgressPageFollowsThePaper)
{
    AddPatient(u"José Pérez"_s, u"A-17"_s, {80, 79, 78});
    TRegisterWindow* window = OpenRegister();
    ASSERT_NE(window, nullptr);
    for (const ReportPaperPage& p : kReportPapers) {
        SCOPED_TRACE(p.PageSize);
        TReportSettings settings;
        settings.Paper = p.Paper;
        const ReportSettingsScope scope(settings);
        OpenVisit(window, u"a-17"_s, 0, 2);
        Click("Button3");
        ASSERT_FALSE(Form2.isNull());
        ASSERT_EQ(Form2->PageCount(), 2);
        SaveAnswer = Path("papel.pdf");
        Click(Find<QPushButton>(Form2, "Button1"));
        ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
        const fs::path file = Folder / "papel.pdf";
        EXPECT_EQ(InfoField(RunTool("pdfinfo -f 2 -l 2 '" + file.string() + "'").Output, "Page    2 size"),
                  p.PageSize);
        const std::vector<WordBox> words = WordBoxes(file, 2);
        ASSERT_GT(words.size(), 30u);
        EXPECT_EQ(FirstMissingInOrder(RunTool("pdftotext -layout -f 2 -l 2 '" + file.string() + "' -").Output,
                                      u"Evolución Calorías diarias 12/1/2026 8:00"_s),
                  QString());
        ExpectWordsInsideAndApart(words, QRectF(QPointF(0, 0), p.Page));
    }
}

TEST_F(RegisterWindow, ExportsBacksUpAndOpensACopy)
{
    AddPatient(u"José Pérez"_s, u"A-17"_s, {80, 79, 78});
    AddPatient(u"Zoë Ñandú"_s, {}, {55});
    TRegisterWindow* window = OpenRegister();
    ASSERT_NE(window, nullptr);
    Find<QLineEdit>(window, "SearchEdit")->setText(u"jose"_s);

    SaveAnswer = Path("jose.csv");
    Click(Find<QPushButton>(window, "ExportPatientButton"));
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    EXPECT_EQ(Proposed.back(), u"José Pérez.csv"_s);
    EXPECT_EQ(Offers.back(), QStringList{u"Archivos CSV (*.csv)"_s});
    EXPECT_EQ(CsvRows(*SaveAnswer), 1 + 3);
    SaveAnswer = Path("todo.csv");
    Click(Find<QPushButton>(window, "ExportAllButton"));
    EXPECT_EQ(Offers.back(), QStringList{u"Archivos CSV (*.csv)"_s});
    EXPECT_EQ(CsvRows(*SaveAnswer), 1 + 4);
    // A cancelled dialog writes nothing.
    SaveAnswer.reset();
    Click(Find<QPushButton>(window, "ExportAllButton"));
    EXPECT_EQ(Messages.size(), 2u);

    // Neither the register nor SQLite's files beside it can be written over.
    for (const QString& own : {File, File + u"-wal"_s}) {
        SCOPED_TRACE(own.toStdString());
        SaveAnswer = own;
        Click(Find<QPushButton>(window, "BackupButton"));
        Click(Find<QPushButton>(window, "ExportAllButton"));
        EXPECT_EQ(Messages.back(), u"Ese archivo es el propio registro de pacientes y se perdería. Elija otro nombre."_s);
    }
    EXPECT_EQ(Register().FindPatients(QString()).size(), 2);

    SaveAnswer = Path("copia.sqlite");
    Click(Find<QPushButton>(window, "BackupButton"));
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    EXPECT_TRUE(Proposed.back().endsWith(u".sqlite"_s));
    EXPECT_EQ(Offers.back(), QStringList{u"Copias del registro (*.sqlite)"_s});
    EXPECT_TRUE(fs::exists(Folder / "copia.sqlite"));
    AddPatient(u"Después de la copia"_s, {}, {70});
    Find<QLineEdit>(window, "SearchEdit")->clear();
    EXPECT_EQ(PatientRows(window).size(), 3);

    // Something that is no register leaves the register in use as it was.
    fs::path notRegister = Folder / "nota.sqlite";
    std::ofstream(notRegister) << "esto no es un registro";
    OpenAnswer = Path("nota.sqlite");
    Click(Find<QPushButton>(window, "OpenCopyButton"));
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_EQ(PatientRows(window).size(), 3);
    EXPECT_TRUE(Form->RegisterSession().IsUsual());
    Errors.clear();

    // The copy is the register as it was when copied; the usual one comes back on demand.
    OpenAnswer = Path("copia.sqlite");
    Click(Find<QPushButton>(window, "OpenCopyButton"));
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    EXPECT_EQ(PatientRows(window), QStringList({u"José Pérez  (expediente A-17)"_s, u"Zoë Ñandú"_s}));
    EXPECT_TRUE(window->windowTitle().contains(u"copia.sqlite"_s)) << window->windowTitle().toStdString();
    // The copy is only read: saving into it says why not.
    EXPECT_EQ(Find<QLabel>(window, "AccessLabel")->text(), u"Solo lectura"_s);
    const std::string copyBytes = ReadBytes((Folder / "copia.sqlite").string());
    Enter(kWorkedExample);
    Click("SaveVisitButton");
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_TRUE(Errors[0].contains(u"es una copia abierta solo para leer"_s)) << Errors[0].toStdString();
    Errors.clear();
    EXPECT_TRUE(window->windowTitle().contains(u"(solo lectura)"_s)) << window->windowTitle().toStdString();
    EXPECT_EQ(Find<QLabel>(window, "RegisterLabel")->toolTip(), Path("copia.sqlite"));
    auto* usual = Find<QPushButton>(window, "UsualRegisterButton");
    EXPECT_TRUE(usual->isEnabled());
    Click(usual);
    EXPECT_EQ(PatientRows(window).size(), 3);
    EXPECT_FALSE(usual->isEnabled());
    EXPECT_EQ(Find<QLabel>(window, "AccessLabel")->text(), QString());
    EXPECT_EQ(window->windowTitle(), u"Pacientes - %1 en %2"_s.arg(QFileInfo(File).fileName(), QFileInfo(File).path()));
    EXPECT_EQ(Find<QLabel>(window, "RegisterLabel")->toolTip(), File);
    EXPECT_EQ(ReadBytes((Folder / "copia.sqlite").string()), copyBytes);
    EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
}

TEST_F(RegisterWindow, ARegisterThatCannotBeOpenedKeepsTheAssessment)
{
    // The register's folder would have to be made inside a plain file.
    std::ofstream(Folder / "archivo") << "x";
    Form->RegisterSession().SetUsual(TRegisterSession::SqliteOpener(Path("archivo") + u"/registro.sqlite"_s));
    Enter(kWorkedExample);
    Click("Button1");
    const QStringList shown = Screen(Form.get());

    Click("SaveVisitButton");
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_FALSE(Errors[0].isEmpty());
    EXPECT_TRUE(Questions.empty());
    EXPECT_EQ(Screen(Form.get()), shown);

    // The register window still opens, empty, and says why.
    TRegisterWindow* window = OpenRegister();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Errors.size(), 2u);
    EXPECT_TRUE(PatientRows(window).isEmpty());
    EXPECT_EQ(Screen(Form.get()), shown);
}

// Tab leaves the patient list for the search box and then the visits; deleting a patient comes
// only after the visits' own commands.
TEST_F(RegisterWindow, TabGoesFromThePatientsToTheSearchAndTheVisits)
{
    TRegisterWindow* window = OpenRegister();
    ASSERT_NE(window, nullptr);
    QStringList chain;
    QWidget* at = Find<QWidget>(window, "PatientList");
    for (int i = 0; i < 7; ++i) {
        chain << at->objectName();
        do
            at = at->nextInFocusChain();
        while (!(at->focusPolicy() & Qt::TabFocus));
    }
    EXPECT_EQ(chain, QStringList({u"PatientList"_s, u"SearchEdit"_s, u"VisitTable"_s, u"OpenVisitButton"_s,
                                  u"DeleteVisitButton"_s, u"ExportPatientButton"_s, u"DeletePatientButton"_s}));
}

// The F1 guide covers the day's work beyond one assessment, and every "<b>Command</b> (Alt+K)" it
// names is a caption or button of the assessment or register window with that very access key.
TEST_F(RegisterWindow, TheGuideCoversFollowUpsChildrenTheBatchModeAndTheSettingsWithTheWindowsKeys)
{
    const QString guide = GuideText();
    for (const char* topic : {"Ctrl+Mayús+N", "<b>Nueva visita</b>", "Ctrl+N", "Niños y adolescentes",
                              "IMC para la edad", "orvanta --lote ENTRADA.csv SALIDA.csv", "<b>Configuración…</b>",
                              "<b>Notas internas</b>", "nunca se imprimen"})
        EXPECT_TRUE(guide.contains(QString::fromUtf8(topic))) << topic;

    TRegisterWindow* window = OpenRegister();
    ASSERT_NE(window, nullptr);
    QList<QWidget*> widgets = Form->findChildren<QWidget*>();
    widgets += window->findChildren<QWidget*>();
    const auto keyOf = [&](const QString& command) -> QKeySequence {
        for (QWidget* widget : widgets) {
            QString text;
            if (auto* label = qobject_cast<QLabel*>(widget))
                text = label->text();
            else if (auto* button = qobject_cast<QAbstractButton*>(widget))
                text = button->text();
            QString plain = QString(text).remove(u'&');
            if (plain.endsWith(u':'))
                plain.chop(1);
            if (plain == command)
                return QKeySequence::mnemonic(text);
        }
        return {};
    };
    static const QRegularExpression named(u"<b>([^<]+)</b> \\(([^)]*Alt\\+(\\w)[^)]*)\\)"_s);
    int checked = 0;
    for (auto match = named.globalMatch(guide); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        SCOPED_TRACE(m.captured(0).toStdString());
        EXPECT_EQ(keyOf(m.captured(1)), QKeySequence(u"Alt+"_s + m.captured(3)));
        ++checked;
    }
    EXPECT_GE(checked, 10) << "the guide names the commands' keys";
}

} // namespace
