// The assessment window: the patient's data, the three commands and the result labels.
#pragma once

#include "assessment_calculation.h"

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
    // "Pacien&tes": shows the register window.
    void PatientsClick();

    // Shows a visit of the register, after asking when the user's changes on screen are not saved.
    // Until an input is changed, the report carries the visit's date.
    void ShowVisit(const TPatient& patient, const TVisit& visit);
    const std::optional<QDateTime>& OpenedVisitMoment() const { return FOpenedVisitMoment; }
    // The patient of the register whose visit the window shows, opened or just saved; none once
    // the name is changed. Its report adds the patient's progress.
    const std::optional<qint64>& RegisterPatientId() const { return FRegisterPatientId; }

    // The patient register, opened when first needed.
    TRegisterSession& RegisterSession() { return *FRegisterSession; }
    // The register window; null until "Pacien&tes" first opens it.
    TRegisterWindow* RegisterWindow() const { return FRegisterWindow.get(); }

    // Computes from what is on screen exactly as "&Calcular" does, so that the result labels are
    // current; or frames the first invalid field, tells the user what to type there and returns false.
    bool CalculateCurrent();
    // True while the result labels show the assessment of the inputs on screen. Editing any input
    // or choice clears the results it changes.
    bool ResultsCurrent() const { return FResultsCurrent; }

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    using TKeyPressHandler = void (TForm1::*)(QChar&);
    struct TFilteredField {
        QLineEdit* Edit;
        TKeyPressHandler KeyPress;
    };

    void NumberKeyPress(QChar& key, bool allowPoint);
    bool FilterKeyPress(TKeyPressHandler keyPress, const QString& typed);
    void PutContentInScrollArea();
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

    std::unique_ptr<Ui::TForm1> ui;
    std::array<TFilteredField, 7> FFilteredFields{};
    bool FResultsCurrent = false;
    bool FCentred = false;
    std::optional<QDateTime> FOpenedVisitMoment;
    std::optional<qint64> FRegisterPatientId;
    // The user changed an input since the window was filled from a visit or saved as one.
    bool FUnsavedChanges = false;
    // The register window is declared after the session it shows, so it goes first.
    std::unique_ptr<TRegisterSession> FRegisterSession;
    std::unique_ptr<TRegisterWindow> FRegisterWindow;
};

// The main window, set by main().
extern TForm1* Form1;
