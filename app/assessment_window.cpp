#include "assessment_window.h"

#include "application.h"
#include "dialogs.h"
#include "report_window.h"
#include "ui_assessment_window.h"
#include "window_placement.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QValidator>

#include <algorithm>

// Outside any namespace, as Qt requires; the resources live in a static library.
static void InitResources()
{
    Q_INIT_RESOURCE(orvanta);
}

TForm1* Form1 = nullptr;

namespace {

// The numeric fields accept what their key filter accepts, whichever way the text arrives (a
// paste from the mouse, a drop), so a field never holds characters that typing could not enter.
class TNumberFieldValidator : public QValidator {
public:
    TNumberFieldValidator(bool allowPoint, QObject* parent) : QValidator(parent), FAllowPoint(allowPoint) {}

    State validate(QString& input, int&) const override
    {
        const bool valid = std::all_of(input.cbegin(), input.cend(), [this](QChar c) {
            return (c >= u'0' && c <= u'9') || (FAllowPoint && c == u'.');
        });
        return valid ? Acceptable : Invalid;
    }

private:
    bool FAllowPoint;
};

// Keys that edit or move rather than type: they never reach the key filter.
bool IsCommandKey(const QKeyEvent* event)
{
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return true;
    for (const auto command : {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::SelectAll,
                               QKeySequence::Undo, QKeySequence::Redo}) {
        if (event->matches(command))
            return true;
    }
    return false;
}

struct TMarkerPlace {
    int Left;
    int Top;
    int Width;
};

TMarkerPlace MarkerPlace(TInvalidField field)
{
    switch (field) {
    case ifHeight:
        return {78, 74, 60};
    case ifAge:
        return {78, 105, 60};
    case ifSleep:
        return {105, 138, 32};
    case ifWeight:
    case ifNone:
        break;
    }
    return {78, 172, 60};
}

std::int32_t IntegerField(const QLineEdit* edit)
{
    return StrToInt(edit->text().toStdString());
}

}  // namespace

TForm1::TForm1(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm1>())
{
    InitResources();
    ui->setupUi(this);

    FFilteredFields = {{{ui->Edit2, &TForm1::Edit2KeyPress},
                        {ui->Edit3, &TForm1::Edit3KeyPress},
                        {ui->Edit4, &TForm1::Edit4KeyPress},
                        {ui->Edit5, &TForm1::Edit5KeyPress},
                        {ui->Edit6, &TForm1::Edit6KeyPress},
                        {ui->Edit7, &TForm1::Edit7KeyPress},
                        {ui->Edit8, &TForm1::Edit8KeyPress}}};
    for (const TFilteredField& field : FFilteredFields) {
        field.Edit->installEventFilter(this);
        field.Edit->setValidator(new TNumberFieldValidator(field.Edit == ui->Edit8, field.Edit));
    }
    // The marker is drawn beneath the fields and lets clicks through to them.
    ui->Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->Shape1->lower();

    connect(ui->Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(ui->Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    connect(ui->Button3, &QPushButton::clicked, this, Guarded([this] { Button3Click(); }));

    FormCreate();
}

TForm1::~TForm1() = default;

QStringList TForm1::MemoLines() const
{
    return ui->Memo1->toPlainText().split(u'\n');
}

void TForm1::FormCreate()
{
    ui->Edit2->setText(QStringLiteral("0"));
    ui->Edit3->setText(QStringLiteral("0"));
    ui->Edit4->setText(QStringLiteral("0"));
    ui->Edit5->setText(QStringLiteral("55"));
    ui->Edit6->setText(QStringLiteral("15"));
    ui->Edit7->setText(QStringLiteral("20"));
    ui->Edit8->setText(QStringLiteral("0"));

    for (QLabel* label : {ui->Label13, ui->Label14, ui->Label15, ui->Label16, ui->Label17, ui->Label24,
                          ui->Label25, ui->Label26, ui->Label31})
        label->clear();

    ui->RadioButton1->setChecked(true);
    ui->RadioButton3->setChecked(true);
    ui->RadioButton6->setChecked(true);

    Termo = 0;
}

TAssessmentInput TForm1::ReadAssessmentInput() const
{
    TAssessmentInput input;
    input.Height = IntegerField(ui->Edit2);
    input.Age = IntegerField(ui->Edit3);
    input.SleepHours = IntegerField(ui->Edit4);
    input.Weight = WeightFromText(ui->Edit8->text().toStdString());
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

void TForm1::ShowInvalidMarker(TInvalidField field)
{
    if (field == ifNone)
        return;
    const TMarkerPlace place = MarkerPlace(field);
    ui->Shape1->setGeometry(place.Left, place.Top, place.Width, ui->Shape1->height());
    ui->Shape1->show();
}

void TForm1::Button1Click()
{
    ui->Shape1->hide();
    const TAssessmentInput input = ReadAssessmentInput();
    if (const TInvalidField invalid = CheckInputs(input); invalid != ifNone) {
        ShowInvalidMarker(invalid);
        return;
    }

    const TAssessmentResult result = CalculateEnergy(input);
    SetResultText(ui->Label13, FormatResult(result.IdealWeight) + " kg");
    SetResultText(ui->Label14, FormatResult(result.CaloricRequirement) + " KCal");
    SetResultText(ui->Label15, FormatResult(result.BasalValue));
    SetResultText(ui->Label16, FormatResult(result.ActivityValue));
    Termo = result.Thermogenesis;
    SetResultText(ui->Label17, FormatResult(result.Thermogenesis));

    WriteGrams(result.Thermogenesis);

    const double bmi = CalculateBmi(input.Weight, input.Height);
    SetResultText(ui->Label31, FormatResult(bmi) + " " + BmiClassText(bmi, input.Age));
}

void TForm1::Button2Click()
{
    WriteGrams(Termo);
}

void TForm1::Button3Click()
{
    ComposeReport(*this);
}

void TForm1::WriteGrams(double thermogenesis)
{
    // Each percentage converts just before its label is written, so a bad one leaves the
    // labels before it already updated.
    SetResultText(ui->Label24, FormatResult(CalculateMacroGrams(thermogenesis, IntegerField(ui->Edit5), false)));
    SetResultText(ui->Label25, FormatResult(CalculateMacroGrams(thermogenesis, IntegerField(ui->Edit6), false)));
    SetResultText(ui->Label26, FormatResult(CalculateMacroGrams(thermogenesis, IntegerField(ui->Edit7), true)));
}

void TForm1::SetResultText(QLabel* label, const std::string& text)
{
    label->setText(QString::fromStdString(text));
    // The labels grow with their text, so a long result is never cut off.
    const int needed = label->sizeHint().width();
    if (needed > label->width())
        label->resize(needed, label->height());
}

void TForm1::Edit2KeyPress(QChar& key) { NumberKeyPress(key, false); }
void TForm1::Edit3KeyPress(QChar& key) { NumberKeyPress(key, false); }
void TForm1::Edit4KeyPress(QChar& key) { NumberKeyPress(key, false); }
void TForm1::Edit5KeyPress(QChar& key) { NumberKeyPress(key, false); }
void TForm1::Edit6KeyPress(QChar& key) { NumberKeyPress(key, false); }
void TForm1::Edit7KeyPress(QChar& key) { NumberKeyPress(key, false); }
void TForm1::Edit8KeyPress(QChar& key) { NumberKeyPress(key, true); }

void TForm1::NumberKeyPress(QChar& key, bool allowPoint)
{
    const bool accepted = key == u'\b' || (key >= u'0' && key <= u'9') || (allowPoint && key == u'.');
    if (accepted)
        return;
    Dialogs().ShowMessage(this, QStringLiteral("Tecla no valida"));
    key = QChar::Null;
}

bool TForm1::FilterKeyPress(TKeyPressHandler keyPress, const QString& typed)
{
    for (QChar key : typed) {
        (this->*keyPress)(key);
        if (key.isNull())
            return true;
    }
    return false;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto field = std::find_if(FFilteredFields.cbegin(), FFilteredFields.cend(),
                                    [watched](const TFilteredField& f) { return f.Edit == watched; });
    if (field == FFilteredFields.cend())
        return QWidget::eventFilter(watched, event);

    const auto* keyEvent = static_cast<const QKeyEvent*>(event);
    if (IsCommandKey(keyEvent))
        return false;
    // A paste from the keyboard goes through the filter as if its characters were typed.
    if (keyEvent->matches(QKeySequence::Paste))
        return FilterKeyPress(field->KeyPress, QGuiApplication::clipboard()->text());
    return FilterKeyPress(field->KeyPress, keyEvent->text());
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    CentreOnFirstShow(*this, FCentred);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // The main window: closing it ends the program, report windows still open or not.
    if (event->isAccepted())
        QCoreApplication::quit();
}
