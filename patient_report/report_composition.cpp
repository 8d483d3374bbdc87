// The patient's report of an assessment: the clinic's header, the patient's line, the result
// lines in the chosen spelling, the method's section, the notes and the patient's progress page.
#include "patient_report.h"

#include "assessment_session.h"
#include "assessment_texts.h"
#include "clinical_document.h"
#include "growth_page.h"
#include "meal_plan_page.h"
#include "method_texts.h"
#include "patient_dates.h"
#include "report_layout.h"
#include "report_settings.h"
#include "report_texts.h"
#include "ui_report_sheet.h"

#include "PReport.h"

using namespace Qt::StringLiterals;

// Builds the report step by step on one sheet, and the order matters: layout first, then the
// clinic's identity, then the text, since wrapping and fitting read the widths and heights set
// before. Without ARegister or AMealPlan (null) the report goes without their page. In the branch
// for the design's texts AMealPlan is not used.
std::unique_ptr<TPatientReport> ComposePatientReport(const TAssessmentSession& ASession,
                                                     const TReportSettings& ASettings, TDateTime AMoment,
                                                     const TPatientRegister* ARegister,
                                                     const TMealGrid* AMealPlan)
{
    auto report = std::make_unique<TPatientReport>();
    Ui::TReportSheet& r = report->Sheet();
    const TAssessmentEntry& entry = ASession.Entry();
    // A session without results gives an empty assessment here, so the report is still composed.
    const TMethodAssessment results = ASession.Results().value_or(TMethodAssessment{});
    const QString& name = entry.Patient.Name;

    ApplyPaper(r, ASettings.Paper);
    report->SetFileName(ProposedReportFileName(name, AMoment));
    if (ASettings.Corrected()) {
        // This goes before ApplyIdentity, which places the contact lines from the body's bottom
        // edge that this call moves.
        ApplyDocumentLayout(r, ClinicalReportTitle());
        report->SetAlwaysNumbered(true);
        report->SetRunningTitle(ClinicalReportTitle(), name);
        if (const QString notice = ApplyIdentity(r, ASettings, name); !notice.isEmpty())
            report->AddNotice(notice);
        const TClinicalReportBody body = ClinicalReportBody(ASession, ASettings, MomentOf(AMoment));
        AddTextPages(*report, body.Paragraphs, body.Headings, body.SignatureFrom);
        if (AMealPlan)
            AddMealPlanPage(*report, *AMealPlan, DefaultExchangeTable());
    } else {
        if (const QString notice = ApplyIdentity(r, ASettings, name); !notice.isEmpty())
            report->AddNotice(notice);
        r.PRLabel3->SetCaption(ReportDateText(AMoment));
        // Empty when the name fits beside the date. Otherwise the cut name's full text and a blank
        // line open the body.
        QStringList body = FitPatientLine(r, u"Nombre del Paciente: "_s + name);
        TResultLines lines = DesignResultLines(entry, results);
        if (results.Child)
            lines.Figures = ChildReportLines(*results.Child);
        body += lines.Joined();
        QList<qsizetype> headings;
        // The heading's index is the body's size before the section is appended: after 12
        // paragraphs the section's first line is paragraph 12.
        if (const QStringList method = MethodReportLines(results, entry.Choice); !method.isEmpty()) {
            // Its first line, "Método y medidas", heads the section.
            headings << body.size();
            body += method;
        }
        body += entry.Notes.split(u'\n');
        AddTextPages(*report, body, headings);
    }
    // The progress page needs both a patient kept in the register and the register to read the
    // visits from.
    if (const std::optional<qint64> patient = ASession.RegisterPatientId(); patient && ARegister)
        AddPatientProgressPage(*report, *ARegister, *patient, ASession.OpenedVisitMoment());
    return report;
}
