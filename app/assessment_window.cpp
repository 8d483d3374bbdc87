#include "assessment_window.h"

#include "application.h"
#include "dialogs.h"
#include "help_texts.h"
#include "meal_plan_panel.h"
#include "method_panel.h"
#include "patient_panel.h"
#include "register_session.h"
#include "register_window.h"
#include "current_report_settings.h"
#include "report_settings_dialog.h"
#include "window_texts.h"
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


TForm1::TForm1(QWidget* parent)
    : QWidget(parent),
      ui(std::make_unique<Ui::TForm1>()),
      FSession(std::make_unique<TAssessmentSession>()),
      FRegisterSession(std::make_unique<TRegisterSession>())
{
    InitResources();
    ui->setupUi(this);
    ApplyWindowTexts(*ui, CorrectedTexts());

    FilterNumberFields();
    // The marker is drawn beneath the fields and lets clicks through to them.
    ui->Shape1->setAttribute(Qt::WA_TransparentForMouseEvents);
    ui->Shape1->lower();
    AddPatientPanel();
    FMethodPanel = AttachMethodPanel();
    AddSessionControls();
    PutContentInScrollArea();
    AddMealPlanPanel();

    connect(ui->Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(ui->Button2, &QPushButton::clicked, this, Guarded([this] { Button2Click(); }));
    connect(ui->Button3, &QPushButton::clicked, this, Guarded([this] { Button3Click(); }));
    for (QLineEdit* edit : {ui->Edit1, ui->Edit2, ui->Edit3, ui->Edit4, ui->Edit8, ui->Edit5, ui->Edit6, ui->Edit7})
        connect(edit, &QLineEdit::returnPressed, this, Guarded([this] { Button1Click(); }));
    // The method column's fields (PAL, adjustment, waist, hip, body fat) calculate on Enter as well.
    for (QWidget* input : FMethodPanel->Inputs())
        if (auto* edit = qobject_cast<QLineEdit*>(input))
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
    FSession->ClearResults();
    FMealPlanPanel->Reset();
    ShowSplitTotal();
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
    if (!CheckMethodOnScreen(input, child))
        return false;
    ShowMethodAssessment(AssessWithMethod(input, split, FMethodPanel->ReadChoice(), child));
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
        connect(FRegisterWindow.get(), &TRegisterWindow::NextVisitRequested, this,
                [this](qint64 patientId) {
                    RunGuarded([&] {
                        NextVisitOf(patientId);
                        return true;
                    });
                });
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
    FSession->ClearResults();
    PlanFollowsResults();
}

void TForm1::SplitChanged()
{
    for (QLabel* label : {ui->Label24, ui->Label25, ui->Label26})
        label->clear();
    FSession->ClearResults();
    PlanFollowsResults();
    ShowSplitTotal();
}

void TForm1::PlanFollowsResults()
{
    if (FMealPlanPanel)
        FMealPlanPanel->SetAssessment(FSession->Results());
}

void TForm1::AddMealPlanPanel()
{
    QWidget* page = ui->PatientsButton->parentWidget();
    FMealPlanPanel = new TMealPlanPanel(page);
    const int top = page->minimumHeight();
    const int height = FMealPlanPanel->sizeHint().height();
    FMealPlanPanel->setGeometry(8, top, width() - 16, height);
    page->setMinimumHeight(top + height + 8);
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
