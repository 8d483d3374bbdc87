// The assessment window's arrangement: the designed page in a scroll area, the tab order, the
// size on a small screen, and the settings and guide commands in the page's corners.
#include "assessment_window.h"

#include "help_texts.h"
#include "meal_plan_panel.h"
#include "method_panel.h"
#include "patient_panel.h"
#include "report_settings.h"
#include "report_settings_dialog.h"
#include "window_flow.h"
#include "ui_assessment_window.h"

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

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
    // "&Calcular" on what was typed; the split and its command, both notes, and the commands that
    // hand the assessment on; the settings and the guide last.
    QList<QWidget*> chain = {ui->Edit1};
    chain << FPatientPanel->Inputs();
    chain << QList<QWidget*>{ui->Edit2,        ui->Edit3,        ui->Edit4,        ui->Edit8,
                             ui->RadioButton1, ui->RadioButton2, ui->RadioButton3, ui->RadioButton4,
                             ui->RadioButton5, ui->RadioButton6, ui->RadioButton7, ui->RadioButton8,
                             ui->RadioButton9};
    chain << FMethodPanel->Inputs();
    chain << QList<QWidget*>{ui->Button1,         ui->Edit5, ui->Edit6, ui->Edit7, ui->Button2, ui->Memo1,
                             ui->InternalNotesMemo, ui->Button3,         ui->SaveVisitButton, ui->PatientsButton};
    for (const char* name : {"NewAssessmentButton", "SettingsButton", "HelpButton"})
        chain << findChild<QWidget*>(QLatin1StringView(name));
    chain << FMealPlanPanel->Inputs();
    ChainTabOrder(chain);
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
