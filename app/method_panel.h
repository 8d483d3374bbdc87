// The assessment window's column for the method: the energy method ("&Método:", remembered for the
// next assessment), the physical activity level, the goal with its daily adjustment, the optional
// waist, hip and body-fat measures, and the method's results.
#pragma once

#include "method_assessment.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

class QComboBox;
class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;

class TMethodPanel : public QWidget {
    Q_OBJECT
public:
    explicit TMethodPanel(QWidget* parent = nullptr);

    // The choice on screen. An empty field is no value (the default PAL, the goal's default
    // adjustment, no measure); a field that holds no number reads as NaN, which the checks refuse.
    TMethodChoice ReadChoice() const;
    // Shows a stored choice (a visit's); the remembered method stays as it was.
    void WriteChoice(const TMethodChoice& choice);
    // A new assessment: the remembered method, no PAL, keeping the weight, no measures.
    void Reset();

    // The method chosen last by the user, kept in the user's settings; the program's own when none.
    static TEnergyMethod RememberedMethod();
    static void RememberMethod(TEnergyMethod method);

    // The PAL the activity choice gives, shown in the empty PAL field.
    void SetDefaultPal(double pal);

    // The method on screen was picked by the user for this assessment, not merely remembered from
    // an earlier one or brought by a visit.
    bool MethodChosenHere() const { return FMethodChosen; }
    // Puts a method on screen for this patient without remembering it for the next one.
    void UseMethod(TEnergyMethod method);

    // The child's age in days while the window assesses BMI-for-age, none otherwise: "Talla:"
    // ("Medido acostado" / "Medido de pie") applies under five years, and until the user picks one
    // it follows the reference's own way for the age (lying under 731 days).
    void SetChildAge(std::optional<int> ageDays);
    // Under 18 the energy is for growing: the goal box is off ("no aplica: energía para crecer")
    // and the choice reads as keeping the weight; the goal on screen before comes back after.
    void SetGrowing(bool growing);
    bool Growing() const { return FGrowing; }

    // How the length or height was measured; Unknown where the choice does not apply.
    TMeasuredPosition MeasuredPosition() const;
    void SetMeasuredPosition(TMeasuredPosition position);

    QLineEdit* FieldOf(TMethodField field) const;
    // The inputs in the order they are read, top to bottom: the window's tab chain takes them so.
    QList<QWidget*> Inputs() const;
    // Frames the field with a red marker beneath it, like the window's own fields.
    void ShowInvalidMarker(TMethodField field);
    void HideInvalidMarker();

    // The results of an assessment of the inputs on screen; ClearResults empties them.
    void ShowResults(const TMethodAssessment& assessment);
    void ClearResults();

    // The report's section "Método y medidas" of the results shown: empty for the program's own
    // method keeping the weight without measures, so that such a report stays as it always was.
    QStringList ReportLines() const;
    // The BMI-for-age of the results shown, for the report; none for an adult.
    const std::optional<TChildFigures>& ChildResults() const { return FChild; }

signals:
    // Any input of the panel changed, by the user or not: the results are out of date.
    void ChoiceChanged();
    // The user changed an input.
    void ChoiceEdited();

private:
    QLineEdit* NumberField(const QString& name, bool signedInteger);
    void GoalChanged(int index);
    // Enables the PAL where the chosen method multiplies a resting energy by it.
    void UpdatePalField();
    void SetRow(QLabel* value, const QString& text);

    QComboBox* FMethod = nullptr;
    QLineEdit* FPal = nullptr;
    QComboBox* FGoal = nullptr;
    QLineEdit* FAdjustment = nullptr;
    QLineEdit* FWaist = nullptr;
    QLineEdit* FHip = nullptr;
    QLineEdit* FBodyFat = nullptr;
    QComboBox* FPosition = nullptr;
    QFrame* FMarker = nullptr;

    QGridLayout* FResultsGrid = nullptr;
    QHash<QLabel*, QLabel*> FCaptions;   // a result and its caption, shown and hidden together
    QLabel* FMethodName = nullptr;
    QLabel* FResting = nullptr;
    QLabel* FPalResult = nullptr;
    QLabel* FTotal = nullptr;
    QLabel* FGoalEnergy = nullptr;
    QLabel* FFloorNote = nullptr;
    QLabel* FSplitNote = nullptr;
    QLabel* FChildReference = nullptr;
    QLabel* FHealthyRange = nullptr;
    QLabel* FWaistToHeight = nullptr;
    QLabel* FWaistToHip = nullptr;
    QLabel* FWaistClass = nullptr;
    QLabel* FBodyComposition = nullptr;

    QStringList FReportLines;
    std::optional<TChildFigures> FChild;
    bool FWriting = false;
    bool FMethodChosen = false;
    bool FGrowing = false;
    // The goal of the box while it is off for a child, shown again for an adult.
    TGoal FHeldGoal = goMantener;
    std::optional<double> FHeldAdjustment;
    // The user picked the measuring position; otherwise it follows the age.
    bool FPositionChosen = false;
    std::optional<int> FChildAgeDays;
    // The PAL of the activity choice, shown in the empty PAL field where the method uses one.
    QString FDefaultPalText;
};
