// One patient at a time in the assessment window: "Nue&va valoración", the title naming whose
// assessment is on screen, the question before unsaved work is dropped (closing, a new
// assessment, another visit, the desktop's log-out) and saving a visit that came from the register.
#include "assessment_window.h"

#include "application.h"
#include "assessment_visit.h"
#include "dialogs.h"
#include "method_panel.h"
#include "patient_panel.h"
#include "register_session.h"
#include "report_settings.h"
#include "report_texts.h"
#include "ui_assessment_window.h"
#include "visit_differences.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QSessionManager>
#include <QShortcut>

using namespace Qt::StringLiterals;

namespace {

// Tells saved from unsaved work by comparing snapshots of the window: MarkSaved keeps ScreenState
// in FSavedState, and HasUnsavedChanges compares a fresh one with it. Methods that fill the fields
// must therefore call MarkSaved afterwards. FStoredVisit ties the screen to a visit of the
// register and decides whether SaveVisit offers an update or adds a visit. ConfirmUnsavedWork
// stands before anything that replaces the screen and can itself run SaveVisit.
const QString kProgramName = u"Orvanta"_s;

} // namespace

// Button and shortcut belong to the window and go with it. UpdateTitle is called at the end
// because the connection to the name field reports later edits only.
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

    connect(ui->Edit1, &QLineEdit::textChanged, this, &TForm1::UpdateTitle);

    // Logging out of the desktop closes no window: the session manager asks the program first.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager& manager) {
        // Leave to interact is requested only if something is unsaved. When the session manager
        // refuses it, no question may be shown and the log-out continues.
        if (!HasUnsavedChanges() || !manager.allowsInteraction())
            return;
        const bool goOn = ConfirmUnsavedWork();
        // Releases the interaction in either case, before the log-out is cancelled for a user who
        // chose "Cancelar" or whose save failed.
        manager.release();
        if (!goOn)
            manager.cancel();
    });
    UpdateTitle();
}

void TForm1::UpdateTitle()
{
    const QString name = ui->Edit1->text().simplified();
    setWindowTitle(kProgramName + u" — "_s + (name.isEmpty() ? u"nueva valoración"_s : name));
}

// Snapshots are compared item by item, so the fields must be listed in the same order at every
// call. Both panels must exist before the first one is taken.
QStringList TForm1::ScreenState() const
{
    QStringList state;
    for (const QLineEdit* edit : {ui->Edit1, FPatientPanel->BirthDateEdit(), FPatientPanel->RecordNumberEdit(),
                                  ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit8, ui->Edit5, ui->Edit6, ui->Edit7})
        state << edit->text();
    QString choices;
    // One digit for each button in this order: with the first, fourth and sixth checked the text
    // is "100101000".
    for (const QRadioButton* choice : {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->RadioButton4,
                                       ui->RadioButton5, ui->RadioButton6, ui->RadioButton7, ui->RadioButton8,
                                       ui->RadioButton9})
        choices += choice->isChecked() ? u'1' : u'0';
    state << choices << ui->Memo1->toPlainText();
    // The method column: its fields and its choices.
    for (const QLineEdit* edit : FMethodPanel->findChildren<QLineEdit*>())
        state << edit->text();
    for (const QComboBox* box : FMethodPanel->findChildren<QComboBox*>())
        state << QString::number(box->currentIndex());
    return state;
}

void TForm1::MarkSaved()
{
    FSavedState = ScreenState();
}

bool TForm1::HasUnsavedChanges() const
{
    // Compares contents, not edits: a value typed and then put back counts as no change.
    return ScreenState() != FSavedState;
}

// True lets the caller replace the screen. Answer 0 gives the result of the save, 1 drops the
// work, and anything else keeps it.
bool TForm1::ConfirmUnsavedWork()
{
    if (!HasUnsavedChanges())
        return true;
    const QString name = ui->Edit1->text().simplified();
    const QString question = name.isEmpty() ? u"La valoración en pantalla no está guardada."_s
                                             : u"La valoración de «%1» no está guardada."_s.arg(name);
    const int answer = Dialogs().AskChoice(this, question, {u"&Guardar"_s, u"&Descartar"_s, u"Cancelar"_s}, 0);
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

// Asks nothing, so the caller confirms first. MarkSaved comes after all the resets, so the values
// FormCreate and AgeFromBirthDate leave behind are not taken for unsaved work.
void TForm1::ClearAssessment()
{
    ui->Edit1->clear();
    FPatientPanel->Clear();
    FAgeFromBirthDate = false;
    FormCreate();
    ui->Memo1->clear();
    ui->Shape1->hide();
    // Without this the next patient's save would be treated as a change to the visit opened
    // before.
    FStoredVisit.reset();
    AgeFromBirthDate();
    MarkSaved();
    UpdateTitle();
    ui->Edit1->setFocus(Qt::OtherFocusReason);
}

void TForm1::ShowVisit(const TPatient& chosenPatient, const TVisit& chosenVisit)
{
    // Copied first: the caller's patient and visit live in the register window's lists, which
    // saving the work on screen (the answer "Guardar" below) reads anew.
    const TPatient patient = chosenPatient;
    const TVisit visit = chosenVisit;
    if (!ConfirmUnsavedWork())
        return;
    // Keeps the visit's Saved value as it was on opening; UpdateStoredVisit needs it to notice a
    // save from another desk.
    FStoredVisit = TStoredVisit{patient.Id, visit.Id, visit.Moment, patient.Name, visit.Saved};
    ShowVisitInWindow(*this, patient, visit);
    MarkSaved();
    raise();
    activateWindow();
}

void TForm1::SaveVisitClick()
{
    SaveVisit();
}

bool TForm1::ConfirmSplitTotal()
{
    const auto total = ReadMacroSplit().Total();
    // A total of 100 skips the question; 40, 30 and 20 add up to 90 and need a yes.
    return total == 100 || Dialogs().Ask(this, u"Los porcentajes suman %1 %. ¿Continuar?"_s.arg(total));
}

// The checks run from cheap to final: calculation, percentages, name, then the register. False
// leaves the screen as it is, which ConfirmUnsavedWork relies on to stop its caller.
bool TForm1::SaveVisit()
{
    if (!CalculateCurrent() || !ConfirmSplitTotal())
        return false;
    const QString name = ui->Edit1->text().trimmed();
    if (name.isEmpty()) {
        Dialogs().ShowMessage(this, u"Escriba el nombre del paciente para guardar la visita."_s);
        ui->Edit1->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const TStoredVisit* stored = StoredVisit();
    if (!stored)
        return SaveNewVisit(std::nullopt);

    TPatientRegister& reg = FRegisterSession->Register();
    std::optional<TPatient> patient = reg.Patient(stored->PatientId);
    if (!patient || !reg.Visit(stored->VisitId)) {
        // Deleted from the register meanwhile: what is on screen becomes a visit of its own.
        FStoredVisit.reset();
        // Passes no patient even if only the visit was deleted, so the typed data are matched with
        // the register again.
        return SaveNewVisit(std::nullopt);
    }
    // Tested only once the visit is known to exist: an unchanged screen whose visit was deleted
    // must still be saved.
    if (!HasUnsavedChanges()) {
        Dialogs().ShowMessage(this, u"Esta visita ya está guardada en el registro: %1, %2. No se añadió otra."_s.arg(
                                        patient->Name, SpanishDateText(stored->Moment)));
        return true;
    }
    const int answer = Dialogs().AskChoice(
        this,
        u"La visita de «%1» del %2 ha cambiado.\n¿Actualizar esa visita (conserva su fecha) o guardar una visita "
        u"nueva con la fecha de ahora?"_s.arg(patient->Name, SpanishDateText(stored->Moment)),
        {u"&Actualizar la visita"_s, u"Visita &nueva"_s, u"Cancelar"_s}, 2);
    if (answer == 0)
        return UpdateStoredVisit(*stored);
    // The new visit goes to the patient already found, with no search by name.
    if (answer == 1)
        return SaveNewVisit(patient);
    return false;
}

// Writes the screen over the stored visit under its old date, so the visit keeps its place in
// time. The patient's record is settled first, and cancelling there stops before the visit is
// written.
bool TForm1::UpdateStoredVisit(const TStoredVisit& stored)
{
    TPatientRegister& reg = FRegisterSession->Register();
    std::optional<TPatient> patient = reg.Patient(stored.PatientId);
    if (!patient)
        return false;
    TVisit visit = VisitFromWindow(*this, stored.Moment);
    visit.Id = stored.VisitId;
    visit.PatientId = stored.PatientId;
    // The version opened here goes with the visit; if the register holds a later one, UpdateVisit
    // throws EVisitChanged.
    visit.Saved = stored.Saved;
    if (!UpdatePatientRecord(reg, *patient, *this))
        return false;
    for (;;) {
        try {
            reg.UpdateVisit(visit);
            break;
        } catch (const EVisitChanged& changed) {
            // Another desk saved this visit since it was opened here: nothing of either is lost
            // until the user says whose to keep.
            const QStringList lines = VisitDifferences(visit, changed.Current, QLocale());
            const int answer = Dialogs().AskChoice(
                this,
                u"%1\nLo suyo / lo del otro puesto:\n%2\n¿Qué datos de la visita conserva?"_s.arg(
                    QString::fromUtf8(changed.what()), lines.join(u'\n')),
                {u"Conservar los &míos"_s, u"Conservar los del &otro puesto"_s, u"Cancelar"_s}, 0);
            if (answer == 0) {
                // Taking the other desk's version lets the next try overwrite it. A further save
                // made in between throws again, and the user is asked anew with the new
                // differences.
                visit.Saved = changed.Current.Saved;
                continue;
            }
            if (answer == 1) {
                // It is still the same visit, so only its version changes. Showing the other
                // desk's data and marking them saved leaves nothing pending, hence the true below.
                FStoredVisit->Saved = changed.Current.Saved;
                ShowVisitInWindow(*this, *patient, changed.Current);
                MarkSaved();
                FRegisterSession->NotifyVisitsChanged(patient->Id);
                return true;
            }
            return false;
        }
    }
    // Without the new version, the next update from this window would look like a conflict with
    // its own save.
    FStoredVisit->Saved = visit.Saved;
    MarkSaved();
    FRegisterSession->NotifyVisitsChanged(patient->Id);
    Dialogs().ShowMessage(this, u"Visita actualizada en el registro: %1, %2."_s.arg(patient->Name,
                                                                                   SpanishDateText(visit.Moment)));
    return true;
}

// An empty `patient` means it has to be found from the typed data; PatientForVisit may ask the
// user, and an empty answer ends the save with nothing stored.
bool TForm1::SaveNewVisit(std::optional<TPatient> patient)
{
    TVisit visit = VisitFromWindow(*this, MomentOf(Now()));
    TPatientRegister& reg = FRegisterSession->Register();
    if (!patient)
        patient = PatientForVisit(this, reg, TypedPatient(*this, visit.Female));
    if (!patient)
        return false;
    // Id 0 is a patient the register does not have yet, stored in the same call as the visit. An
    // existing patient's Id is put into the visit before it is added.
    if (patient->Id == 0) {
        reg.AddPatientWithVisit(*patient, visit);
    } else {
        if (!UpdatePatientRecord(reg, *patient, *this))
            return false;
        visit.PatientId = patient->Id;
        reg.AddVisit(visit);
    }
    MarkSaved();
    // Ties the screen to the visit just added, so saving again at once reports it as already saved
    // and adds no second one.
    FStoredVisit = TStoredVisit{patient->Id, visit.Id, visit.Moment, patient->Name, visit.Saved};
    FRegisterSession->NotifyVisitsChanged(patient->Id);
    Dialogs().ShowMessage(this, u"Visita guardada en el registro: %1, %2."_s.arg(patient->Name,
                                                                                SpanishDateText(visit.Moment)));
    return true;
}
