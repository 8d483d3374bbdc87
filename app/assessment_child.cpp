// The assessment window's child: BMI-for-age from the birth date, the birth date asked for under
// 19 years, the caption of the BMI, and what the age changes around it: the macronutrient ranges
// and the goal box.
#include "assessment_window.h"

#include "assessment_texts.h"
#include "child_growth.h"
#include "dialogs.h"
#include "method_panel.h"
#include "patient_panel.h"
#include "current_report_settings.h"
#include "window_texts.h"
#include "ui_assessment_window.h"

#include <QLabel>
#include <QLineEdit>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

QString RangeText(const TPercentRange& range)
{
    return u"(%1-%2)"_s.arg(range.Low).arg(range.High);
}

const QString kBirthDateForMinors = u"Para menores de 19 años indique la fecha de nacimiento"_s;

// The adult caption of the BMI in the spelling the window uses now.
QString AdultBmiCaption()
{
    const bool corrected = CorrectedTexts();
    for (int i = 0; i < WindowTextCount(); ++i) {
        const TWindowText& text = WindowTexts()[i];
        if (std::strcmp(text.Control, "Label30") == 0)
            return QString::fromUtf8(corrected ? text.Corrected : text.Design);
    }
    return u"Indice de Masa Corporal:"_s;
}

}  // namespace

std::optional<TChildMeasure> TForm1::ChildOnScreen() const
{
    return Session().Child();
}

void TForm1::ChildAgeChanged()
{
    if (!FMethodPanel)
        return;
    const std::optional<TChildMeasure> child = ChildOnScreen();
    FMethodPanel->SetChildAge(child ? std::optional(child->AgeDays) : std::nullopt);
    // Without a child on screen the adult's ranges and goal hold (a minor's birth date is asked
    // for before any calculation).
    const int age = child ? Session().AgeFromBirthDate().value_or(AdultBmiAge) : AdultBmiAge;
    FMethodPanel->SetGrowing(age < GoalFromAge);
    const std::optional<TMacroRanges> ranges = MacroRangesForAge(age);
    const QString why = ranges ? QString() : u"Menores de 12 meses: sin reparto de macronutrientes."_s;
    const std::pair<QLabel*, TPercentRange TMacroRanges::*> labels[] = {
        {ui->Label21, &TMacroRanges::Carbohydrate}, {ui->Label22, &TMacroRanges::Protein}, {ui->Label23, &TMacroRanges::Fat}};
    for (const auto& [label, member] : labels) {
        label->setText(ranges ? RangeText((*ranges).*member) : u"(-)"_s);
        label->setToolTip(why);
    }
}

bool TForm1::AskBirthDateOfMinor()
{
    QLineEdit* birthField = FPatientPanel->BirthDateEdit();
    FrameField(birthField);
    Dialogs().ShowMessage(this, kBirthDateForMinors);
    birthField->setFocus(Qt::OtherFocusReason);
    return false;
}

void TForm1::ApplyTexts(bool corrected)
{
    const bool child = ui->Label30->text() == ChildBmiCaption();
    ApplyWindowTexts(*ui, corrected);
    ShowBmiCaption(child);
}

void TForm1::ShowBmiCaption(bool child)
{
    QLabel* caption = ui->Label30;
    const QString text = child ? ChildBmiCaption() : AdultBmiCaption();
    if (caption->text() == text)
        return;
    // The caption keeps its right edge beside the figure, as the corrected captions do.
    const int right = caption->x() + caption->width();
    caption->setText(text);
    const int width = std::max(caption->sizeHint().width(), 118);
    caption->setGeometry(std::max(2, right - width), caption->y(), width, caption->height());
}
