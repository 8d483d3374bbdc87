// One patient at a time in the assessment window, offscreen on real SQLite files: "Nueva
// valoración" and the title, the question before unsaved work is dropped (closing, a new
// assessment, opening another visit), saving a visit opened from the register again, the names
// that are the same patient and those that only look alike, and the report of an earlier visit.
#include "register_window_fixture.h"

#include "patient_panel.h"
#include "progress_chart.h"

#include <QShortcut>

namespace {

const QStringList kUnsavedAnswers{u"&Guardar"_s, u"&Descartar"_s, u"Cancelar"_s};
enum { kSave = 0, kDiscard = 1, kCancel = 2 };

class OnePatient : public RegisterWindow {
protected:
    // The assessment of another patient, with notes.
    const Assessment kSecond{u"Luis Gómez"_s, u"175"_s, u"52"_s, u"7"_s, u"81"_s, u"50"_s, u"20"_s, u"30"_s,
                             "RadioButton2", "RadioButton5", "RadioButton8", u"Hipertenso; sin sal."_s};

    int VisitsOf(const QString& name)
    {
        int visits = 0;
        for (const TPatient& patient : Register().PatientsNamed(name)) {
            if (patient.Name == name)
                visits += static_cast<int>(Register().Visits(patient.Id).size());
        }
        return visits;
    }
    // The program starts again on a register file of its own.
    void NewRegisterFile()
    {
        Form.reset();
        File = Path(("registro-" + std::to_string(++FileCount) + ".sqlite").c_str());
        StartProgram();
    }
    int FileCount = 0;

    QStringList BlankScreen()
    {
        TForm1 blank;
        return Screen(&blank);
    }
};

TEST_F(OnePatient, NewAssessmentClearsEverythingAndTheTitleSaysWhose)
{
    auto* button = In<QPushButton>("NewAssessmentButton");
    EXPECT_EQ(button->text(), u"Nue&va valoración"_s);
    EXPECT_EQ(button->shortcut(), QKeySequence(Qt::ALT | Qt::Key_V));
    QShortcut* ctrlN = nullptr;
    for (QShortcut* shortcut : Form->findChildren<QShortcut*>()) {
        if (shortcut->key() == QKeySequence(Qt::CTRL | Qt::Key_N))
            ctrlN = shortcut;
    }
    ASSERT_NE(ctrlN, nullptr);
    EXPECT_EQ(Form->windowTitle(), u"Orvanta — nueva valoración"_s);

    Enter(kSecond);
    In("BirthDateEdit")->setText(u"02/05/1973"_s);
    In("RecordNumberEdit")->setText(u"L-9"_s);
    Click("Button1");
    EXPECT_EQ(Form->windowTitle(), u"Orvanta — Luis Gómez"_s);
    Click("SaveVisitButton");
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    ASSERT_NE(Form->StoredVisit(), nullptr);

    // Saved: nothing to ask. Everything goes, the split and choices go back to their defaults.
    emit ctrlN->activated();
    EXPECT_TRUE(Questions.size() == 1u) << "only the question that created the patient";
    EXPECT_EQ(Screen(Form.get()), BlankScreen());
    EXPECT_EQ(In("BirthDateEdit")->text(), u""_s);
    EXPECT_EQ(In("RecordNumberEdit")->text(), u""_s);
    EXPECT_FALSE(In("Edit3")->isReadOnly());
    EXPECT_EQ(In("Edit7")->text(), u"30"_s);
    EXPECT_EQ(Form->StoredVisit(), nullptr);
    EXPECT_FALSE(Form->OpenedVisitMoment());
    EXPECT_EQ(Form->windowTitle(), u"Orvanta — nueva valoración"_s);
    EXPECT_EQ(Termo, 0);

    // The next patient's visit carries nothing of the last one's.
    Enter(kWorkedExample);
    In<QPlainTextEdit>("Memo1")->setPlainText(u"Primera consulta."_s);
    Click("SaveVisitButton");
    const QList<TPatient> ana = Register().PatientsNamed(kWorkedExample.Name);
    ASSERT_EQ(ana.size(), 1);
    EXPECT_EQ(ana[0].RecordNumber, u""_s);
    EXPECT_FALSE(ana[0].BirthDate.isValid());
    EXPECT_EQ(Register().PatientVisits(ana[0].Id).at(0).Notes, u"Primera consulta."_s);
}

// Closing, "Nueva valoración" and opening another visit, with and without unsaved work, and
// each answer: what is asked, whether it goes on, and the visits stored afterwards.
TEST_F(OnePatient, UnsavedWorkIsAskedAboutBeforeItGoes)
{
    enum Trigger { tClose, tNew, tOpen };
    struct Case {
        const char* Name;
        Trigger Do;
        bool Changed;
        int Answer;
        bool GoesOn;
        int AnaVisits;
    };
    const Case cases[] = {
        {"close, nothing typed", tClose, false, kCancel, true, 0},
        {"close, save", tClose, true, kSave, true, 1},
        {"close, discard", tClose, true, kDiscard, true, 0},
        {"close, cancel", tClose, true, kCancel, false, 0},
        {"new, nothing typed", tNew, false, kCancel, true, 0},
        {"new, save", tNew, true, kSave, true, 1},
        {"new, discard", tNew, true, kDiscard, true, 0},
        {"new, cancel", tNew, true, kCancel, false, 0},
        {"open, nothing typed", tOpen, false, kCancel, true, 0},
        {"open, save", tOpen, true, kSave, true, 1},
        {"open, discard", tOpen, true, kDiscard, true, 0},
        {"open, cancel", tOpen, true, kCancel, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        NewRegisterFile();
        AddPatient(u"Rosa Díaz"_s, u"R-1"_s, {70});
        if (c.Changed) {
            Enter(kWorkedExample);
            In<QPlainTextEdit>("Memo1")->setPlainText(u"Notas sin guardar."_s);
        }
        const QStringList before = Screen(Form.get());
        Questions.clear();
        ChoiceAnswer = c.Answer;
        Answer = true;

        bool wentOn = false;
        switch (c.Do) {
        case tClose:
            Form->show();
            wentOn = Form->close();
            EXPECT_EQ(Form->isVisible(), !wentOn);
            break;
        case tNew:
            Click("NewAssessmentButton");
            wentOn = Screen(Form.get()) == BlankScreen();
            break;
        case tOpen:
            OpenVisit(OpenRegister(), u"rosa"_s, 0, 0);
            wentOn = In("Edit1")->text() == u"Rosa Díaz"_s;
            break;
        }
        EXPECT_EQ(wentOn, c.GoesOn);
        if (c.Changed) {
            ASSERT_FALSE(Questions.empty());
            EXPECT_EQ(Questions.front(), u"La valoración de «Ana Núñez» no está guardada."_s);
            EXPECT_EQ(Answers, kUnsavedAnswers);
            EXPECT_EQ(DefaultAnswer, kSave);
        } else {
            EXPECT_TRUE(Questions.empty()) << Questions.front().toStdString();
        }
        if (!c.GoesOn)
            EXPECT_EQ(Screen(Form.get()), before);
        EXPECT_EQ(VisitsOf(kWorkedExample.Name), c.AnaVisits);
        if (c.AnaVisits == 1)
            EXPECT_EQ(Register().PatientVisits(Register().PatientsNamed(kWorkedExample.Name)[0].Id)[0].Notes,
                      u"Notas sin guardar."_s);
        EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
    }
}

// A failed save keeps the window open and everything on it.
TEST_F(OnePatient, ASaveThatDoesNotHappenKeepsTheWindowOpen)
{
    Enter(kWorkedExample);
    In("Edit1")->clear();
    In<QPlainTextEdit>("Memo1")->setPlainText(u"Notas."_s);
    Click("Button1");
    const QStringList before = Screen(Form.get());
    ChoiceAnswer = kSave;
    Form->show();
    EXPECT_FALSE(Form->close());
    EXPECT_EQ(Questions, std::vector<QString>{u"La valoración en pantalla no está guardada."_s});
    EXPECT_EQ(Messages.back(), u"Escriba el nombre del paciente para guardar la visita."_s);
    EXPECT_EQ(Screen(Form.get()), before);
    EXPECT_TRUE(Form->isVisible());
    Form->hide();
}

// Saving again a visit opened from the register: unchanged it is already saved; changed, the user
// updates it (its date kept) or saves a new visit dated now, or cancels.
TEST_F(OnePatient, AnOpenedVisitIsUpdatedOrSavedAnewNeverDuplicatedSilently)
{
    const QDateTime opened(QDate(2026, 1, 12), QTime(8, 0));
    const QDateTime now(QDate(2026, 3, 10), QTime(9, 30));
    struct Case {
        const char* Name;
        const char* Weight;  // typed over the opened 69; empty for no change
        int Answer;
        int Visits;
        QList<double> Weights;
        QDateTime ScreenMoment;  // the stored visit the screen holds afterwards
        bool Unsaved;
    };
    const Case cases[] = {
        {"unchanged", "", kCancel, 3, {70, 69, 68}, opened, false},
        {"changed, update", "67,5", 0, 3, {70, 67.5, 68}, opened, false},
        {"changed, new visit", "67,5", 1, 4, {70, 69, 68, 67.5}, now, false},
        {"changed, cancel", "67,5", kCancel, 3, {70, 69, 68}, opened, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        NewRegisterFile();
        const qint64 luis = AddPatient(u"Luis Gómez"_s, u"L-1"_s, {70, 69, 68});
        OpenVisit(OpenRegister(), u"gomez"_s, 0, 1);
        ASSERT_EQ(Form->OpenedVisitMoment(), opened);
        Questions.clear();
        Messages.clear();
        ChoiceAnswer = c.Answer;
        if (*c.Weight)
            In("Edit8")->setText(QString::fromLatin1(c.Weight).replace(u',', QLocale::system().decimalPoint()));
        Click("SaveVisitButton");

        if (*c.Weight) {
            ASSERT_EQ(Questions.size(), 1u);
            EXPECT_EQ(Questions[0], u"La visita de «Luis Gómez» del %1 ha cambiado.\n¿Actualizar esa visita (conserva "
                                    u"su fecha) o guardar una visita nueva con la fecha de ahora?"_s.arg(
                                        ShortMoment(opened)));
            EXPECT_EQ(DefaultAnswer, kCancel);
        } else {
            EXPECT_TRUE(Questions.empty());
            EXPECT_EQ(Messages, std::vector<QString>{u"Esta visita ya está guardada en el registro: Luis Gómez, %1. "
                                                     u"No se añadió otra."_s.arg(ShortMoment(opened))});
        }
        const QList<TVisit> visits = Register().PatientVisits(luis);
        ASSERT_EQ(visits.size(), c.Visits);
        QList<double> weights;
        for (const TVisit& visit : visits)
            weights << visit.Weight;
        EXPECT_EQ(weights, c.Weights);
        EXPECT_EQ(visits[1].Moment, opened) << "an update keeps the visit's date";
        EXPECT_EQ(Form->OpenedVisitMoment(), c.ScreenMoment);
        EXPECT_EQ(Form->HasUnsavedChanges(), c.Unsaved);
        EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
    }
}

// An earlier visit's report, edited or not, is dated as the visit, proposes a dated file name
// and its "Evolución" stops at the visit; after "Visita nueva" it is the new visit's.
TEST_F(OnePatient, TheReportOfAnEarlierVisitFollowsThatVisit)
{
    const QDateTime opened(QDate(2026, 1, 12), QTime(8, 0));
    AddPatient(u"Luis Gómez"_s, u"L-1"_s, {70, 69, 68, 67});
    OpenVisit(OpenRegister(), u"gomez"_s, 0, 1);
    In("Edit8")->setText(u"66"_s);
    In<QPlainTextEdit>("Memo1")->setPlainText(u"Corregido."_s);
    Click("Button3");
    ASSERT_FALSE(Form2.isNull());
    EXPECT_EQ(ReportVisitDate(Form2), u"12/1/2026 8:00"_s);
    EXPECT_EQ(Find<TSaveDialog>(Form2, "SaveDialog1")->FileName(), u"Luis Gómez 2026-01-12.pdf"_s);
    ASSERT_EQ(Form2->PageCount(), 2);
    std::vector<double> weights;
    for (const TProgressPoint& point : Find<TPRProgressChart>(Form2, "PRProgressChart")->Points())
        weights.push_back(point.Weight);
    EXPECT_EQ(weights, (std::vector<double>{70, 69}));

    ChoiceAnswer = 1;
    Click("SaveVisitButton");
    Click("Button3");
    EXPECT_EQ(ReportVisitDate(Form2), u"10/3/2026 9:30"_s);
    EXPECT_EQ(Find<TSaveDialog>(Form2, "SaveDialog1")->FileName(), u"Luis Gómez 2026-03-10.pdf"_s);
    weights.clear();
    for (const TProgressPoint& point : Find<TPRProgressChart>(Form2, "PRProgressChart")->Points())
        weights.push_back(point.Weight);
    EXPECT_EQ(weights, (std::vector<double>{70, 69, 68, 67, 66}));
    EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
}

// Who a visit goes to: the stored "Ana Peña" without a question only when the typed name has the
// same letters apart from case and blanks; a name alike only with accents or ñ/n folded asks.
TEST_F(OnePatient, OnlyTheSameLettersAreTheSamePatientWithoutAQuestion)
{
    struct Case {
        QString Typed;
        int Answer;  // to "¿Es …?", when asked
        bool Asked;
        int PenaVisits;  // of the stored "Ana Peña" afterwards (2 before)
        int Patients;    // in the register afterwards
    };
    const Case cases[] = {
        {u"Ana Peña"_s, kCancel, false, 3, 1},
        {u"ana peña"_s, kCancel, false, 3, 1},
        {u"Ana  Peña "_s, kCancel, false, 3, 1},
        {u"Ana Pena"_s, 0, true, 3, 1},       // "that patient"
        {u"Ana Pena"_s, 1, true, 2, 2},       // "a new patient"
        {u"Ana Pena"_s, kCancel, true, 2, 1}, // the default: nothing saved
        {u"Ana Pèña"_s, kCancel, true, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Typed.toStdString() + " answer " + std::to_string(c.Answer));
        NewRegisterFile();
        const qint64 pena = AddPatient(u"Ana Peña"_s, u"123"_s, {61, 60});
        Questions.clear();
        ChoiceAnswer = c.Answer;
        Enter(kWorkedExample);
        In("Edit1")->setText(c.Typed);
        Click("SaveVisitButton");
        if (c.Asked) {
            EXPECT_EQ(Questions, std::vector<QString>{u"¿Es «Ana Peña», expediente 123, 2 visitas?"_s});
            EXPECT_EQ(Answers, QStringList({u"Ese &paciente"_s, u"Paciente &nuevo «%1»"_s.arg(c.Typed.simplified()),
                                            u"Cancelar"_s}));
            EXPECT_EQ(DefaultAnswer, kCancel);
        } else {
            EXPECT_TRUE(Questions.empty()) << Questions.front().toStdString();
        }
        EXPECT_EQ(Register().Visits(pena).size(), c.PenaVisits);
        EXPECT_EQ(Register().FindPatients(QString()).size(), c.Patients);
        if (c.Patients == 2)
            EXPECT_EQ(Register().FindPatients(QString()).at(1).Name, c.Typed);
        EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
    }
}

// "Guardar visita" asks before it stores grams of a split that does not total 100 %.
TEST_F(OnePatient, ASplitThatDoesNotAddUpIsAskedAboutBeforeSaving)
{
    Enter(kWorkedExample);
    SplitAnswer = false;
    Click("SaveVisitButton");
    EXPECT_EQ(SplitQuestions, std::vector<QString>{u"Los porcentajes suman 90 %. ¿Continuar?"_s});
    EXPECT_TRUE(Questions.empty());
    EXPECT_EQ(VisitsOf(kWorkedExample.Name), 0);
    SplitAnswer = true;
    Click("SaveVisitButton");
    EXPECT_EQ(VisitsOf(kWorkedExample.Name), 1);
    In("Edit7")->setText(u"30"_s);
    ChoiceAnswer = 0;
    Click("SaveVisitButton");
    EXPECT_EQ(SplitQuestions.size(), 2u);
    EXPECT_EQ(Register().PatientVisits(Register().PatientsNamed(kWorkedExample.Name)[0].Id)[0].FatPercent, 30);
}

} // namespace
