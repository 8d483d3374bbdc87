// A patient's report as composed: the sheet (the page and its items, laid out as they print) and
// the report's pages, each a body shown on the sheet in turn. The report window previews, saves
// and prints what it is handed; nothing here is a window.
#pragma once

#include "PdfClock.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Ui {
class TReportSheet;
}
class QWidget;
class TPRPage;
class TPReport;
class TPatientRegister;
class TAssessmentSession;
struct TReportSettings;
struct TMealGrid;

class TPatientReport {
public:
    TPatientReport();
    ~TPatientReport();
    TPatientReport(const TPatientReport&) = delete;
    TPatientReport& operator=(const TPatientReport&) = delete;

    // Every item of the sheet under its design name.
    Ui::TReportSheet& Sheet() { return *FSheet; }
    const Ui::TReportSheet& Sheet() const { return *FSheet; }
    TPRPage& Page() const;
    TPReport& Driver() const;

    // The report is a sequence of pages on the sheet's page, each with the page's header and
    // footers and a body of its own. A body is switched on (true) before its page prints or
    // shows, and off (false) when another page takes over; it shows and hides its own items.
    // Pages print in the order they were added, and "Página i de n" on each counts them all.
    using TPageBody = std::function<void(bool AShown)>;
    void AddPage(TPageBody ABody);
    int PageCount() const { return static_cast<int>(FPages.size()); }
    // The page on the sheet now, from 0 (-1 before the first page).
    int CurrentPage() const { return FCurrentPage; }
    void ShowPage(int AIndex);
    // Puts every page on the sheet in turn, from AFirst to ALast, for AVisit to print it; the
    // page that was on it comes back afterwards, also when AVisit throws.
    void ForEachPage(const std::function<void(int AIndex)>& AVisit, int AFirst = 0, int ALast = -1);

    // Whether a report of one page says "Página 1 de 1" too (by default only longer ones number
    // their pages).
    void SetAlwaysNumbered(bool AAlways);

    // The corrected texts' header: ATitle on the first page, and on the others the title with
    // the patient's name after it, cut with "…" where it does not fit, so that every sheet says
    // whose it is.
    void SetRunningTitle(const QString& ATitle, const QString& APatient);

    // The file name a save proposes.
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& AFileName) { FFileName = AFileName; }

    // What the window tells the user about the report as it was composed (a logo that could
    // not be read), in Spanish.
    const QStringList& Notices() const { return FNotices; }
    void AddNotice(const QString& ANotice) { FNotices << ANotice; }

private:
    void NumberPage();

    std::unique_ptr<QWidget> FHolder;
    std::unique_ptr<Ui::TReportSheet> FSheet;
    std::vector<TPageBody> FPages;
    int FCurrentPage = -1;
    bool FAlwaysNumbered = false;
    QString FTitle;
    QString FPatient;
    QString FFileName;
    QStringList FNotices;
};

// The patient's report of an assessment: the clinic's header, the patient's line and the date
// (AMoment: the stored visit's, or now for a new assessment), the result lines in the spelling
// the settings choose, the method's section, the notes and, for a patient of ARegister with two
// visits or more until that moment, the page "Evolución". The session's results must be current.
// With AMealPlan (planned with the default exchange table), the corrected texts add the
// patient's handout "Plan de alimentación"; the original texts print no plan.
std::unique_ptr<TPatientReport> ComposePatientReport(const TAssessmentSession& ASession,
                                                     const TReportSettings& ASettings, TDateTime AMoment,
                                                     const TPatientRegister* ARegister = nullptr,
                                                     const TMealGrid* AMealPlan = nullptr);

// The report's text pages: the paragraphs wrapped to PRText1's width and cut into runs of the
// lines it holds, one page each (at least one page). Blank lines at the end make no page. The
// paragraphs at AHeadings (indices into AParagraphs) are headings: their first line prints in
// bold. The paragraphs from AKeepFrom on (when given) print on one page, the next one if they do
// not fit on the page they would start on and fit on a page of their own.
void AddTextPages(TPatientReport& AReport, const QStringList& AParagraphs, const QList<qsizetype>& AHeadings = {},
                  qsizetype AKeepFrom = -1);

// Fits "Nombre del Paciente: <name>" into the room left of the date: the label's own size if it
// fits, else smaller down to a floor size, else on up to the lines the name block holds at that
// size. A name longer still shows its start ending in "…", and the paragraphs returned (the
// whole line and a blank one) are to head the body so that nothing is lost.
QStringList FitPatientLine(Ui::TReportSheet& AReport, const QString& ACaption);

// The file name the save dialog proposes for a patient: the name with ".pdf", characters that
// cannot stand in a file name replaced by "_", no leading dot, at most 255 bytes, and "Reporte"
// when nothing is left; with ADate, the day follows the name (" 2026-12-15").
QString ProposedReportFileName(const QString& APatientName, std::optional<TDateTime> ADate = std::nullopt);
