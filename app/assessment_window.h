// The assessment window: the patient's data, the three commands and the result labels.
#pragma once

#include "assessment_calculation.h"
#include "assessment_session.h"
#include "method_assessment.h"
#include "register_records.h"

#include <QDateTime>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>
#include <string>

namespace Ui {
class TForm1;
}
class QLabel;
class QLineEdit;
class TPatientPanel;
class TMethodPanel;
class TMealPlanPanel;
class TRegisterSession;
class TRegisterWindow;
struct TPatient;
struct TVisit;

class TForm1 : public QWidget {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // Every control under its design name, for the commands and for composing the report.
    Ui::TForm1& Controls() { return *ui; }
    const Ui::TForm1& Controls() const { return *ui; }
    // The notes, one entry per paragraph of Memo1.
    QStringList MemoLines() const;

    // Sets the defaults of a new window; the constructor runs it.
    void FormCreate();
    // "&Calcular" (also Enter in a field): CalculateCurrent.
    void Button1Click();
    // "Calcular &Equilibrio": the grams of the current percentages, never split from a calorie
    // figure of other inputs.
    void Button2Click();
    // "&PDF": calculates from what is on screen, then composes the report; nothing on invalid input.
    void Button3Click();
    // "&Guardar visita": calculates, then saves the assessment as a visit of the patient named in
    // Edit1, creating the patient after a question. A failed save leaves the window as it was.
    void SaveVisitClick();
    // The save itself: true once what is on screen is stored (saved now, or already saved).
    bool SaveVisit();
    // "Nue&va valoración" (Ctrl+N): after asking about unsaved work, a blank assessment for the
    // next patient; the stored visit is forgotten.
    void NewAssessmentClick();
    // Clears the patient, every input, the notes and the results, and puts the choices and the
    // split back to their defaults, with no question.
    void ClearAssessment();
    // "Nueva visita de este paciente" (Ctrl+Shift+N): the next visit of the register's patient on
    // screen (opened from the register or saved in this session); see NextVisitOf.
    void NextVisitClick();
    // After asking about unsaved work, a new assessment of the register's patient `patientId`:
    // their record, sex, an adult's height, the last visit's method, goal and split, the age on
    // today's date from the birth date; weight, measures, results and notes empty. Saving it adds
    // a visit of theirs and never asks whether to update another.
    void NextVisitOf(qint64 patientId);
    // "Pacien&tes": shows the register window.
    void PatientsClick();

    // Shows a visit of the register, after asking when the user's changes on screen are not saved.
    void ShowVisit(const TPatient& patient, const TVisit& visit);
    // Shows `visit` of `patient` with no question: the name, birth date and record number, every
    // field, choice, percentage, the notes and the results; Termo becomes the visit's daily
    // calories and the invalid-field marker is hidden.
    void ShowVisitFields(const TPatient& patient, const TVisit& visit);
    // Shows an assessment of the inputs on screen: the program's labels (its chain only for its own
    // method; the grams follow the goal's energy), Termo, and the method column's results.
    void ShowMethodAssessment(const TMethodAssessment& assessment);

    // Whether what is on screen (patient, inputs, choices, notes) differs from what was last
    // saved or opened, or from a blank assessment.
    bool HasUnsavedChanges() const;
    // Asks "La valoración de «…» no está guardada." when it is not: true to go on (saved, or
    // discarded), false when the user cancels or the save did not happen.
    bool ConfirmUnsavedWork();
    // The title: whose assessment is on screen.
    void UpdateTitle();
    // A split of the calories that does not total 100 % asks "Los porcentajes suman 90 %.
    // ¿Continuar?" ("No" is the default); true to go on.
    bool ConfirmSplitTotal();

    // The visit of the register that the screen holds (opened, or just saved), edited or not.
    using TStoredVisit = TStoredVisitRef;
    // That visit while the name on screen is still its patient's (apart from case and blanks);
    // none for a new assessment or once the name names someone else.
    const TStoredVisit* StoredVisit() const;
    // The stored visit's moment: the report's date. Empty for a new assessment (dated now).
    std::optional<QDateTime> OpenedVisitMoment() const;
    // The patient of the stored visit. Its report adds the patient's progress up to that visit.
    std::optional<qint64> RegisterPatientId() const;

    // The patient's record: birth date and record number.
    TPatientPanel& PatientPanel() const { return *FPatientPanel; }
    // The date of the assessment on screen: the stored visit's, or today's for a new one.
    QDate VisitDate() const;
    // The birth date typed in the patient panel when it is a usable one (from 1900 up to the
    // visit's date); empty when none is typed or the text is no such date.
    std::optional<QDate> BirthDate() const;

    // The assessment without its widgets, brought up to date with what is on screen: every
    // decision about it (stale results, unsaved work, what a save does, the age on the visit's
    // date) is the session's.
    TAssessmentSession& Session() const;

    // The patient register, opened when first needed.
    TRegisterSession& RegisterSession() { return *FRegisterSession; }
    // The register window; null until "Pacien&tes" first opens it.
    TRegisterWindow* RegisterWindow() const { return FRegisterWindow.get(); }

    // Computes from what is on screen exactly as "&Calcular" does, so that the result labels are
    // current; or frames the first invalid field, tells the user what to type there and returns false.
    bool CalculateCurrent();
    // True while the result labels show the assessment of the inputs on screen. Editing any input
    // or choice clears the results it changes.
    bool ResultsCurrent() const { return FSession->ResultsCurrent(); }

    // Key filters of the numeric fields. A refused character is announced with "Tecla no valida"
    // and replaced by the null character, which drops it.
    void Edit2KeyPress(QChar& key);
    void Edit3KeyPress(QChar& key);
    void Edit4KeyPress(QChar& key);
    void Edit5KeyPress(QChar& key);
    void Edit6KeyPress(QChar& key);
    void Edit7KeyPress(QChar& key);
    void Edit8KeyPress(QChar& key);

    // The one reader and the one writer of the inputs. A field that holds no number reads as a
    // value outside its range (-1, or 0 for the weight), which the checks refuse.
    TAssessmentInput ReadAssessmentInput() const;
    TMacroSplit ReadMacroSplit() const;
    // Fills every input field and choice; the results then clear as after typing.
    void WriteAssessmentInput(const TAssessmentInput& input, const TMacroSplit& split);
    // The one writer of the result labels: shows an assessment of the inputs on screen and makes
    // the results current. Termo follows the final caloric value.
    void ShowAssessment(const TAssessment& assessment);
    // The current weight written as the results write numbers ("62,5" with the decimal comma).
    QString WeightText() const;

    // Frames the field with the red marker.
    void ShowInvalidMarker(TInvalidField field);
    // Frames any field of the window: a few pixels around it, in its own parent.
    void FrameField(QWidget* edit);
    // A usable birth date locks the age field, which shows the age on the visit's date; without
    // one the age is typed. With `mayChange` false (a stored visit just shown) the age field keeps
    // its text and is locked only when it agrees; a typed age that disagrees by more than a year
    // is left for the calculation to ask about.
    void AgeFromBirthDate(bool mayChange = true);

    // The column of the energy method, the goal and the body measures (method_panel.h).
    TMethodPanel& MethodPanel() const { return *FMethodPanel; }
    // "Plan de alimentación", below the designed controls (meal_plan_panel.h).
    TMealPlanPanel& MealPlanPanel() const { return *FMealPlanPanel; }

    // A child or adolescent on screen: a usable birth date and an age on the visit's date under
    // 229 months, with how the length was measured. None for an adult or without a birth date.
    std::optional<TChildMeasure> ChildOnScreen() const;
    // The BMI's caption: "IMC para la edad (OMS):" for a child, the adult one otherwise.
    void ShowBmiCaption(bool child);
    // The window's texts in the chosen spelling; a child's result on screen keeps its caption.
    void ApplyTexts(bool corrected);
    // The method column follows the child's age (the measuring position under five years).
    void ChildAgeChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    using TKeyPressHandler = void (TForm1::*)(QChar&);

    // The method column, placed to the right of the designed controls; the window grows to hold it.
    TMethodPanel* AttachMethodPanel();
    // Frames the first field of the column out of its range, or tells why the method cannot assess
    // these inputs; false then, and the results stay as they were. A method only remembered from an
    // earlier assessment that refuses this patient gives way to FallbackMethod (a child's equation
    // for a child) without a word; one the user picked for this patient is refused with its reason.
    bool CheckMethodOnScreen(const TAssessmentInput& input, const std::optional<TChildMeasure>& child);
    struct TFilteredField {
        QLineEdit* Edit;
        TKeyPressHandler KeyPress;
    };

    // Puts the key filter and a validator of the same characters on the numeric fields.
    void FilterNumberFields();
    void NumberKeyPress(QChar& key, bool allowPoint);
    bool FilterKeyPress(TKeyPressHandler keyPress, const QString& typed);
    void PutContentInScrollArea();
    // Tab goes through the window in reading order (window_flow.h).
    void SetTabChain();
    // "Configuración…" and its key.
    void AddClinicCommands();
    void FitOnScreen();
    QLineEdit* FieldOf(TInvalidField field) const;
    std::array<QLabel*, 9> ResultLabels() const;
    double WeightOnScreen() const;
    // An input or choice changed: every result is out of date.
    void InputsChanged();
    // A percentage changed: the grams are out of date, the caloric chain is not.
    void SplitChanged();
    void ShowSplitTotal();
    static void SetResultText(QLabel* label, const QString& text);
    // The patient panel, put beside the body fields and hooked to the age field.
    void AddPatientPanel();
    // "Nue&va valoración", the title that follows the name, and the desktop's log-out.
    void AddSessionControls();
    // What the user has entered, read from the fields: the session's entry.
    TAssessmentEntry EntryOnScreen() const;
    // What is on screen now counts as saved (or opened, or blank).
    void MarkSaved();
    // A new visit of the typed patient (after the questions that find it); false when not saved.
    bool SaveNewVisit(std::optional<TPatient> patient);
    // A new visit saved on a later day than the one it came from: the screen shows its own date's
    // age and figures.
    void ShowSavedVisitAnew(const TVisit& visit);
    // Writes the screen over the stored visit, its date kept; false when not saved.
    bool UpdateStoredVisit(const TStoredVisit& stored);
    // The patient record's part of a calculation: refuses a birth date that is no usable date
    // (framed, with a message), and fills the age from a good one, asking first when it disagrees
    // with a typed age by more than a year. False when the calculation must stop.
    bool CheckPatientRecord();
    // Under 19 years the BMI is read by age, which needs the birth date: frames the birth-date
    // field and asks for it; false, since the calculation stops.
    bool AskBirthDateOfMinor();

    std::unique_ptr<Ui::TForm1> ui;
    std::unique_ptr<TAssessmentSession> FSession;
    TPatientPanel* FPatientPanel = nullptr;
    // The age field holds what the birth date gave, not what the user typed.
    bool FAgeFromBirthDate = false;
    TMethodPanel* FMethodPanel = nullptr;
    TMealPlanPanel* FMealPlanPanel = nullptr;
    // The plan follows the session's results, whichever way they were set or cleared.
    void PlanFollowsResults();
    // Puts the plan below the designed page, which grows to hold it.
    void AddMealPlanPanel();
    std::array<TFilteredField, 7> FFilteredFields{};
    // The field whose key the filter judges now (none when a handler is called directly).
    QLineEdit* FKeyField = nullptr;
    bool FCentred = false;
    // The register window is declared after the session it shows, so it goes first.
    std::unique_ptr<TRegisterSession> FRegisterSession;
    std::unique_ptr<TRegisterWindow> FRegisterWindow;
};

// The main window, set by main().
extern TForm1* Form1;

// The assessment on screen as a new visit at `moment`, as the session makes it: the age and a
// child's figures on that moment's date, the results computed again at full precision.
TVisit VisitFromWindow(const TForm1& form, const QDateTime& moment);
