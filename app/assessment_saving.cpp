// One patient at a time in the assessment window: "Nue&va valoración", the title naming whose
// assessment is on screen, the question before unsaved work is dropped (closing, a new
// assessment, another visit, the desktop's log-out) and saving a visit that came from the register.
#include "assessment_window.h"

#include "application.h"
#include "patient_questions.h"
#include "dialogs.h"
#include "method_panel.h"
#include "patient_panel.h"
#include "register_session.h"
#include "current_report_settings.h"
#include "report_texts.h"
#include "ui_assessment_window.h"
#include "visit_differences.h"

#include "PRDates.h"
#include "patient_dates.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSessionManager>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace {

// Runs the assessment window through FSession, which holds the entry last read from the fields and
// the register visit it belongs to. Session() reads the screen into it before handing it out, so
// checks for unsaved work and the plan of a save follow the current fields, while FSession used
// directly works on the entry last set. Whatever replaces the screen first passes
// ConfirmUnsavedWork, whose answer "Guardar" runs SaveVisit. That calculates, then updates the
// stored visit or adds a new one, and NotifyVisitsChanged passes the change on.
const QString kProgramName = u"Orvanta"_s;

} // namespace

// The button and shortcuts are children of the window, which deletes them. The title is set once
// at the end because textChanged fires only at the next edit of the name.
void TForm1::AddSessionControls()
{
    // Left of "&PDF" in the row of commands, after them in the tab order.
    auto* newButton = new QPushButton(u"Nue&va valoración"_s, this);
    newButton->setObjectName(u"NewAssessmentButton"_s);
    newButton->setGeometry(16, 648, 120, 25);
    newButton->setToolTip(u"Empieza la valoración de otro paciente (Ctrl+N)."_s);
    connect(newButton, &QPushButton::clicked, this, Guarded([this] { NewAssessmentClick(); }));
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_N), this);
    connect(shortcut, &QShortcut::activated, this, Guarded([this] { NewAssessmentClick(); }));
    auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N), this);
    connect(next, &QShortcut::activated, this, Guarded([this] { NextVisitClick(); }));

    connect(ui->Edit1, &QLineEdit::textChanged, this, &TForm1::UpdateTitle);

    // Logging out of the desktop closes no window: the session manager asks the program first.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        // The order matters: allowsInteraction asks the session manager for leave to talk to the
        // user, so it is called only when there is something to ask. Without that leave the
        // log-out goes on with no question.
        if (!HasUnsavedChanges() || !manager.allowsInteraction())
            return;
        const bool goOn = ConfirmUnsavedWork();
        // The leave to interact is handed back whatever the answer; cancel then stops the log-out
        // if the user cancelled or the save failed.
        manager.release();
        if (!goOn)
            manager.cancel();
    });
    UpdateTitle();
}

void TForm1::UpdateTitle()
{
    // Blanks are trimmed and runs of them collapsed, so "  Ana   Peña " gives "Orvanta — Ana
    // Peña", and a name of blanks alone counts as none.
    const QString name = ui->Edit1->text().simplified();
    setWindowTitle(kProgramName + u" — "_s + (name.isEmpty() ? u"nueva valoración"_s : name));
}

// Collects the fields without checking them. Either panel may still be null; its part of the entry
// then keeps the defaults.
TAssessmentEntry TForm1::EntryOnScreen() const
{
    TAssessmentEntry entry;
    entry.Patient.Name = ui->Edit1->text();
    if (FPatientPanel) {
        entry.Patient.BirthDate = FPatientPanel->BirthDateEdit()->text();
        entry.Patient.RecordNumber = FPatientPanel->RecordNumberEdit()->text();
    }
    entry.Input = ReadAssessmentInput();
    entry.Split = ReadMacroSplit();
    if (FMethodPanel) {
        entry.Choice = FMethodPanel->ReadChoice();
        entry.Position = FMethodPanel->MeasuredPosition();
    }
    entry.Notes = ui->Memo1->toPlainText();
    entry.InternalNotes = ui->InternalNotesMemo->toPlainText();
    return entry;
}

// Const, yet it overwrites the session's entry at each call. The reference returned matches the
// screen only until the next edit, so call it again after changing fields.
TAssessmentSession& TForm1::Session() const
{
    FSession->SetEntry(EntryOnScreen());
    return *FSession;
}

// Reads the screen first, so call it after the last field has been filled.
void TForm1::MarkSaved()
{
    Session().MarkSaved();
}

bool TForm1::HasUnsavedChanges() const
{
    return Session().HasUnsavedChanges();
}

// True means the caller may replace the screen: nothing was unsaved, the user chose "Descartar"
// (1), or "Guardar" (0) succeeded. Any other answer counts as "Cancelar".
bool TForm1::ConfirmUnsavedWork()
{
    if (!HasUnsavedChanges())
        return true;
    const int answer = Dialogs().AskChoice(this, Session().UnsavedWorkQuestion(),
                                           {u"&Guardar"_s, u"&Descartar"_s, u"Cancelar"_s}, 0);
    if (answer == 1)
        return true;
    if (answer != 0)
        return false;
    // A failed save (the register unreachable, a refused field) says why and keeps everything.
    return RunGuarded([this] { return SaveVisit(); });
}

void TForm1::NewAssessmentClick()
{
    if (!ConfirmUnsavedWork())
        return;
    ClearAssessment();
}

// Empties the screen without asking, so callers confirm first. FSession->Clear comes after the
// fields are reset, so whatever FormCreate and AgeFromBirthDate leave in them belongs to the entry
// the session starts from.
void TForm1::ClearAssessment()
{
    ui->Edit1->clear();
    FPatientPanel->Clear();
    FAgeFromBirthDate = false;
    FormCreate();
    ui->Memo1->clear();
    ui->InternalNotesMemo->clear();
    ui->Shape1->hide();
    FSession->ForgetStoredVisit();
    AgeFromBirthDate();
    FSession->Clear(EntryOnScreen());
    UpdateTitle();
    ui->Edit1->setFocus(Qt::OtherFocusReason);
}

void TForm1::NextVisitClick()
{
    // The patient comes from the session; when it has none, the message is shown and the screen
    // stays as it is.
    const std::optional<qint64> patient = Session().RegisterPatientId();
    if (!patient) {
        Dialogs().ShowMessage(this, u"La valoración en pantalla no es de un paciente del registro. Para la visita "
                                    u"siguiente de un paciente, ábralo en «Pacientes» o guarde antes su visita."_s);
        return;
    }
    NextVisitOf(*patient);
}

// Every early return comes before ClearAssessment, so a cancelled question or a patient no longer
// in the register leaves the screen untouched.
void TForm1::NextVisitOf(qint64 patientId)
{
    if (!ConfirmUnsavedWork())
        return;
    // Read after the question, because answering "Guardar" may just have changed this patient or
    // added the visit that is now the last.
    TPatientRegister& reg = FRegisterSession->Register();
    const std::optional<TPatient> patient = reg.Patient(patientId);
    if (!patient) {
        Dialogs().ShowMessage(this, u"Ese paciente ya no está en el registro."_s);
        return;
    }
    const QList<TVisitSummary> visits = reg.Visits(patientId);
    std::optional<TVisit> last;
    if (!visits.isEmpty())
        last = reg.Visit(visits.last().Id);
    ClearAssessment();
    // ClearAssessment has just put the emptied screen into the session, so FSession->Entry() is a
    // blank entry here and carries nothing of the previous patient.
    const TAssessmentEntry entry =
        NextVisitEntry(*patient, last, FSession->Entry(), CurrentMoment().date());
    ui->Edit1->setText(entry.Patient.Name);
    FPatientPanel->ShowPatient(*patient);
    WriteAssessmentInput(entry.Input, entry.Split);
    // Measured anew at every visit: the field waits for the day's weight, and a child's length.
    ui->Edit8->clear();
    // A height of 0 means none is known; the field is left empty instead of showing the 0.
    if (entry.Input.Height == 0)
        ui->Edit2->clear();
    FMethodPanel->WriteChoice(entry.Choice);
    ChildAgeChanged();
    FAgeFromBirthDate = patient->BirthDate.isValid();
    AgeFromBirthDate();
    // With no birth date there is nothing to count today's age from, so the age written above is
    // removed and has to be typed.
    if (!patient->BirthDate.isValid())
        ui->Edit3->clear();
    // Remembers whose visit this is, so that SaveNewVisit need not search by name. MarkSaved then
    // takes the prefilled fields as the starting point, and dropping them untouched raises no
    // question.
    FSession->StartNextVisit(*patient);
    MarkSaved();
    UpdateTitle();
    raise();
    activateWindow();
    ui->Edit8->setFocus(Qt::OtherFocusReason);
}

void TForm1::ShowVisit(const TPatient& chosenPatient, const TVisit& chosenVisit)
{
    // Copied first: the caller's patient and visit live in the register window's lists, which
    // saving the work on screen (the answer "Guardar" below) reads anew.
    const TPatient patient = chosenPatient;
    const TVisit visit = chosenVisit;
    if (!ConfirmUnsavedWork())
        return;
    // The session takes the visit before the fields are written, and MarkSaved follows them, so
    // the visit as shown counts as unchanged.
    FSession->Opened(patient, visit);
    ShowVisitFields(patient, visit);
    MarkSaved();
    raise();
    activateWindow();
}

// Nothing depends on the result here; ConfirmUnsavedWork is the caller that needs it.
void TForm1::SaveVisitClick()
{
    SaveVisit();
}

// Percentages of 50, 20 and 25 give 95 and go on only after a yes; exactly 100 passes without a
// question.
bool TForm1::ConfirmSplitTotal()
{
    const auto total = ReadMacroSplit().Total();
    return total == 100 || Dialogs().Ask(this, u"Los porcentajes suman %1 %. ¿Continuar?"_s.arg(total));
}

// True when the work on screen is saved, was already saved, or has given way to another desk's
// version. The calculation runs first so that the results stored fit the fields.
bool TForm1::SaveVisit()
{
    if (!CalculateCurrent() || !ConfirmSplitTotal())
        return false;
    TAssessmentSession& session = Session();
    // A stored visit deleted from the register meanwhile: what is on screen becomes a visit of its own.
    std::optional<TPatient> patient;
    bool storedStillThere = true;
    // The register is consulted only for a named assessment with a stored visit. Otherwise
    // storedStillThere stays true and patient stays empty.
    if (const TStoredVisitRef* stored = session.StoredVisit(); stored && !ui->Edit1->text().trimmed().isEmpty()) {
        TPatientRegister& reg = FRegisterSession->Register();
        patient = reg.Patient(stored->PatientId);
        storedStillThere = patient && reg.Visit(stored->VisitId);
    }
    switch (session.PlanSave(storedStillThere)) {
    case TSaveStep::NeedName:
        Dialogs().ShowMessage(this, u"Escriba el nombre del paciente para guardar la visita."_s);
        ui->Edit1->setFocus(Qt::OtherFocusReason);
        return false;
    case TSaveStep::NewVisit:
        if (!storedStillThere)
            session.ForgetStoredVisit();
        // No patient is passed, so SaveNewVisit finds one from the session or the typed data.
        return SaveNewVisit(std::nullopt);
    case TSaveStep::AlreadySaved:
        Dialogs().ShowMessage(this, u"Esta visita ya está guardada en el registro: %1, %2. No se añadió otra."_s.arg(
                                        patient->Name, SpanishDateText(session.StoredVisit()->Moment)));
        return true;
    case TSaveStep::AskUpdateOrNew:
        break;
    }
    const QDateTime opened = session.StoredVisit()->Moment;
    const int answer = Dialogs().AskChoice(
        this,
        u"La visita de «%1» del %2 ha cambiado.\n¿Actualizar esa visita (conserva su fecha) o guardar una visita "
        u"nueva con la fecha de ahora?"_s.arg(patient->Name, SpanishDateText(opened)),
        {u"&Actualizar la visita"_s, u"Visita &nueva"_s, u"Cancelar"_s}, 2);
    // Updating keeps the visit's date; a new visit goes to the same stored patient. Any other
    // answer saves nothing and returns false.
    if (answer == 0)
        return UpdateStoredVisit(*session.StoredVisit());
    if (answer == 1)
        return SaveNewVisit(patient);
    return false;
}

bool TForm1::UpdateStoredVisit(const TStoredVisit& stored)
{
    TPatientRegister& reg = FRegisterSession->Register();
    std::optional<TPatient> patient = reg.Patient(stored.PatientId);
    if (!patient)
        return false;
    TVisit visit = Session().UpdatedVisit(CaloriesSuffix(CorrectedTexts()));
    // The patient's record goes first: a user who cancels there leaves the stored visit unwritten.
    if (!UpdatePatientRecord(this, reg, *patient, *FSession))
        return false;
    // Repeats only while the user keeps their own data. If the screen's visit has version A and
    // the register holds B, the update throws, the visit takes B's Saved value and is tried again;
    // yet another save in between brings the question back.
    for (;;) {
        try {
            reg.UpdateVisit(visit);
            break;
        } catch (const EVisitChanged& changed) {
            // Another desk saved this visit since it was opened here: nothing of either is lost
            // until the user says whose to keep.
            const int answer = AskWhoseDataToKeep(this, changed, VisitDifferences(visit, changed.Current, QLocale()),
                                                  u"de la visita"_s);
            if (answer == 0) {
                visit.Saved = changed.Current.Saved;
                continue;
            }
            if (answer == 1) {
                // The other desk's visit replaces the one on screen. This counts as success, since
                // screen and register now agree.
                FSession->Opened(*patient, changed.Current);
                ShowVisitFields(*patient, changed.Current);
                MarkSaved();
                FRegisterSession->NotifyVisitsChanged(patient->Id);
                return true;
            }
            return false;
        }
    }
    // The session takes over the version just written, so the next update from this window is
    // checked against it and not against the one first opened.
    FSession->SetStoredVersion(visit.Saved);
    FSession->MarkSaved();
    FRegisterSession->NotifyVisitsChanged(patient->Id);
    Dialogs().ShowMessage(this, u"Visita actualizada en el registro: %1, %2."_s.arg(patient->Name,
                                                                                   SpanishDateText(visit.Moment)));
    return true;
}

bool TForm1::SaveNewVisit(std::optional<TPatient> patient)
{
    // Taken once, so the visit's date, the age check and the comparison of dates below agree even
    // around midnight.
    const QDateTime moment = MomentOf(Now());
    TAssessmentSession& session = Session();
    const bool ageMayBeOutOfDate = session.TypedAgeMayBeOutOfDate(moment);
    // Read before session.Saved ties the session to the new visit and its date.
    const QDate earlierDate = session.VisitDate();
    TVisit visit = session.NewVisit(moment, CaloriesSuffix(CorrectedTexts()));
    visit.SaveKey = session.NewVisitSaveKey();
    TPatientRegister& reg = FRegisterSession->Register();
    // The next visit of a returning patient is theirs, with no question about whom it belongs to.
    if (const std::optional<TPatient> next = session.NextVisitPatient(); !patient && next)
        patient = reg.Patient(next->Id);
    // Also reached when the patient of a next visit has been deleted meanwhile; the typed data
    // then decide whose visit it is.
    if (!patient)
        patient = PatientForVisit(this, reg, session.TypedPatient(visit.Female));
    if (!patient)
        return false;
    // Id 0 marks a patient not yet stored, who is added together with the visit. For a stored one
    // the record is brought up to date first, and cancelling there adds no visit.
    if (patient->Id == 0) {
        reg.AddPatientWithVisit(*patient, visit);
    } else {
        if (!UpdatePatientRecord(this, reg, *patient, session))
            return false;
        visit.PatientId = patient->Id;
        reg.AddVisit(visit);
    }
    session.Saved(*patient, visit);
    // A visit opened from 3 March and saved on 10 June has its age and figures refreshed; one
    // saved again on the same day leaves the screen alone.
    if (earlierDate != moment.date())
        ShowSavedVisitAnew(visit);
    FRegisterSession->NotifyVisitsChanged(patient->Id);
    QString message = u"Visita guardada en el registro: %1, %2."_s.arg(patient->Name, SpanishDateText(visit.Moment));
    if (ageMayBeOutOfDate)
        message += u"\nLa edad escrita, %1, es la de la visita del %2: sin fecha de nacimiento no se puede poner al "
                   u"día. Revísela."_s.arg(visit.Age).arg(SpanishDate(earlierDate));
    Dialogs().ShowMessage(this, message);
    return true;
}

void TForm1::ShowSavedVisitAnew(const TVisit& visit)
{
    // The visit was assessed on its own date, a later one than the visit it came from: the age
    // and a child's figures on screen follow it, so the screen, the register and the report agree.
    if (FSession->BirthDate()) {
        FAgeFromBirthDate = true;
        AgeFromBirthDate();
    }
    TAssessmentInput input = ReadAssessmentInput();
    // The stored age replaces the one read from the field, so the figures are worked out for the
    // age the register holds.
    input.Age = visit.Age;
    const TMethodChoice choice = VisitMethodChoice(visit);
    // If the method refuses these inputs, the results already on screen stay.
    if (MethodRefusal(input, choice, ChildOnScreen()).empty())
        ShowMethodAssessment(AssessWithMethod(input, ReadMacroSplit(), choice, ChildOnScreen()));
    FSession->MarkSaved();
}
