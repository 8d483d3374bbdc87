// The assessment window's binding of the chosen method: the method column beside the designed
// controls, its checks before a calculation and its results after one.
#include "assessment_calculation.h"
#include "assessment_window.h"
#include "assessment_texts.h"
#include "dialogs.h"
#include "method_panel.h"
#include "current_report_settings.h"
#include "report_texts.h"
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

TMethodPanel* TForm1::AttachMethodPanel()
{
    TForm1& form = *this;
    const int designedWidth = form.width();
    auto* panel = new TMethodPanel(&form);
    const int width = std::max(kPanelWidth, panel->sizeHint().width());
    panel->setGeometry(designedWidth, 36, width, form.height() - 36);
    form.resize(designedWidth + width, form.height());
    return panel;
}

bool TForm1::CheckMethodOnScreen(const TAssessmentInput& input, const std::optional<TChildMeasure>& child)
{
    TForm1& form = *this;
    TMethodPanel& panel = *FMethodPanel;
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

void TForm1::ShowMethodAssessment(const TMethodAssessment& a)
{
    TForm1& form = *this;
    TMethodPanel& panel = *FMethodPanel;
    TAssessment shown = a.Design;
    shown.Grams = a.Grams;
    shown.EnergyApplies = a.EnergyApplies;
    form.ShowAssessment(shown);
    Ui::TForm1& c = form.Controls();
    // The texts a saved visit keeps are the texts shown: one rule for both.
    const TResultTexts texts = ResultTexts(a, CaloriesSuffix(CorrectedTexts()));
    SetLabel(c.Label13, texts.IdealWeight);
    SetLabel(c.Label14, texts.CaloricRequirement);
    SetLabel(c.Label15, texts.BasalValue);
    SetLabel(c.Label16, texts.ActivityValue);
    SetLabel(c.Label17, texts.Thermogenesis);
    // A child's BMI is read against the child's age: z-score, percentile and class.
    form.ShowBmiCaption(a.Child.has_value());
    if (a.Child)
        SetLabel(c.Label31, ChildBmiText(*a.Child));
    // Under 12 months no grams: the method column says why.
    if (!a.SplitApplies) {
        SetLabel(c.Label24, texts.CarbGrams);
        SetLabel(c.Label25, texts.ProteinGrams);
        SetLabel(c.Label26, texts.FatGrams);
    }
    Termo = a.EnergyApplies ? a.Goal.Energy : 0;
    panel.ShowResults(a);
    form.Session().SetResults(a);
    PlanFollowsResults();
}
