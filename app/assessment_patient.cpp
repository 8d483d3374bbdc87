// The assessment window's patient record: the patient panel beside the body fields, the age the
// birth date gives, and the checks of the birth date before a calculation.
#include "assessment_window.h"

#include "dialogs.h"
#include "patient_panel.h"
#include "ui_assessment_window.h"

#include "PdfClock.h"

#include <QLineEdit>

#include <cstdlib>

using namespace Qt::StringLiterals;

namespace {

// Beside the body fields: right of "Horas", below the sex and left of the build.
constexpr QPoint kPanelPlace(174, 140);

QString Years(int years)
{
    return years == 1 ? u"1 año"_s : u"%1 años"_s.arg(years);
}

} // namespace

void TForm1::AddPatientPanel()
{
    FPatientPanel = new TPatientPanel(this);
    FPatientPanel->move(kPanelPlace);
    // At the bottom of the stacking order, so where the panel overlaps its sibling controls they
    // stay visible and clickable.
    FPatientPanel->lower();

    connect(FPatientPanel, &TPatientPanel::BirthDateChanged, this, [this] { AgeFromBirthDate(); });
    // textEdited fires for the user's typing but not for setText, so the age written by
    // AgeFromBirthDate doesn't clear the flag.
    connect(ui->Edit3, &QLineEdit::textEdited, this, [this] { FAgeFromBirthDate = false; });
    for (QLineEdit* edit : {FPatientPanel->BirthDateEdit(), FPatientPanel->RecordNumberEdit()}) {
        connect(edit, &QLineEdit::returnPressed, this, [this] { Button1Click(); });
    }
}

QDate TForm1::VisitDate() const
{
    return Session().VisitDate();
}

std::optional<QDate> TForm1::BirthDate() const
{
    return Session().BirthDate();
}

const TForm1::TStoredVisit* TForm1::StoredVisit() const
{
    return Session().StoredVisit();
}

std::optional<QDateTime> TForm1::OpenedVisitMoment() const
{
    return Session().OpenedVisitMoment();
}

std::optional<qint64> TForm1::RegisterPatientId() const
{
    return Session().RegisterPatientId();
}

void TForm1::AgeFromBirthDate(bool mayChange)
{
    // Ahead of the early returns, so the ranges and the goal box also follow a birth date that was
    // removed.
    ChildAgeChanged();
    QLineEdit* ageField = ui->Edit3;
    const std::optional<QDate> birth = BirthDate();
    const auto lock = [ageField](bool locked) {
        ageField->setReadOnly(locked);
        ageField->setToolTip(locked ? u"Calculada con la fecha de nacimiento."_s : QString());
    };
    // The age stays in the field and FAgeFromBirthDate keeps its value: if it was set, the next
    // date replaces that age however far apart they are.
    if (!birth) {
        lock(false);
        return;
    }
    const int age = AgeInYears(*birth, VisitDate());
    const int shown = ReadAssessmentInput().Age;
    // A typed age more than a year off is kept and left editable: 40 typed against 43 from the
    // date stays, 42 becomes 43. An empty field reads -1 and is filled in. With mayChange false,
    // any difference keeps the field as it is.
    if (shown != age && (!mayChange || (!FAgeFromBirthDate && shown > 0 && std::abs(shown - age) > 1))) {
        lock(false);
        FAgeFromBirthDate = false;
        return;
    }
    FAgeFromBirthDate = true;
    if (shown != age)
        ageField->setText(QString::number(age));
    lock(true);
}

bool TForm1::CheckPatientRecord()
{
    QLineEdit* birthField = FPatientPanel->BirthDateEdit();
    const QString problem = Session().BirthDateProblem();
    // Returns false itself, so a check can end with the refusal in one statement.
    const auto refuse = [&](const QString& message) {
        FrameField(birthField);
        Dialogs().ShowMessage(this, message);
        birthField->setFocus(Qt::OtherFocusReason);
        return false;
    };
    if (!problem.isEmpty())
        return refuse(problem);
    const std::optional<QDate> birth = BirthDate();
    if (!birth)
        return true;
    const int age = AgeInYears(*birth, VisitDate());
    const int typed = ReadAssessmentInput().Age;
    // The same one-year tolerance as in AgeFromBirthDate, so the question comes up just where that
    // method would keep the typed age.
    if (!FAgeFromBirthDate && typed > 0 && std::abs(typed - age) > 1) {
        const int answer = Dialogs().AskChoice(
            this,
            u"La fecha de nacimiento %1 da %2 el %3, pero la edad escrita es %4.\n¿Cuál es la correcta?"_s.arg(
                BirthDateText(*birth), Years(age), BirthDateText(VisitDate()), Years(typed)),
            {u"La &fecha de nacimiento"_s, u"La &edad"_s, u"Cancelar"_s}, 2);
        // The answer is the button's index: 0 takes the date, 1 sends the user back to correct or
        // clear it, anything else cancels.
        if (answer == 1)
            return refuse(u"Fecha de nacimiento: corríjala como dd/mm/aaaa, o bórrela para calcular con la edad "
                          u"escrita."_s);
        if (answer != 0)
            return false;
        // Set before the call below, which would otherwise find the same gap and keep the typed
        // age.
        FAgeFromBirthDate = true;
    }
    AgeFromBirthDate();
    return true;
}
