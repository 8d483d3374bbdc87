#include "assessment_method.h"

#include "assessment_calculation.h"
#include "assessment_window.h"
#include "child_assessment.h"
#include "dialogs.h"
#include "method_panel.h"
#include "ui_assessment_window.h"

#include "PatientRegister.h"

#include <QLabel>
#include <QLineEdit>

#include <algorithm>

namespace {

// The column's width beside the designed 566 pixels, at least: wider when its controls need
// it, as the method box does for the longest method's whole name.
constexpr int kPanelWidth = 300;

void SetLabel(QLabel* label, const QString& text)
{
    label->setText(text);
    // The labels grow with their text, as the window's own results do.
    const int needed = label->sizeHint().width();
    if (needed > label->width())
        label->resize(needed, label->height());
}

} // namespace

TMethodPanel* AttachMethodPanel(TForm1& form)
{
    const int designedWidth = form.width();
    auto* panel = new TMethodPanel(&form);
    const int width = std::max(kPanelWidth, panel->sizeHint().width());
    panel->setGeometry(designedWidth, 36, width, form.height() - 36);
    form.resize(designedWidth + width, form.height());
    return panel;
}

bool CheckMethodOnScreen(TForm1& form, TMethodPanel& panel, const TAssessmentInput& input,
                         const std::optional<TChildMeasure>& child)
{
    panel.HideInvalidMarker();
    if (!panel.MethodChosenHere() && !MethodRefusal(input, panel.ReadChoice(), child).empty())
        panel.UseMethod(FallbackMethod(input, child));
    const TMethodChoice choice = panel.ReadChoice();
    if (const TMethodField invalid = CheckMethodChoice(choice); invalid != mfNone) {
        panel.ShowInvalidMarker(invalid);
        Dialogs().ShowMessage(&form, QString::fromStdString(MethodFieldMessage(invalid, RegionalDecimalSeparator())));
        panel.FieldOf(invalid)->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (const std::string refusal = MethodRefusal(input, choice, child); !refusal.empty()) {
        Dialogs().ShowMessage(&form, QString::fromStdString(refusal));
        return false;
    }
    return true;
}

void ShowMethodAssessment(TForm1& form, TMethodPanel& panel, const TMethodAssessment& a)
{
    TAssessment shown = a.Design;
    shown.Grams = a.Grams;
    shown.EnergyApplies = a.EnergyApplies;
    form.ShowAssessment(shown);
    Ui::TForm1& c = form.Controls();
    // The program's chain belongs to its own method; another method's figures are in the column.
    if (a.Method != emDesign || !a.Design.EnergyApplies) {
        for (QLabel* label : {c.Label14, c.Label15, c.Label16, c.Label17})
            SetLabel(label, QStringLiteral("no aplica"));
    }
    if (!a.Design.EnergyApplies)
        SetLabel(c.Label13, QStringLiteral("no aplica"));
    // A child's BMI is read against the child's age: z-score, percentile and class.
    form.ShowBmiCaption(a.Child.has_value());
    if (a.Child)
        SetLabel(c.Label31, ChildBmiText(*a.Child));
    Termo = a.EnergyApplies ? a.Goal.Energy : 0;
    panel.ShowResults(a);
}

TMethodChoice VisitMethodChoice(const TVisit& visit)
{
    TMethodChoice choice;
    choice.Method = MethodFromCode(visit.Method.toStdString()).value_or(emDesign);
    choice.Pal = visit.Pal;
    choice.Goal = visit.Goal >= goMantener && visit.Goal <= goGanar ? static_cast<TGoal>(visit.Goal) : goMantener;
    choice.Adjustment = visit.Adjustment;
    choice.Measures = {visit.Waist, visit.Hip, visit.BodyFat};
    return choice;
}

void StoreMethodInVisit(const TMethodChoice& choice, const TMethodAssessment& a, TVisit& visit)
{
    visit.Method = QString::fromLatin1(MethodInfo(choice.Method).Code);
    visit.Pal = choice.Method == emDesign ? std::nullopt : choice.Pal;
    visit.Goal = choice.Goal;
    visit.Adjustment = choice.Goal == goMantener ? std::nullopt : std::optional(a.Goal.Adjustment);
    visit.Waist = choice.Measures.Waist;
    visit.Hip = choice.Measures.Hip;
    visit.BodyFat = choice.Measures.BodyFat;
    visit.DailyEnergy = a.EnergyApplies ? a.Goal.Energy : 0;
    visit.CarbGrams = a.Grams.Carbohydrate;
    visit.ProteinGrams = a.Grams.Protein;
    visit.FatGrams = a.Grams.Fat;
}
