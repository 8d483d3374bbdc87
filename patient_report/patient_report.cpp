#include "patient_report.h"

#include "report_layout.h"
#include "ui_report_sheet.h"

#include "PReport.h"
#include "PRReport.h"

#include <QScopeGuard>

#include <algorithm>

using namespace Qt::StringLiterals;

// Outside any namespace, as Qt requires; the sheet's logo lives in the static library's resources.
static void InitSheetResources()
{
    Q_INIT_RESOURCE(report_sheet);
}

TPatientReport::TPatientReport() : FHolder(std::make_unique<QWidget>()), FSheet(std::make_unique<Ui::TReportSheet>())
{
    InitSheetResources();
    // The holder is never shown: the page prints, and a preview paints it.
    FSheet->setupUi(FHolder.get());
    FSheet->PRPage1->hide();
    // A patient's report is health data: its owner's alone, whatever the umask.
    FSheet->PReport1->SetPrivateFile(true);
    NumberPage();
}

TPatientReport::~TPatientReport() = default;

TPRPage& TPatientReport::Page() const
{
    return *FSheet->PRPage1;
}

TPReport& TPatientReport::Driver() const
{
    return *FSheet->PReport1;
}

void TPatientReport::AddPage(TPageBody ABody)
{
    FPages.push_back(std::move(ABody));
    if (FCurrentPage < 0)
        ShowPage(0);
    else
        NumberPage();
}

void TPatientReport::ShowPage(int AIndex)
{
    if (AIndex < 0 || AIndex >= PageCount() || AIndex == FCurrentPage)
        return;
    if (FCurrentPage >= 0)
        FPages[static_cast<std::size_t>(FCurrentPage)](false);
    FCurrentPage = AIndex;
    FPages[static_cast<std::size_t>(AIndex)](true);
    NumberPage();
}

void TPatientReport::ForEachPage(const std::function<void(int AIndex)>& AVisit, int AFirst, int ALast)
{
    const int shown = FCurrentPage;
    const auto showAgain = qScopeGuard([this, shown] { ShowPage(shown); });
    if (ALast < 0 || ALast >= PageCount())
        ALast = PageCount() - 1;
    for (int index = std::max(0, AFirst); index <= ALast; ++index) {
        ShowPage(index);
        AVisit(index);
    }
}

void TPatientReport::SetAlwaysNumbered(bool AAlways)
{
    FAlwaysNumbered = AAlways;
    NumberPage();
}

void TPatientReport::SetRunningTitle(const QString& ATitle, const QString& APatient)
{
    FTitle = ATitle;
    FPatient = APatient.simplified();
    NumberPage();
}

void TPatientReport::NumberPage()
{
    if (!FTitle.isEmpty())
        SetFittedCaption(*FSheet->PRLabel2, FCurrentPage <= 0 || FPatient.isEmpty() ? FTitle : FTitle + u" — "_s + FPatient);
    // A report of one page in the original texts carries no page number, as it always did.
    const int count = PageCount();
    FSheet->PRLabel6->SetCaption(count > 1 || (FAlwaysNumbered && count == 1) ? u"Página %1 de %2"_s.arg(std::max(0, FCurrentPage) + 1).arg(count)
                                           : QString());
}
