// The register window: the patients, searched as you type, and the chosen patient's visits; a
// visit opens in the assessment window; deleting asks first; export to CSV and backup copies.
#pragma once

#include "PatientRegister.h"

#include <QStyledItemDelegate>
#include <QWidget>

#include <memory>
#include <optional>

namespace Ui {
class TRegisterWindow;
}
class TRegisterSession;
class TGrowthChartView;
struct TChildGrowth;
class TProgressChartView;
class TWaistChartView;
class QTabWidget;

// What a row of the patient list shows in `width` pixels: the name, cut with "…" where it must be,
// and "  (expediente …)" whole after it while the row has room for it at all.
QStringList PatientRowTexts(const QFontMetrics& metrics, int width, const QString& name, const QString& record);

// Draws the patient list's rows by PatientRowTexts.
class TPatientListDelegate : public QStyledItemDelegate {
public:
    explicit TPatientListDelegate(QObject* parent);
    // The texts drawn for the row at `index` in `option`'s rectangle.
    QStringList ShownTexts(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // No wider than the list: the row is cut here, not scrolled out of view.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class TRegisterWindow : public QWidget {
    Q_OBJECT
public:
    // Shows the register of `session`, which outlives the window.
    explicit TRegisterWindow(TRegisterSession& session, QWidget* parent = nullptr);
    ~TRegisterWindow() override;

    Ui::TRegisterWindow& Controls() { return *ui; }

    // Room below the visit list for pictures of the chosen patient's visits: the charts' tabs.
    QWidget* ChartArea() const;
    // The chosen patient's weight and BMI over the visits, in the chart area.
    TProgressChartView* ProgressChart() const { return FProgressChart; }
    // A child's BMI-for-age, shown in the progress chart's place for a patient under 19.
    TGrowthChartView* GrowthChart() const { return FGrowthChart; }
    TWaistChartView* WaistChart() const { return FWaistChart; }
    // Whether the chart's tab is offered for the chosen patient (the growth chart for a child, the
    // progress chart for an adult, the waist's once two visits have one).
    bool ChartOffered(const QWidget* chart) const;

    // The patient whose visits are listed, and the visit chosen in the list.
    std::optional<qint64> CurrentPatientId() const;
    std::optional<qint64> CurrentVisitId() const;

    // Reads the patient list for the search text again, keeping the chosen patient when it is
    // still there, and that patient's visits. Throws ERegisterError when the register fails.
    void Refresh();

    // The commands. Each throws ERegisterError with a Spanish message when the register fails.
    void OpenVisit();
    void DeleteVisit();
    void DeletePatient();
    void ExportPatientCsv();
    void ExportAllCsv();
    void Backup();
    void OpenCopy();
    void OpenUsualRegister();
    // "Configurar registro…": the settings dialog (not blocking); accepted settings are kept and
    // their register becomes the usual one, opened at once.
    void ConfigureRegister();

signals:
    // A visit of this patient was saved (here or in the assessment window) or deleted, or the
    // patient was deleted.
    void VisitsChanged(qint64 patientId);
    // Another patient is chosen; 0 when none is.
    void CurrentPatientChanged(qint64 patientId);
    // "Abrir visita": the assessment window shows this visit.
    void VisitOpened(const TPatient& patient, const TVisit& visit);
    // "&Nueva visita": the assessment window starts the next visit of this patient.
    void NextVisitRequested(qint64 patientId);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowPatients(const QList<TPatient>& patients, std::optional<qint64> keep);
    void ShowVisits();
    // The growth chart in the progress chart's place for a child; the progress chart otherwise.
    void ShowChildGrowth(const std::optional<TChildGrowth>& growth);
    void ShowRegisterName();
    // "Solo lectura" for a register that takes no saves; whether a server's connection is
    // encrypted.
    void ShowAccess();
    void OnVisitsChanged(qint64 patientId);
    const TPatient* CurrentPatient() const;
    // A file to write, chosen in the save dialog; never the register itself.
    std::optional<QString> FileToWrite(const QString& proposed, const QString& suffix);

    TRegisterSession& FSession;
    std::unique_ptr<Ui::TRegisterWindow> ui;
    QList<TPatient> FPatients;        // as listed, row by row
    QList<TVisitSummary> FVisits;     // of the current patient, row by row
    qint64 FShownPatient = 0;
    TProgressChartView* FProgressChart = nullptr;
    TGrowthChartView* FGrowthChart = nullptr;
    TWaistChartView* FWaistChart = nullptr;
    QTabWidget* FChartTabs = nullptr;
    bool FCentred = false;
};
