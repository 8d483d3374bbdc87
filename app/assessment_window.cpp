#include "assessment_window.h"

#include "application.h"
#include "assessment_method.h"
#include "assessment_visit.h"
#include "dialogs.h"
#include "help_texts.h"
#include "method_panel.h"
#include "patient_panel.h"
#include "register_session.h"
#include "register_window.h"
#include "report_settings.h"
#include "report_settings_dialog.h"
#include "report_texts.h"
#include "report_window.h"
#include "window_flow.h"
#include "ui_assessment_window.h"
#include "window_placement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLocale>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QMenu>
#include <QToolButton>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

// Outside any namespace, as Qt requires; the resources live in a static library.
static void InitResources()
{
    Q_INIT_RESOURCE(orvanta);
}

TForm1* Form1 = nullptr;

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

TForm1::TForm1(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::TForm1>()), FRegisterSession(std::make_unique<TRegisterSession>())
{
    InitResources();
    ui->setupUi(this);
    ApplyWindowTexts(*ui, CorrectedTexts());

    FilterNumberFields();
    // The marker is drawn beneath the fields and lets clicks through to them.
    ui->Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->Shape1->lower();
    AddPatientPanel();
    FMethodPanel = AttachMethodPanel(*this);
    AddSessionControls();
    PutContentInScrollArea();

    connect(ui->Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(ui->Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    connect(ui->Button3, &QPushButton::clicked, this, Guarded([this] { Button3Click(); }));
    for (QLineEdit* edit : {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit8, ui->Edit5, ui->Edit6, ui->Edit7})
        connect(edit, &QLineEdit::returnPressed, this, Guarded([this] { Button1Click(); }));

    for (QLineEdit* edit : {ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit8})
        connect(edit, &QLineEdit::textChanged, this, &TForm1::InputsChanged);
    for (QRadioButton* choice : {ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->RadioButton4,
                                 ui->RadioButton5, ui->RadioButton6, ui->RadioButton7, ui->RadioButton8,
                                 ui->RadioButton9})
        connect(choice, &QRadioButton::toggled, this, &TForm1::InputsChanged);
    for (QLineEdit* edit : {ui->Edit5, ui->Edit6, ui->Edit7})
        connect(edit, &QLineEdit::textChanged, this, &TForm1::SplitChanged);

    connect(ui->SaveVisitButton, &QPushButton::clicked, this, Guarded([this] { SaveVisitClick(); }));
    connect(ui->PatientsButton, &QPushButton::clicked, this, Guarded([this] { PatientsClick(); }));
    connect(FMethodPanel, &TMethodPanel::ChoiceChanged, this, &TForm1::InputsChanged);

    AddClinicCommands();
    SetTabChain();
    FormCreate();
    MarkSaved();
}

void TForm1::PutContentInScrollArea()
{
    // The designed 566 x 680 do not fit every screen (a laptop at 200 % has 640 x 512 to give), so
    // the controls sit on a page that scrolls once the window is smaller than the design.
    // Moving a widget to another parent drops it from the tab order: SetTabChain sets it once
    // every control is in place.
    const QList<QWidget*> designed = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    auto* scroll = new QScrollArea(this);
    auto* page = new QWidget(scroll);
    page->setObjectName(QStringLiteral("Page"));
    page->setMinimumSize(size());
    for (QWidget* widget : designed) {
        // A move hides the widget: the designed ones show with the window again, the marker not.
        const bool hidden = widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide);
        widget->setParent(page);
        widget->setVisible(!hidden);
    }
    scroll->setObjectName(QStringLiteral("ScrollBox1"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setWidget(page);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);

    // Whichever way a control gets the focus (Tab, a caption's access key, a click on the frame
    // of an invalid field), the page scrolls to show all of it.
    connect(qApp, &QApplication::focusChanged, scroll, [scroll, page](QWidget*, QWidget* now) {
        if (!now || !page->isAncestorOf(now))
            return;
        const QRect rect(now->mapTo(page, QPoint(0, 0)), now->size());
        scroll->ensureVisible(rect.center().x(), rect.center().y(), rect.width() / 2 + 4, rect.height() / 2 + 4);
    });
}

void TForm1::SetTabChain()
{
    // The page as it is read: the patient, the body, the choices and the method column, then
    // "&Calcular" on what was typed; the split and its command, the notes, and the commands that
    // hand the assessment on; the settings and the guide last.
    QList<QWidget*> chain = {ui->Edit1};
    chain << FPatientPanel->Inputs();
    chain << QList<QWidget*>{ui->Edit2,        ui->Edit3,        ui->Edit4,        ui->Edit8,
                             ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->RadioButton4,
                             ui->RadioButton5, ui->RadioButton6, ui->RadioButton7, ui->RadioButton8,
                             ui->RadioButton9};
    chain << FMethodPanel->Inputs();
    chain << QList<QWidget*>{ui->Button1,         ui->Edit5, ui->Edit6, ui->Edit7, ui->Button2, ui->Memo1,
                             ui->Button3,         ui->SaveVisitButton, ui->PatientsButton};
    for (const char* name : {"NewAssessmentButton", "SettingsButton", "HelpButton"})
        chain << findChild<QWidget*>(QLatin1StringView(name));
    ChainTabOrder(chain);
}

TForm1::~TForm1() = default;

std::array<QLabel*, 9> TForm1::ResultLabels() const
{
    return {ui->Label13, ui->Label14, ui->Label15, ui->Label16, ui->Label17,
            ui->Label24, ui->Label25, ui->Label26, ui->Label31};
}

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
    ui->Edit7->setText(QStringLiteral("30"));
    ui->Edit8->setText(QStringLiteral("0"));

    for (QLabel* label : ResultLabels())
        label->clear();

    ui->RadioButton1->setChecked(true);
    ui->RadioButton3->setChecked(true);
    ui->RadioButton6->setChecked(true);

    // A new assessment keeps the method chosen last.
    FMethodPanel->Reset();
    Termo = 0;
    FResultsCurrent = false;
    ShowSplitTotal();
}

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
    FResultsCurrent = true;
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

bool TForm1::CalculateCurrent()
{
    ui->Shape1->hide();
    if (!CheckPatientRecord())
        return false;
    const TAssessmentInput input = ReadAssessmentInput();
    const TMacroSplit split = ReadMacroSplit();
    const std::optional<TChildMeasure> child = ChildOnScreen();
    // A typed age under 19 without a birth date: the body fields are judged as a child's, and the
    // birth date is asked for once they pass (an age of 0 is the untouched field until then).
    const bool minor = !FPatientPanel->HasBirthDate() && input.Age >= 0 && input.Age < AdultBmiAge;
    TInvalidField invalid = CheckInputs(input, child.has_value() || (minor && input.Age > 0));
    if (minor && (invalid == ifNone || invalid == ifAge))
        return AskBirthDateOfMinor();
    if (invalid == ifNone)
        invalid = CheckMacroSplit(split);
    if (invalid != ifNone) {
        ShowInvalidMarker(invalid);
        Dialogs().ShowMessage(
            this, QString::fromStdString(InvalidFieldMessage(invalid, RegionalDecimalSeparator(), child.has_value())));
        FieldOf(invalid)->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (!CheckMethodOnScreen(*this, *FMethodPanel, input, child))
        return false;
    ShowMethodAssessment(*this, *FMethodPanel, AssessWithMethod(input, split, FMethodPanel->ReadChoice(), child));
    return true;
}

void TForm1::Button1Click()
{
    CalculateCurrent();
}

void TForm1::Button2Click()
{
    // With the caloric chain current this recomputes the same chain and only the grams change;
    // with it out of date the grams come from the calories of the inputs on screen, not from Termo.
    CalculateCurrent();
}

void TForm1::Button3Click()
{
    if (CalculateCurrent() && ConfirmSplitTotal())
        ComposeReport(*this, OpenedVisitMoment() ? std::optional(DateTimeValue(*OpenedVisitMoment())) : std::nullopt);
}

void TForm1::PatientsClick()
{
    if (!FRegisterWindow) {
        FRegisterWindow = std::make_unique<TRegisterWindow>(*FRegisterSession);
        connect(FRegisterWindow.get(), &TRegisterWindow::VisitOpened, this,
                [this](const TPatient& patient, const TVisit& visit) { ShowVisit(patient, visit); });
    }
    FRegisterWindow->show();
    FRegisterWindow->raise();
    FRegisterWindow->activateWindow();
    // Shown first, so a register that cannot be opened still leaves its window to work from.
    FRegisterWindow->Refresh();
}

void TForm1::InputsChanged()
{
    for (QLabel* label : ResultLabels())
        label->clear();
    ShowBmiCaption(false);
    if (FMethodPanel) {
        FMethodPanel->ClearResults();
        FMethodPanel->SetDefaultPal(DefaultPal(ReadAssessmentInput().Activity));
    }
    Termo = 0;
    FResultsCurrent = false;
}

void TForm1::SplitChanged()
{
    for (QLabel* label : {ui->Label24, ui->Label25, ui->Label26})
        label->clear();
    FResultsCurrent = false;
    ShowSplitTotal();
}

void TForm1::ShowSplitTotal()
{
    const TMacroSplit split = ReadMacroSplit();
    const bool complete = split.Carbohydrate >= 0 && split.Protein >= 0 && split.Fat >= 0;
    QString text = complete ? QStringLiteral("Total: %1 %").arg(split.Total()) : QStringLiteral("Total: falta un porcentaje");
    // A split that does not add up is flagged so the user sees it; the report and the save ask.
    const bool flagged = !complete || split.Total() != 100;
    if (complete && flagged)
        text += QStringLiteral(" (debe sumar 100 %)");
    ui->Label32->setText(text);
    ui->Label32->setStyleSheet(flagged ? QStringLiteral("color: rgb(255, 0, 0); font-weight: bold;") : QString());
    ui->Label32->adjustSize();
}

void TForm1::SetResultText(QLabel* label, const QString& text)
{
    label->setText(text);
    // The labels grow with their text, so a long result is never cut off.
    const int needed = label->sizeHint().width();
    if (needed > label->width())
        label->resize(needed, label->height());
}

void TForm1::FitOnScreen()
{
    // Not larger than the free area of the screen, frame included; the page scrolls inside, and
    // where the height is cut the width makes room for the scroll bar if it can.
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    const QSize room = screen->availableGeometry().size() - (frameGeometry().size() - size());
    QSize fitted = size().boundedTo(room);
    if (fitted.height() < height())
        fitted.setWidth(std::min(room.width(), width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
    resize(fitted);
}

void TForm1::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!FCentred)
        FitOnScreen();
    CentreOnFirstShow(*this, FCentred);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // Unsaved work is kept unless the user saves or discards it.
    if (!ConfirmUnsavedWork()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    // The main window: closing it ends the program, report windows still open or not.
    if (event->isAccepted())
        QCoreApplication::quit();
}

void TForm1::AddClinicCommands()
{
    // "Configuración…" beside the register's commands; Ctrl+, wherever the focus is.
    QWidget* page = ui->PatientsButton->parentWidget();
    auto* settings = new QPushButton(QStringLiteral("C&onfiguración…"), page);
    settings->setObjectName(QStringLiteral("SettingsButton"));
    settings->setToolTip(QStringLiteral("Clínica, profesional, logotipo, papel y textos del informe (Ctrl+,)"));
    settings->setGeometry(450, 4, 108, 25);
    connect(settings, &QPushButton::clicked, this, [this] {
        TReportSettingsDialog* dialog = OpenReportSettings(this);
        connect(dialog, &TReportSettingsDialog::SettingsChosen, this,
                [this](const TReportSettings& chosen) { ApplyTexts(chosen.Corrected()); });
    });
    auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), this);
    connect(shortcut, &QShortcut::activated, settings, &QPushButton::click);

    // The guide (F1) and "Acerca de Orvanta", from the corner opposite the settings.
    auto* help = new QToolButton(page);
    help->setObjectName(QStringLiteral("HelpButton"));
    help->setText(QStringLiteral("?"));
    help->setToolTip(QStringLiteral("Guía (F1) y Acerca de Orvanta"));
    help->setPopupMode(QToolButton::InstantPopup);
    help->setGeometry(8, 4, 25, 25);
    auto* menu = new QMenu(help);
    menu->addAction(QStringLiteral("&Guía rápida\tF1"), this, [this] { ShowGuide(this); });
    menu->addAction(QStringLiteral("&Acerca de Orvanta"), this, [this] { ShowAbout(this); });
    help->setMenu(menu);
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, [this] { ShowGuide(this); });
}
