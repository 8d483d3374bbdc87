/*
 * Lets the user choose an energy method, a goal and optional measurements, and shows the results
 * of the assessment made from them. WriteChoice() and ReadChoice() carry a whole choice in and out
 * of the fields, while ShowResults() and ClearResults() fill and empty the lower box.
 * ChoiceChanged is emitted when a value changes for whatever cause, and ChoiceEdited only when the
 * user did it. FWriting is set while the panel itself writes the goal, which would otherwise bring
 * its usual adjustment with it. For a growing child the goal and adjustment are set aside in
 * FHeldGoal and FHeldAdjustment and come back afterwards.
 */
#include "method_panel.h"

#include "assessment_texts.h"
#include "method_texts.h"
#include "who_bmi_for_age_tables.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpressionValidator>
#include <QSettings>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

const QString kMethodKey = u"assessment/method"_s;

// QSettings cannot be copied; returning it as a temporary works because it is built directly in
// the caller's place.
QSettings UserSettings()
{
    return QSettings(u"Orvanta"_s, u"Orvanta"_s);
}

// A field's number: none when empty; NaN when it holds no number, so the range check refuses it.
std::optional<double> FieldNumber(const QLineEdit* edit)
{
    QString text = edit->text().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // A comma and a point are both taken as the decimal mark, whatever the region: "72,5" and
    // "72.5" give 72.5. The validator of NumberField() lets through unfinished text such as a lone
    // "," or "-", and that is what ends as NaN.
    text.replace(u',', u'.');
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    return ok ? value : std::numeric_limits<double>::quiet_NaN();
}

QString FieldText(const std::optional<double>& value)
{
    if (!value)
        return {};
    // Writes the fewest digits that read back as the same number, so a stored value passes through
    // the field and FieldNumber() unchanged: 72.5 is shown as "72,5" where the comma is the
    // decimal mark.
    QString text = QString::number(*value, 'f', QLocale::FloatingPointShortest);
    return text.replace(u'.', QLocale::system().decimalPoint());
}

}  // namespace

TMethodPanel::TMethodPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(u"MethodPanel"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto* choice = new QGroupBox(u"Método y objetivo"_s, this);
    choice->setObjectName(u"MethodChoiceBox"_s);
    auto* choiceForm = new QFormLayout(choice);
    FMethod = new QComboBox(choice);
    FMethod->setObjectName(u"MethodCombo"_s);
    // The row number is cast to TEnergyMethod and back throughout this class, so EnergyMethods()
    // must list the methods in the order of the enum.
    for (const TEnergyMethodInfo& info : EnergyMethods())
        FMethod->addItem(QString::fromUtf8(info.Name), QString::fromLatin1(info.Code));
    auto* methodLabel = new QLabel(u"&Método:"_s, choice);
    methodLabel->setBuddy(FMethod);
    choiceForm->addRow(methodLabel, FMethod);

    FPal = NumberField(u"PalEdit"_s, false);
    FPal->setToolTip(u"Nivel de actividad física, de 1,00 a 2,50; vacío: el de la actividad elegida."_s);
    choiceForm->addRow(u"PAL:"_s, FPal);

    FGoal = new QComboBox(choice);
    FGoal->setObjectName(u"GoalCombo"_s);
    // The rows stand for the values of TGoal by position. Keeping the weight must stay first,
    // since SetGrowing() takes an index above 0 to mean a goal with an adjustment.
    FGoal->addItems({u"Mantener peso"_s, u"Perder peso"_s, u"Ganar peso"_s});
    // Shown while the box is off for a child (no goal selected).
    FGoal->setPlaceholderText(u"no aplica: energía para crecer"_s);
    choiceForm->addRow(u"Objetivo:"_s, FGoal);
    FAdjustment = NumberField(u"AdjustmentEdit"_s, true);
    FAdjustment->setToolTip(u"kcal por día sumadas a la energía total, de -1500 a 1500."_s);
    choiceForm->addRow(u"Ajuste (kcal/día):"_s, FAdjustment);
    layout->addWidget(choice);

    auto* measures = new QGroupBox(u"Medidas (opcionales)"_s, this);
    measures->setObjectName(u"MeasuresBox"_s);
    auto* measuresForm = new QFormLayout(measures);
    FWaist = NumberField(u"WaistEdit"_s, false);
    measuresForm->addRow(u"Cintura (cm):"_s, FWaist);
    FHip = NumberField(u"HipEdit"_s, false);
    measuresForm->addRow(u"Cadera (cm):"_s, FHip);
    FBodyFat = NumberField(u"BodyFatEdit"_s, false);
    FBodyFat->setToolTip(u"Porcentaje de grasa corporal medido, por ejemplo por bioimpedancia."_s);
    measuresForm->addRow(u"Grasa corporal (%):"_s, FBodyFat);
    FPosition = new QComboBox(measures);
    FPosition->setObjectName(u"PositionCombo"_s);
    // Row 0 is lying and row 1 is standing; SetChildAge(), MeasuredPosition() and
    // SetMeasuredPosition() depend on that order.
    FPosition->addItems({u"Medido acostado"_s, u"Medido de pie"_s});
    FPosition->setToolTip(u"Menores de 5 años: cómo se midió la talla. La referencia mide acostado hasta los 2 "
                          u"años y de pie desde entonces; la otra forma se corrige en 0,7 cm."_s);
    FPosition->setEnabled(false);
    // No access key, as its neighbours: every letter of "Talla" is taken by the designed captions
    // ("Peso actua&l", "Gr&asas", "Pacien&tes").
    auto* positionLabel = new QLabel(u"Talla:"_s, measures);
    positionLabel->setBuddy(FPosition);
    measuresForm->addRow(positionLabel, FPosition);
    layout->addWidget(measures);

    auto* results = new QGroupBox(u"Resultado del método"_s, this);
    results->setObjectName(u"MethodResultsBox"_s);
    // A grid, not a form: Qt 6.4's QFormLayout::setRowVisible writes past its row arrays when
    // rows span both columns, and a grid collapses the rows whose widgets are hidden by itself.
    FResultsGrid = new QGridLayout(results);
    FResultsGrid->setColumnStretch(1, 1);
    const auto resultLabel = [results](const QString& name) {
        auto* label = new QLabel(results);
        label->setObjectName(name);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    // A row without a caption spans both columns and gets no entry in FCaptions, which is how
    // SetRow() knows there is no caption to show or hide with the value.
    const auto addRow = [this, results](const QString& caption, QLabel* value) {
        const int row = FResultsGrid->rowCount();
        if (caption.isEmpty()) {
            FResultsGrid->addWidget(value, row, 0, 1, 2);
            return;
        }
        auto* captionLabel = new QLabel(caption, results);
        FResultsGrid->addWidget(captionLabel, row, 0, Qt::AlignLeft | Qt::AlignTop);
        FResultsGrid->addWidget(value, row, 1);
        FCaptions.insert(value, captionLabel);
    };
    FMethodName = resultLabel(u"MethodNameLabel"_s);
    FMethodName->setStyleSheet(u"font-weight: bold;"_s);
    addRow({}, FMethodName);
    FChildReference = resultLabel(u"ChildReferenceLabel"_s);
    addRow(u"IMC para la edad:"_s, FChildReference);
    FResting = resultLabel(u"RestingEnergyLabel"_s);
    addRow(u"Energía en reposo:"_s, FResting);
    FPalResult = resultLabel(u"PalLabel"_s);
    addRow(u"PAL:"_s, FPalResult);
    FTotal = resultLabel(u"TotalEnergyLabel"_s);
    addRow(u"Energía total:"_s, FTotal);
    FGoalEnergy = resultLabel(u"GoalEnergyLabel"_s);
    addRow(u"Para el objetivo:"_s, FGoalEnergy);
    FFloorNote = resultLabel(u"FloorNoteLabel"_s);
    FFloorNote->setStyleSheet(u"color: rgb(200, 0, 0);"_s);
    addRow({}, FFloorNote);
    FSplitNote = resultLabel(u"SplitNoteLabel"_s);
    addRow({}, FSplitNote);
    FHealthyRange = resultLabel(u"HealthyRangeLabel"_s);
    addRow(u"Peso saludable:"_s, FHealthyRange);
    FWaistToHeight = resultLabel(u"WaistToHeightLabel"_s);
    addRow(u"Cintura/estatura:"_s, FWaistToHeight);
    FWaistToHip = resultLabel(u"WaistToHipLabel"_s);
    addRow(u"Cintura/cadera:"_s, FWaistToHip);
    FWaistClass = resultLabel(u"WaistClassLabel"_s);
    addRow(u"Cintura:"_s, FWaistClass);
    FBodyComposition = resultLabel(u"BodyCompositionLabel"_s);
    addRow(u"Masa grasa/magra:"_s, FBodyComposition);
    layout->addWidget(results);
    layout->addStretch(1);

    // The red frame beneath an invalid field, as the window's own marker.
    FMarker = new QFrame(this);
    FMarker->setObjectName(u"MethodMarker"_s);
    FMarker->setStyleSheet(u"QFrame#MethodMarker { background-color: rgb(255, 0, 0); border: 1px solid rgb(0, 0, 0); }"_s);
    // The frame is larger than the field it marks, so clicks on it are passed on to what lies
    // beneath.
    FMarker->setAttribute(Qt::WA_TransparentForMouseEvents);
    FMarker->hide();

    // The PAL field is updated before the signal goes out, because ReadChoice() takes the PAL only
    // from an enabled field and a listener may read the choice at once.
    connect(FMethod, &QComboBox::currentIndexChanged, this, [this] {
        UpdatePalField();
        emit ChoiceChanged();
    });
    // activated comes only from the user's own pick, whereas currentIndexChanged also follows a
    // visit being shown. Remembering the method in the handler above would let an opened visit
    // replace the user's last choice.
    connect(FMethod, &QComboBox::activated, this, [this](int index) {
        RememberMethod(static_cast<TEnergyMethod>(index));
        FMethodChosen = true;
        emit ChoiceEdited();
    });
    connect(FPosition, &QComboBox::currentIndexChanged, this, &TMethodPanel::ChoiceChanged);
    connect(FPosition, &QComboBox::activated, this, [this] {
        FPositionChosen = true;
        emit ChoiceEdited();
    });
    connect(FGoal, &QComboBox::currentIndexChanged, this, &TMethodPanel::GoalChanged);
    connect(FGoal, &QComboBox::activated, this, &TMethodPanel::ChoiceEdited);
    // textChanged also fires when the panel calls setText(), while textEdited fires only for
    // typing; this keeps the two signals of the panel apart in the same way as for the boxes.
    for (QLineEdit* edit : {FPal, FAdjustment, FWaist, FHip, FBodyFat}) {
        connect(edit, &QLineEdit::textChanged, this, &TMethodPanel::ChoiceChanged);
        connect(edit, &QLineEdit::textEdited, this, &TMethodPanel::ChoiceEdited);
    }

    // Keeping the weight adjusts nothing until another goal is chosen.
    FAdjustment->setEnabled(false);
    // Comes last, since it writes to all the fields and so sets off the handlers connected above.
    Reset();
}

// The validator limits only what is typed and says nothing about ranges. "72,5" fits the first
// form and "-500" only the signed one, while "9999" fits both and has to be refused elsewhere if
// it is too large. The fields start as children of the panel and move to their group box when
// added to its form.
QLineEdit* TMethodPanel::NumberField(const QString& name, bool signedInteger)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(name);
    // What can be typed: digits with one decimal mark, or a signed whole number of kcal.
    const QRegularExpression pattern(signedInteger ? u"[-+]?[0-9]{0,5}"_s : u"[0-9]{0,4}([.,][0-9]{0,3})?"_s);
    edit->setValidator(new QRegularExpressionValidator(pattern, edit));
    edit->setMaximumWidth(80);
    return edit;
}

TEnergyMethod TMethodPanel::RememberedMethod()
{
    const QString code = UserSettings().value(kMethodKey).toString();
    // With nothing stored, or a code that is not recognised, the choice falls back to emDesign.
    return MethodFromCode(code.toStdString()).value_or(emDesign);
}

void TMethodPanel::RememberMethod(TEnergyMethod method)
{
    // The method's code is stored and not its row number, so the setting keeps its meaning if the
    // list is reordered.
    UserSettings().setValue(kMethodKey, QString::fromLatin1(MethodInfo(method).Code));
}

// Starts from the method the user last picked, with no PAL, adjustment or measures. The child's
// age is kept, as it belongs to SetChildAge().
void TMethodPanel::Reset()
{
    WriteChoice({RememberedMethod(), std::nullopt, goMantener, std::nullopt, {}});
    // The flag must be cleared before SetChildAge() runs, or the position picked for the previous
    // assessment would be kept instead of the one usual for the age.
    FPositionChosen = false;
    SetChildAge(FChildAgeDays);
}

void TMethodPanel::UseMethod(TEnergyMethod method)
{
    // This does not emit activated, so a method set by the program is neither remembered nor
    // counted as the user's choice.
    FMethod->setCurrentIndex(static_cast<int>(method));
}

// Ages are in days. The box is enabled from day 0 to the last day of the daily table, and proposes
// lying up to day 730 and standing from day 731. A position that was picked by the user or came
// through SetMeasuredPosition() is not overwritten when the age changes.
void TMethodPanel::SetChildAge(std::optional<int> ageDays)
{
    FChildAgeDays = ageDays;
    const bool applies = ageDays && *ageDays >= 0 && *ageDays <= WhoDayTableLastDay;
    FPosition->setEnabled(applies);
    if (applies && !FPositionChosen)
        FPosition->setCurrentIndex(*ageDays <= 730 ? 0 : 1);
}

void TMethodPanel::SetGrowing(bool growing)
{
    // A repeated call must stop here. With growing already set, the boxes are empty, and reading
    // them again would replace the held goal with keeping the weight and lose the held adjustment.
    if (growing == FGrowing)
        return;
    FGrowing = growing;
    // Keeps GoalChanged() from writing the usual adjustment of the goal over the one restored
    // below.
    FWriting = true;
    if (growing) {
        FHeldGoal = static_cast<TGoal>(std::max(0, FGoal->currentIndex()));
        FHeldAdjustment = FieldNumber(FAdjustment);
        // Text that is no number is dropped, so that no NaN is written back to the field later.
        if (FHeldAdjustment && std::isnan(*FHeldAdjustment))
            FHeldAdjustment.reset();
        FGoal->setCurrentIndex(-1);
        FAdjustment->clear();
    } else {
        FGoal->setCurrentIndex(static_cast<int>(FHeldGoal));
        FAdjustment->setText(FHeldGoal == goMantener ? QString() : FieldText(FHeldAdjustment));
    }
    FWriting = false;
    FGoal->setEnabled(!growing);
    // The index is -1 with no goal and 0 for keeping the weight; in both cases there is nothing to
    // adjust.
    FAdjustment->setEnabled(!growing && FGoal->currentIndex() > 0);
    FGoal->setToolTip(growing ? u"Menores de 18 años: la energía es para crecer, sin ajuste por objetivo de peso."_s
                              : QString());
    emit ChoiceChanged();
}

TMeasuredPosition TMethodPanel::MeasuredPosition() const
{
    // The box still shows a row while it is disabled, so its index counts only when the age makes
    // the question apply.
    if (!FPosition->isEnabled())
        return TMeasuredPosition::Unknown;
    return FPosition->currentIndex() == 0 ? TMeasuredPosition::Lying : TMeasuredPosition::Standing;
}

void TMethodPanel::SetMeasuredPosition(TMeasuredPosition position)
{
    // Unknown clears the flag and leaves the row alone, which lets the next SetChildAge() propose
    // a position again.
    FPositionChosen = position != TMeasuredPosition::Unknown;
    if (FPositionChosen)
        FPosition->setCurrentIndex(position == TMeasuredPosition::Lying ? 0 : 1);
}

void TMethodPanel::UpdatePalField()
{
    // The PAL multiplies an equation's resting energy alone: the program's own method has its
    // activity factors, and IOM 2005 gives the total energy with its own PA coefficient.
    const TEnergyMethodInfo& info = MethodInfo(static_cast<TEnergyMethod>(std::max(0, FMethod->currentIndex())));
    // Text in a field that becomes disabled is not erased: it counts again once a method that uses
    // a PAL is chosen, and ReadChoice() skips it until then.
    FPal->setEnabled(info.Formula && !info.GivesTotal);
    FPal->setPlaceholderText(FPal->isEnabled() ? FDefaultPalText : u"no aplica"_s);
}

void TMethodPanel::WriteChoice(const TMethodChoice& choice)
{
    FWriting = true;
    FMethod->setCurrentIndex(static_cast<int>(choice.Method));
    // Called directly because setCurrentIndex() emits nothing when the method is already the one
    // shown.
    UpdatePalField();
    FPal->setText(FieldText(choice.Pal));
    if (FGrowing) {
        // A visit's stored goal stays in the register; a child's figures never use it.
        FHeldGoal = choice.Goal;
        FHeldAdjustment = choice.Adjustment;
    } else {
        FGoal->setCurrentIndex(static_cast<int>(choice.Goal));
        FAdjustment->setText(choice.Goal == goMantener ? QString() : FieldText(choice.Adjustment));
    }
    FWaist->setText(FieldText(choice.Measures.Waist));
    FHip->setText(FieldText(choice.Measures.Hip));
    FBodyFat->setText(FieldText(choice.Measures.BodyFat));
    FWriting = false;
    // Only the user's own pick counts as chosen: a visit saved before this program knew a child's
    // method may hold the program's own, which a child no longer gets.
    FMethodChosen = false;
    // A marker belongs to the text that was refused, and that text has just been replaced.
    HideInvalidMarker();
    // Sent even if no field changed, so listeners can rely on one signal after the whole choice is
    // in place. The ones sent from single fields during the writing may find it half done.
    emit ChoiceChanged();
}

// Returns the numbers as typed, without checking ranges; a field with unreadable text gives NaN,
// which the caller must be ready to refuse. For a growing child the goal reads as keeping the
// weight, whatever is held for later.
TMethodChoice TMethodPanel::ReadChoice() const
{
    TMethodChoice choice;
    choice.Method = static_cast<TEnergyMethod>(std::max(0, FMethod->currentIndex()));
    // A PAL left in the field of a method it does not apply to is not the visit's.
    if (FPal->isEnabled())
        choice.Pal = FieldNumber(FPal);
    choice.Goal = FGrowing ? goMantener : static_cast<TGoal>(std::max(0, FGoal->currentIndex()));
    if (choice.Goal != goMantener)
        choice.Adjustment = FieldNumber(FAdjustment);
    choice.Measures.Waist = FieldNumber(FWaist);
    choice.Measures.Hip = FieldNumber(FHip);
    choice.Measures.BodyFat = FieldNumber(FBodyFat);
    return choice;
}

void TMethodPanel::GoalChanged(int index)
{
    // The index is -1 when SetGrowing() empties the box, and is read here as keeping the weight.
    const auto goal = static_cast<TGoal>(std::max(0, index));
    FAdjustment->setEnabled(!FGrowing && goal != goMantener);
    // A new goal proposes its usual adjustment; a visit being shown brings its own.
    if (!FWriting)
        FAdjustment->setText(goal == goMantener ? QString() : FieldText(DefaultAdjustment(goal)));
    emit ChoiceChanged();
}

void TMethodPanel::SetDefaultPal(double pal)
{
    // The text is kept even while the field is disabled, so UpdatePalField() can show it when a
    // method that takes a PAL is chosen.
    FDefaultPalText = DecimalText(pal, 2);
    FPal->setPlaceholderText(FPal->isEnabled() ? FDefaultPalText : u"no aplica"_s);
}

QList<QWidget*> TMethodPanel::Inputs() const
{
    return {FMethod, FPal, FGoal, FAdjustment, FWaist, FHip, FBodyFat, FPosition};
}

QLineEdit* TMethodPanel::FieldOf(TMethodField field) const
{
    // The switch has no default, so compilers that check enum switches can warn when a new field
    // is added without its case.
    switch (field) {
    case mfPal:
        return FPal;
    case mfAdjustment:
        return FAdjustment;
    case mfWaist:
        return FWaist;
    case mfHip:
        return FHip;
    case mfBodyFat:
        return FBodyFat;
    case mfNone:
        break;
    }
    return nullptr;
}

void TMethodPanel::ShowInvalidMarker(TMethodField field)
{
    QLineEdit* edit = FieldOf(field);
    if (!edit)
        return;
    // The geometry of a field is relative to its group box, so the frame must have the same parent
    // to land around it. A change of parent also hides the frame, which is why show() comes at the
    // end.
    FMarker->setParent(edit->parentWidget());
    const QRect r = edit->geometry();
    // Leaves a border of 2 pixels on the left and 3 on the other sides: a field at (100, 40) of 80
    // by 24 gets a frame at (98, 37) of 85 by 30. lower() then puts the frame behind the field, so
    // only the border is seen.
    FMarker->setGeometry(r.x() - 2, r.y() - 3, r.width() + 5, r.height() + 6);
    FMarker->lower();
    FMarker->show();
}

void TMethodPanel::HideInvalidMarker()
{
    FMarker->hide();
}

void TMethodPanel::SetRow(QLabel* value, const QString& text)
{
    value->setText(text);
    value->setVisible(!text.isEmpty());
    // Hiding the caption along with the value empties the grid row, which then takes up no height.
    if (QLabel* caption = FCaptions.value(value))
        caption->setVisible(!text.isEmpty());
}

void TMethodPanel::ClearResults()
{
    for (QLabel* label : {FChildReference, FResting, FPalResult, FTotal, FGoalEnergy, FFloorNote, FSplitNote, FHealthyRange,
                          FWaistToHeight, FWaistToHip, FWaistClass, FBodyComposition})
        SetRow(label, {});
    // The name is only emptied, not hidden, because ShowResults() sets its text directly without
    // SetRow().
    FMethodName->clear();
    // Clearing these as well keeps ReportLines() from handing out text that belongs to results no
    // longer shown.
    FReportLines.clear();
    FChild.reset();
}

void TMethodPanel::ShowResults(const TMethodAssessment& a)
{
    // The branches below fill only the rows that apply, so without this a row from the previous
    // assessment could stay on screen.
    ClearResults();
    FMethodName->setText(QString::fromUtf8(MethodInfo(a.Method).Name));
    // The goal and the measured body fat are read from the fields and not from the assessment, so
    // this must be called while the fields still hold the inputs the assessment was made from.
    const TMethodChoice choice = ReadChoice();
    FChild = a.Child;
    if (a.Child)
        SetRow(FChildReference, ChildReferenceText(*a.Child));
    if (a.EnergyApplies) {
        // There are three cases: an equation shows its resting energy and PAL, a method with an
        // activity coefficient shows that coefficient in the PAL row, and one with neither leaves
        // both rows hidden.
        if (a.HasRestingEnergy) {
            SetRow(FResting, KcalText(a.RestingEnergy));
            SetRow(FPalResult, DecimalText(a.Pal, 2));
        } else if (a.PhysicalActivity) {
            SetRow(FPalResult, DecimalText(*a.PhysicalActivity, 2) + u" (coeficiente PA de IOM por la actividad)"_s);
        }
        SetRow(FTotal, KcalText(a.TotalEnergy));
        QString goal = KcalText(a.Goal.Energy);
        if (!a.GoalApplies)
            goal = u"no aplica: energía para crecer"_s;
        else if (choice.Goal != goMantener)
            goal += u" ("_s + DecimalText(a.Goal.WeeklyChange, 2) + u" kg por semana)"_s;
        SetRow(FGoalEnergy, goal);
        if (!a.SplitApplies)
            SetRow(FSplitNote, u"Sin reparto en gramos antes de los 12 meses: la leche materna o de fórmula da la "
                               u"energía y los nutrientes del lactante."_s);
        if (a.Goal.Floored)
            SetRow(FFloorNote, u"El ajuste no baja de "_s + GoalFloorText(a) + u": se toma "_s + KcalText(a.Goal.Energy) +
                                   u"."_s);
    } else {
        SetRow(FTotal, u"no aplica"_s);
    }

    // A child's healthy weights are those of BMI-for-age at the child's height and age.
    FCaptions.value(FHealthyRange)->setText(a.Child ? u"Peso saludable\npara la talla y la edad:"_s
                                                    : u"Peso saludable:"_s);
    SetRow(FHealthyRange, a.Child ? ChildHealthyWeightText(*a.Child) : AdultHealthyRangeText(a));
    if (a.Measures.Waist)
        SetRow(FWaistClass, ClassifiedText(*a.Measures.Waist, 1, u" cm"_s));
    if (a.Measures.WaistToHeight)
        SetRow(FWaistToHeight, ClassifiedText(*a.Measures.WaistToHeight, 2));
    if (a.Measures.WaistToHip)
        SetRow(FWaistToHip, ClassifiedText(*a.Measures.WaistToHip, 2));
    // The masses are shown only when a body fat percentage is in its field, besides being present
    // in the assessment.
    if (a.Measures.FatMass && a.Measures.LeanMass && choice.Measures.BodyFat)
        SetRow(FBodyComposition, DecimalText(*a.Measures.FatMass, 1) + u" kg / "_s + DecimalText(*a.Measures.LeanMass, 1) +
                                     u" kg"_s);
    FReportLines = MethodReportLines(a, choice);
}

QStringList TMethodPanel::ReportLines() const
{
    return FReportLines;
}
