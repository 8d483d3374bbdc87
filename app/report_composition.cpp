// "&PDF": the report window's pages composed from the assessment window: the clinic's header,
// the patient's line, the result lines in the chosen spelling, the method's section, the notes and
// the patient's progress page.
#include "report_window.h"

#include "assessment_window.h"
#include "child_assessment.h"
#include "growth_page.h"
#include "method_panel.h"
#include "progress_page.h"
#include "register_session.h"
#include "report_layout.h"
#include "report_settings.h"
#include "report_texts.h"
#include "ui_assessment_window.h"
#include "ui_report_window.h"

#include "PReport.h"

using namespace Qt::StringLiterals;

namespace {

QString SexWord(const Ui::TForm1& c)
{
    return c.RadioButton1->isChecked() ? QStringLiteral("Femenino") : QStringLiteral("Masculino");
}

QString BuildWord(const Ui::TForm1& c)
{
    if (c.RadioButton3->isChecked())
        return QStringLiteral("Delgada");
    if (c.RadioButton4->isChecked())
        return QStringLiteral("Media");
    return QStringLiteral("Robusta");
}

QString ActivityWord(const Ui::TForm1& c)
{
    if (c.RadioButton6->isChecked())
        return QStringLiteral("Ligera");
    if (c.RadioButton7->isChecked())
        return QStringLiteral("Moderada");
    if (c.RadioButton8->isChecked())
        return QStringLiteral("Activa");
    return QStringLiteral("Muy Activa");
}

// The nine result lines; the runs of blanks line the columns up in the report's font. The weight
// is written as the results write their numbers.
TResultLines ResultLines(const Ui::TForm1& c, const QString& weight)
{
    return {
        .Body = {u"Estatura:   "_s + c.Edit2->text() + u" cms   "_s + u"     Edad:       "_s + c.Edit3->text() +
                     u"       Sueño:      "_s + c.Edit4->text() + u"         Peso actual:    "_s + weight + u"kg"_s,
                 u"Sexo:       "_s + SexWord(c) + u"     "_s + u"Complexión: "_s + BuildWord(c) + u"     "_s +
                     u"Actividad:  "_s + ActivityWord(c)},
        .Figures = {u"Indice de Masa Corporal:  "_s + c.Label31->text() + u"       Peso ideal:              "_s +
                        c.Label13->text(),
                    u"Requerimientos Caloricos: "_s + c.Label14->text() + u"       Valor Calorico Basal:    "_s +
                        c.Label15->text(),
                    u"Actividad Física:            "_s + c.Label16->text() + u"       Termogenesis:            "_s +
                        c.Label17->text()},
        .Split = {u"Hidratos de Carbono:     "_s + c.Edit5->text() + u"   ----  "_s + c.Label24->text(),
                  u"Proteinas:                       "_s + c.Edit6->text() + u"   ----  "_s + c.Label25->text(),
                  u"Grasas:                          "_s + c.Edit7->text() + u"   ----  "_s + c.Label26->text(),
                  QStringLiteral(" ")},
    };
}

} // namespace

TForm2* ComposeReport(TForm1& AForm, std::optional<TDateTime> AMoment)
{
    // A top-level window of its own (not a child of the assessment window, which would keep it
    // stacked above that one), freed together with the assessment window.
    auto* report = new TForm2();
    QObject::connect(&AForm, &QObject::destroyed, report, [report] { delete report; });
    Form2 = report;

    const Ui::TForm1& c = AForm.Controls();
    Ui::TForm2& r = report->Controls();
    const TReportSettings settings = CurrentReportSettings();
    ApplyPaper(r, settings.Paper);
    // The moment the report speaks of, shown as its date: a visit's, or now.
    const TDateTime reportDate = AMoment ? *AMoment : Now();
    r.PRLabel1->SetCaption(c.Label27->text());
    ApplyIdentity(r, settings, c.Edit1->text());
    r.PRLabel3->SetCaption(settings.Corrected() ? SpanishDateText(reportDate) : ReportDateText(reportDate));
    QStringList body = FitPatientLine(r, u"Nombre del Paciente: "_s + c.Edit1->text());
    r.SaveDialog1->SetFileName(ProposedReportFileName(c.Edit1->text(), reportDate));
    TResultLines results =
        settings.Corrected() ? CorrectedResultLines(c, AForm.WeightText()) : ResultLines(c, AForm.WeightText());
    if (const std::optional<TChildFigures>& child = AForm.MethodPanel().ChildResults())
        results.Figures = ChildReportLines(*child);
    body += results.Joined();
    QList<qsizetype> headings;
    if (const QStringList method = AForm.MethodPanel().ReportLines(); !method.isEmpty()) {
        // Its first line, "Método y medidas", heads the section.
        headings << body.size();
        body += method;
    }
    body += AForm.MemoLines();
    AddTextPages(*report, body, headings);
    if (const std::optional<qint64> patient = AForm.RegisterPatientId())
        AddPatientProgressPage(*report, AForm.RegisterSession().Register(), *patient, AForm.OpenedVisitMoment());

    report->show();
    return report;
}
