// "&PDF": the report of the assessment on screen, composed from the window's session and handed
// to a new report window.
#include "report_window.h"

#include "assessment_window.h"
#include "current_report_settings.h"
#include "dialogs.h"
#include "meal_plan_panel.h"
#include "register_session.h"
#include "ui_report_window.h"

#include <QPointer>

TForm2* ComposeReport(TForm1& AForm, std::optional<TDateTime> AMoment)
{
    const TAssessmentSession& session = AForm.Session();
    // The register only for a patient of it, whose progress page needs the visits.
    const TPatientRegister* reg = session.RegisterPatientId() ? &AForm.RegisterSession().Register() : nullptr;
    // The handout only of a plan made for these results.
    const std::optional<TMealPlanShown>& plan = AForm.MealPlanPanel().Plan();
    std::unique_ptr<TPatientReport> composed = ComposePatientReport(
        session, CurrentReportSettings(), AMoment ? *AMoment : Now(), reg, plan ? &plan->Grid : nullptr);

    // A top-level window of its own (not a child of the assessment window, which would keep it
    // stacked above that one), freed together with the assessment window.
    auto* report = new TForm2();
    QObject::connect(&AForm, &QObject::destroyed, report, [report] { delete report; });
    Form2 = report;
    const QStringList notices = composed->Notices();
    report->SetReport(std::move(composed));
    // No report goes over a register of the program's.
    const QPointer<TRegisterSession> registers = &AForm.RegisterSession();
    report->Controls().SaveDialog1->SetRegisterFileCheck(
        [registers](const QString& path) { return registers && registers->IsProgramRegisterFile(path); });
    report->show();
    for (const QString& notice : notices)
        Dialogs().ShowMessage(report, notice);
    return report;
}
