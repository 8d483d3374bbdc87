// The assessment window's fields and result labels: the one reader and the one writer of the
// inputs, the results shown, and the red frame around a field to correct.
#include "assessment_window.h"

#include "ui_assessment_window.h"
#include "current_report_settings.h"
#include "report_texts.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRadioButton>

namespace {

struct TMarkerPlace {
    int Left;
    int Top;
    int Width;
};

// The designed frames of the four body fields; any other field is framed the same way around its
// own rectangle.
TMarkerPlace MarkerPlace(TInvalidField field, const QRect& edit)
{
    switch (field) {
    case ifHeight:
        return {78, 74, 60};
    case ifAge:
        return {78, 105, 60};
    case ifSleep:
        return {105, 138, 32};
    case ifWeight:
        return {78, 172, 60};
    default:
        break;
    }
    return {edit.x() - 2, edit.y() - 3, edit.width() + 5};
}

// A field without a number reads as -1, outside the range of every integer field.
std::int32_t IntegerField(const QLineEdit* edit)
{
    return IntegerFromText(edit->text().toStdString()).value_or(-1);
}

// A result as the labels show it: the "#.##" pattern, with "0" where the pattern leaves the
// label empty, so a calculated label is never blank.
QString ResultNumber(double value)
{
    const std::string text = FormatResult(value);
    return text.empty() ? QStringLiteral("0") : QString::fromStdString(text);
}

// The marker lies beneath the field it frames, in the field's own parent (the percentages sit in
// their group box).
void PlaceMarker(QWidget* marker, const QWidget* edit, const TMarkerPlace& place)
{
    if (marker->parentWidget() != edit->parentWidget())
        marker->setParent(edit->parentWidget());
    marker->lower();
    marker->setGeometry(place.Left, place.Top, place.Width, marker->height());
    marker->show();
}

const QString kNotApplicable = QStringLiteral("no aplica");

}  // namespace

double TForm1::WeightOnScreen() const
{
    QString text = ui->Edit8->text();
    if (QLocale::system().decimalPoint() == u',')
        text.replace(u',', u'.');
    return WeightFromText(text.toStdString());
}

QString TForm1::WeightText() const
{
    const double weight = WeightOnScreen();
    return weight > 0 ? ResultNumber(weight) : ui->Edit8->text();
}

TAssessmentInput TForm1::ReadAssessmentInput() const
{
    TAssessmentInput input;
    input.Height = IntegerField(ui->Edit2);
    input.Age = IntegerField(ui->Edit3);
    input.SleepHours = IntegerField(ui->Edit4);
    input.Weight = WeightOnScreen();
    input.Female = ui->RadioButton1->isChecked();

    if (ui->RadioButton3->isChecked())
        input.Build = bdDelgada;
    else if (ui->RadioButton4->isChecked())
        input.Build = bdMedia;
    else
        input.Build = bdRobusta;

    if (ui->RadioButton6->isChecked())
        input.Activity = alLigera;
    else if (ui->RadioButton7->isChecked())
        input.Activity = alModerada;
    else if (ui->RadioButton8->isChecked())
        input.Activity = alActiva;
    else
        input.Activity = alMuyActiva;
    return input;
}

TMacroSplit TForm1::ReadMacroSplit() const
{
    return {IntegerField(ui->Edit5), IntegerField(ui->Edit6), IntegerField(ui->Edit7)};
}

void TForm1::WriteAssessmentInput(const TAssessmentInput& input, const TMacroSplit& split)
{
    ui->Edit2->setText(QString::number(input.Height));
    ui->Edit3->setText(QString::number(input.Age));
    ui->Edit4->setText(QString::number(input.SleepHours));
    ui->Edit8->setText(ResultNumber(input.Weight));
    (input.Female ? ui->RadioButton1 : ui->RadioButton2)->setChecked(true);
    QRadioButton* const builds[] = {ui->RadioButton3, ui->RadioButton4, ui->RadioButton5};
    builds[input.Build]->setChecked(true);
    QRadioButton* const activities[] = {ui->RadioButton6, ui->RadioButton7, ui->RadioButton8, ui->RadioButton9};
    activities[input.Activity]->setChecked(true);
    ui->Edit5->setText(QString::number(split.Carbohydrate));
    ui->Edit6->setText(QString::number(split.Protein));
    ui->Edit7->setText(QString::number(split.Fat));
}

void TForm1::ShowAssessment(const TAssessment& assessment)
{
    // Where the ideal-weight formula gives no positive weight, the chain and the grams after it
    // are no figures at all: they say so instead of showing negative calories.
    const auto figure = [applies = assessment.EnergyApplies](double value, QStringView suffix = {}) {
        return applies ? ResultNumber(value).append(suffix) : kNotApplicable;
    };
    const TAssessmentResult& energy = assessment.Energy;
    SetResultText(ui->Label13, figure(energy.IdealWeight, u" kg"));
    SetResultText(ui->Label14, figure(energy.CaloricRequirement, CaloriesSuffix(CorrectedTexts())));
    SetResultText(ui->Label15, figure(energy.BasalValue));
    SetResultText(ui->Label16, figure(energy.ActivityValue));
    SetResultText(ui->Label17, figure(energy.Thermogenesis));
    SetResultText(ui->Label24, figure(assessment.Grams.Carbohydrate));
    SetResultText(ui->Label25, figure(assessment.Grams.Protein));
    SetResultText(ui->Label26, figure(assessment.Grams.Fat));
    SetResultText(ui->Label31, QString::fromStdString(FormatResult(assessment.Bmi) + " " + assessment.BmiClass));
    Termo = assessment.EnergyApplies ? energy.Thermogenesis : 0;
    TMethodAssessment results;
    results.Design = assessment;
    results.Grams = assessment.Grams;
    results.EnergyApplies = assessment.EnergyApplies;
    FSession->SetResults(results);
    PlanFollowsResults();
}

QLineEdit* TForm1::FieldOf(TInvalidField field) const
{
    switch (field) {
    case ifHeight:
        return ui->Edit2;
    case ifAge:
        return ui->Edit3;
    case ifSleep:
        return ui->Edit4;
    case ifWeight:
        return ui->Edit8;
    case ifCarbohydrate:
        return ui->Edit5;
    case ifProtein:
        return ui->Edit6;
    case ifFat:
        return ui->Edit7;
    case ifNone:
        break;
    }
    return nullptr;
}

void TForm1::ShowInvalidMarker(TInvalidField field)
{
    if (QLineEdit* edit = FieldOf(field))
        PlaceMarker(ui->Shape1, edit, MarkerPlace(field, edit->geometry()));
}

void TForm1::FrameField(QWidget* edit)
{
    PlaceMarker(ui->Shape1, edit, MarkerPlace(ifNone, edit->geometry()));
}

void TForm1::SetResultText(QLabel* label, const QString& text)
{
    label->setText(text);
    // The labels grow with their text, so a long result is never cut off.
    const int needed = label->sizeHint().width();
    if (needed > label->width())
        label->resize(needed, label->height());
}

