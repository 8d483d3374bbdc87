/*
 * Lists a session's patients and the chosen one's visits, with charts, and runs the commands on
 * them. Refresh reads the patients into FPatients, ShowPatients fills the list, and ShowVisits
 * reads the chosen patient's visits into FVisits for the table and charts. List and table rows are
 * indexes into those two members, so each widget must be refilled together with its member.
 * Deleting does not edit the rows: the session is notified, and its VisitsChanged and Replaced
 * signals make the window read again. The delegate cuts each row's name so that the record number
 * stays visible.
 */
#include "register_window.h"

#include "application.h"
#include "assessment_calculation.h"
#include "dialogs.h"
#include "file_to_write.h"
#include "growth_chart_view.h"
#include "progress_chart.h"
#include "register_encryption.h"
#include "register_session.h"
#include "register_settings_dialog.h"
#include "report_settings.h"
#include "report_texts.h"
#include "ui_register_window.h"
#include "window_placement.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QApplication>
#include <QHeaderView>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QTabWidget>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// Enough to scroll through; a longer list is narrowed by typing. One more is asked for, to know
// whether there are more.
constexpr int kListedPatients = 200;
// The visits the list keeps in view under the charts.
constexpr int kVisitRowsInView = 6;

QString Number(double value)
{
    return QString::fromStdString(FormatResult(value));
}

// The row's full text, also used as its tooltip: name "X" with record number 12 gives "X
// (expediente 12)". Both values go into one arg call, so a "%2" inside a name is not taken for a
// placeholder.
QString ListedName(const TPatient& patient)
{
    return patient.RecordNumber.isEmpty() ? patient.Name
                                          : u"%1  (expediente %2)"_s.arg(patient.Name, patient.RecordNumber);
}

// The listed patient's record number, kept with the row for the delegate.
constexpr int kRecordRole = Qt::UserRole + 1;
// The name is kept apart from the joined text, so the delegate can shorten it without taking the
// text to pieces.
constexpr int kNameRole = Qt::UserRole + 2;

} // namespace

// Gives one piece without a record number, otherwise two, to be drawn one after the other. With
// 300 pixels and a tail of 120, the name gets 180; with a tail of 350, the tail is cut to 300 and
// the name has 0 left.
QStringList PatientRowTexts(const QFontMetrics& metrics, int width, const QString& name, const QString& record)
{
    // A text that fits stays whole (elidedText cuts one that fits to the pixel, by its fractions).
    const auto fitted = [&metrics](const QString& text, int room) {
        return metrics.horizontalAdvance(text) <= room ? text : metrics.elidedText(text, Qt::ElideRight, room);
    };
    if (record.isEmpty())
        return {fitted(name, width)};
    const QString tail = u"  (expediente %1)"_s.arg(record);
    // The record number whole while the row has room for it at all; the name takes what is left.
    const int tailWidth = std::min(metrics.horizontalAdvance(tail), width);
    return {fitted(name, std::max(0, width - tailWidth)), fitted(tail, tailWidth)};
}

TPatientListDelegate::TPatientListDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

namespace {

// Where a row's text goes: the style's text rectangle less the style's own margin inside it.
QRect RowTextRect(const QStyleOptionViewItem& item)
{
    // An option without a widget falls back on the application's style. Both measuring and
    // painting take their rectangle from here, so the text is cut to the width it is drawn in.
    const QWidget* view = item.widget;
    const QStyle* style = view ? view->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    return style->subElementRect(QStyle::SE_ItemViewItemText, &item, view).adjusted(margin, 0, -margin, 0);
}

} // namespace

// Starts from the view's raw option, since initStyleOption fills in the row's font and text, on
// which the measures depend. The two pieces come from the row's own roles, not from its display
// text.
QStringList TPatientListDelegate::ShownTexts(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    return PatientRowTexts(item.fontMetrics, RowTextRect(item).width(), index.data(kNameRole).toString(),
                           index.data(kRecordRole).toString());
}

QSize TPatientListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The base hint is as wide as the uncut text; capping it at the viewport keeps a long name
    // from making the row wider than the list. The height is left as the style gives it.
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (const auto* view = qobject_cast<const QAbstractItemView*>(option.widget))
        size.setWidth(std::min(size.width(), view->viewport()->width()));
    return size;
}

void TPatientListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    // Rectangle and texts are worked out while the item still has its text, because the style lays
    // out the row from the item and the text is cleared below.
    const QRect textRect = RowTextRect(item);
    const QStringList shown = ShownTexts(option, index);
    // The style draws the row without its text (the item keeps it whole, for the screen reader and
    // the tooltip); the text is drawn here as cut, so the style cannot cut the record number again.
    item.text.clear();
    const QWidget* view = option.widget;
    (view ? view->style() : QApplication::style())->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);
    // The text colour is chosen here because the style no longer draws the text: disabled comes
    // first, then whether the window is active, and a selected row takes the highlighted colour of
    // that group.
    const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (item.state & QStyle::State_Active)  ? QPalette::Normal
                                                                              : QPalette::Inactive;
    painter->save();
    painter->setFont(item.font);
    painter->setPen(item.palette.color(group, (item.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                     : QPalette::Text));
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown.join(QString()));
    painter->restore();
}

namespace {

} // namespace

// Builds the chart tabs, connects the signals and leaves the window empty: no patients are read
// until Refresh is called. Commands that reach the register are connected through Guarded, since
// they report failures by throwing.
TRegisterWindow::TRegisterWindow(TRegisterSession& session, QWidget* parent)
    : QWidget(parent), FSession(session), ui(std::make_unique<Ui::TRegisterWindow>())
{
    ui->setupUi(this);
    // One chart at a time, each in a tab of its own: stacked, they left the visit list two rows.
    FChartTabs = new QTabWidget(ui->ChartArea);
    FChartTabs->setObjectName(u"ChartTabs"_s);
    ui->ChartArea->layout()->addWidget(FChartTabs);
    FProgressChart = new TProgressChartView(FChartTabs);
    FChartTabs->addTab(FProgressChart, u"Peso e IMC"_s);
    FWaistChart = new TWaistChartView(FChartTabs);
    FChartTabs->addTab(FWaistChart, u"Cintura"_s);
    FGrowthChart = new TGrowthChartView(FChartTabs);
    FChartTabs->addTab(FGrowthChart, u"IMC para la edad"_s);
    ui->VisitTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Six visits in view whatever the charts take: the header, six rows and a scroll bar's room.
    ui->VisitTable->setMinimumHeight(ui->VisitTable->horizontalHeader()->sizeHint().height() +
                                     kVisitRowsInView * ui->VisitTable->verticalHeader()->defaultSectionSize() +
                                     style()->pixelMetric(QStyle::PM_ScrollBarExtent) +
                                     2 * ui->VisitTable->frameWidth());
    // A row is as wide as the list, where the name gives way to the record number, which is shown
    // whole; the list no longer scrolls sideways to hide it.
    ui->PatientList->setItemDelegate(new TPatientListDelegate(ui->PatientList));
    ui->PatientList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ui->PatientList->setResizeMode(QListView::Adjust);
    ui->Splitter->setStretchFactor(1, 1);

    connect(ui->SearchEdit, &QLineEdit::textChanged, this, Guarded([this] { Refresh(); }));
    connect(ui->PatientList, &QListWidget::currentRowChanged, this, Guarded([this] { ShowVisits(); }));
    // Depends only on the table's selection. ShowVisits sets the same two buttons itself after
    // filling the table.
    connect(ui->VisitTable, &QTableWidget::itemSelectionChanged, this, [this] {
        const bool chosen = CurrentVisitId().has_value();
        ui->OpenVisitButton->setEnabled(chosen);
        ui->DeleteVisitButton->setEnabled(chosen);
    });
    connect(ui->VisitTable, &QTableWidget::activated, this, Guarded([this] { OpenVisit(); }));
    connect(ui->OpenVisitButton, &QPushButton::clicked, this, Guarded([this] { OpenVisit(); }));
    // Needs no guard: it only passes on the id, and whoever receives the signal starts the visit.
    connect(ui->NextVisitButton, &QPushButton::clicked, this, [this] {
        if (const TPatient* patient = CurrentPatient())
            emit NextVisitRequested(patient->Id);
    });
    connect(ui->DeleteVisitButton, &QPushButton::clicked, this, Guarded([this] { DeleteVisit(); }));
    connect(ui->DeletePatientButton, &QPushButton::clicked, this, Guarded([this] { DeletePatient(); }));
    connect(ui->ExportPatientButton, &QPushButton::clicked, this, Guarded([this] { ExportPatientCsv(); }));
    connect(ui->ExportAllButton, &QPushButton::clicked, this, Guarded([this] { ExportAllCsv(); }));
    connect(ui->BackupButton, &QPushButton::clicked, this, Guarded([this] { Backup(); }));
    connect(ui->OpenCopyButton, &QPushButton::clicked, this, Guarded([this] { OpenCopy(); }));
    connect(ui->UsualRegisterButton, &QPushButton::clicked, this, Guarded([this] { OpenUsualRegister(); }));
    connect(ui->RefreshButton, &QPushButton::clicked, this, Guarded([this] { Refresh(); }));
    connect(ui->SettingsButton, &QPushButton::clicked, this, [this] { ConfigureRegister(); });
    connect(ui->EncryptButton, &QPushButton::clicked, this, Guarded([this] { EncryptRegisterAsking(FSession, this); }));
    connect(ui->PassphraseButton, &QPushButton::clicked, this,
            Guarded([this] { ChangePassphraseAsking(FSession, this); }));

    connect(&FSession, &TRegisterSession::VisitsChanged, this,
            [this](qint64 patientId) { RunGuarded([&] { OnVisitsChanged(patientId); return true; }); });
    // The old rows go before the new register is read. If that read fails, no patient of the
    // former register stays on show; and since no patient is chosen any more, an old id cannot
    // pick out a different person who has the same id in the new one.
    connect(&FSession, &TRegisterSession::Replaced, this, Guarded([this] {
                ShowPatients({}, std::nullopt);
                Refresh();
            }));

    // A list read before the register's check found it damaged may lack patients: it goes.
    connect(&FSession, &TRegisterSession::Damaged, this, [this] {
        ShowPatients({}, std::nullopt);
        ui->PatientCountLabel->setText(u"El registro está dañado: no se muestra nada de él, porque la lista podía "
                                       u"estar incompleta."_s);
    });

    // With no patient chosen this reads nothing from the register; it disables the patient and
    // visit buttons and sets which chart tabs are offered.
    ShowPatients({}, std::nullopt);
    ShowRegisterName();
}

// Defined here, where the Ui class is complete, as the unique_ptr needs to delete it; the header
// only declares that class.
TRegisterWindow::~TRegisterWindow() = default;

QWidget* TRegisterWindow::ChartArea() const
{
    return ui->ChartArea;
}

std::optional<qint64> TRegisterWindow::CurrentPatientId() const
{
    const TPatient* patient = CurrentPatient();
    return patient ? std::optional(patient->Id) : std::nullopt;
}

// Points into FPatients, so the pointer lasts only until ShowPatients replaces that list. It is
// null when no row is current, which Qt reports as row -1.
const TPatient* TRegisterWindow::CurrentPatient() const
{
    const int row = ui->PatientList->currentRow();
    return row >= 0 && row < FPatients.size() ? &FPatients.at(row) : nullptr;
}

// The first selected cell gives the row, and the row indexes FVisits. This holds because
// ShowVisits fills the table in the order of FVisits; sorting the table alone would pair rows with
// the wrong ids.
std::optional<qint64> TRegisterWindow::CurrentVisitId() const
{
    const QList<QTableWidgetItem*> chosen = ui->VisitTable->selectedItems();
    if (chosen.isEmpty())
        return std::nullopt;
    const int row = chosen.constFirst()->row();
    return row < FVisits.size() ? std::optional(FVisits.at(row).Id) : std::nullopt;
}

// The search runs before anything in the window changes, so when it throws, the rows already
// listed stay as they were.
void TRegisterWindow::Refresh()
{
    const QString search = ui->SearchEdit->text();
    QList<TPatient> patients = FSession.Register().FindPatients(search, kListedPatients + 1);
    // 201 patients returned means there are more: the list is cut to 200 and the label says so.
    // Exactly 200 returned means that is all of them.
    const bool more = patients.size() > kListedPatients;
    if (more)
        patients.resize(kListedPatients);
    ShowRegisterName();
    // A search that leaves one patient shows that patient's visits at once.
    std::optional<qint64> keep = CurrentPatientId();
    if (patients.size() == 1)
        keep = patients.constFirst().Id;
    // If the patient to keep is no longer among the results, no row becomes current and the visits
    // are emptied.
    ShowPatients(patients, keep);
    // Named again now that the register is open: a replaced one opens on this first read.
    ShowRegisterName();
    if (more)
        ui->PatientCountLabel->setText(
            u"Se muestran los primeros %1 pacientes; hay más: escriba más letras del nombre o del expediente "
            u"para encontrarlos."_s.arg(kListedPatients));
    else if (patients.isEmpty())
        ui->PatientCountLabel->setText(search.trimmed().isEmpty() ? u"El registro no tiene pacientes todavía."_s
                                                                  : u"Ningún paciente coincide con la búsqueda."_s);
    else
        ui->PatientCountLabel->setText(patients.size() == 1 ? u"1 paciente"_s
                                                            : u"%1 pacientes"_s.arg(patients.size()));
}

// Replaces the rows and FPatients together, makes the patient with the id `keep` current if
// listed, and then shows the visits of whoever is current.
void TRegisterWindow::ShowPatients(const QList<TPatient>& patients, std::optional<qint64> keep)
{
    {
        // Clearing the list and setting the row would each send currentRowChanged and read visits
        // in the middle of the filling. With the signals held back, ShowVisits runs once, after
        // the block.
        const QSignalBlocker quiet(ui->PatientList);
        FPatients = patients;
        ui->PatientList->clear();
        for (const TPatient& patient : FPatients) {
            auto* item = new QListWidgetItem(ListedName(patient), ui->PatientList);
            item->setData(kNameRole, patient.Name);
            item->setData(kRecordRole, patient.RecordNumber);
            item->setToolTip(ListedName(patient));
            if (keep && patient.Id == *keep)
                ui->PatientList->setCurrentRow(ui->PatientList->count() - 1);
        }
    }
    ShowVisits();
}

// Reads the points from the progress chart to decide on the waist's tab, so ShowVisits must set
// them before calling this. Without growth data the growth chart is not updated, only its tab
// hidden.
void TRegisterWindow::ShowChildGrowth(const std::optional<TChildGrowth>& growth)
{
    if (growth)
        FGrowthChart->SetGrowth(*growth);
    FChartTabs->setTabVisible(FChartTabs->indexOf(FGrowthChart), growth.has_value());
    FChartTabs->setTabVisible(FChartTabs->indexOf(FProgressChart), !growth);
    FChartTabs->setTabVisible(FChartTabs->indexOf(FWaistChart), !growth && ChartsWaist(FProgressChart->Points()));
    // A child's chart comes forward; an adult's tab chosen before stays while it is offered.
    if (growth)
        FChartTabs->setCurrentWidget(FGrowthChart);
    else if (!ChartOffered(FChartTabs->currentWidget()))
        FChartTabs->setCurrentWidget(FProgressChart);
}

// indexOf gives -1 for a widget that is not one of the tabs, and that counts as not offered.
bool TRegisterWindow::ChartOffered(const QWidget* chart) const
{
    const int tab = FChartTabs->indexOf(chart);
    return tab >= 0 && FChartTabs->isTabVisible(tab);
}

// Empties the table and charts, reads the current patient's visits and fills everything again,
// then sets the buttons and tells listeners if the patient is another one. With no patient it does
// the same with an empty list and id 0.
void TRegisterWindow::ShowVisits()
{
    const TPatient* patient = CurrentPatient();
    const qint64 patientId = patient ? patient->Id : 0;
    // Taken before the table is emptied: table and FVisits still hold the rows shown until now,
    // and the selection is lost with them.
    const std::optional<qint64> keep = CurrentVisitId();
    ui->VisitTable->setRowCount(0);
    FVisits.clear();
    // Both charts are emptied before the read for the same reason as the list: a read that throws
    // must not leave another patient's curves on show.
    FProgressChart->SetPoints({});
    FWaistChart->SetPoints({});
    // The list is filled before it is shown, so a failing read leaves it empty rather than stale.
    QList<TVisitSummary> visits;
    if (patient)
        visits = FSession.Register().Visits(patient->Id);
    FVisits = visits;
    FProgressChart->SetPoints(ProgressPoints(FVisits));
    FWaistChart->SetPoints(ProgressPoints(FVisits));
    ShowChildGrowth(patient ? ChildGrowth(*patient, FVisits, QLocale::system()) : std::nullopt);
    ui->VisitTable->setRowCount(static_cast<int>(FVisits.size()));
    // The waist's column shows once a visit of the list has one, as on the report's page.
    constexpr int waistColumn = 3;
    // The positions match the order of the cells below: date 0, weight 1, BMI 2, waist 3, class 4,
    // thermogenesis 5. Columns 0 and 4 hold words and keep the default alignment; the numbers go
    // to the right. A new column means changing both constants if it comes before them.
    constexpr int classColumn = 4;
    bool anyWaist = false;
    int row = 0;
    for (const TVisitSummary& visit : FVisits) {
        anyWaist = anyWaist || visit.Waist.has_value();
        const QString cells[] = {SpanishDateText(visit.Moment), Number(visit.Weight), Number(visit.Bmi),
                                 visit.Waist ? Number(*visit.Waist) : QString(), CapitalisedClass(visit.BmiClassText),
                                 Number(visit.Thermogenesis)};
        for (int column = 0; column < static_cast<int>(std::size(cells)); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column != 0 && column != classColumn)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            ui->VisitTable->setItem(row, column, item);
        }
        // FShownPatient still holds the patient shown before, as it is updated only at the end. So
        // the chosen visit is selected again when the same patient is reread, and not when another
        // patient is shown.
        if (patientId == FShownPatient && keep && visit.Id == *keep)
            ui->VisitTable->selectRow(row);
        ++row;
    }
    ui->VisitTable->setColumnHidden(waistColumn, !anyWaist);
    if (!FVisits.isEmpty())
        ui->VisitTable->scrollToBottom();

    ui->VisitsLabel->setText(patient ? u"&Visitas de %1"_s.arg(patient->Name) : u"&Visitas"_s);
    ui->DeletePatientButton->setEnabled(patient != nullptr);
    ui->ExportPatientButton->setEnabled(patient != nullptr);
    ui->NextVisitButton->setEnabled(patient != nullptr);
    // Set directly as well, because a table with nothing selected before or after the filling
    // sends no selection change.
    const bool visitChosen = CurrentVisitId().has_value();
    ui->OpenVisitButton->setEnabled(visitChosen);
    ui->DeleteVisitButton->setEnabled(visitChosen);
    // Rereading the same patient sends nothing. Going from patient 7 to none sends 0, and the
    // first empty filling sends nothing because FShownPatient starts at 0. The member is updated
    // before the signal, so a slot that leads back here does not cause a second one.
    if (patientId != FShownPatient) {
        FShownPatient = patientId;
        emit CurrentPatientChanged(patientId);
    }
}

// Names the register in the title, the label and its tooltip. A session that is not open gives an
// empty name and the plain title "Pacientes"; asking here does not open it.
void TRegisterWindow::ShowRegisterName()
{
    const QString name = FSession.IsOpen() ? FSession.Register().Description() : QString();
    ShowAccess();
    // The usual register, or a copy opened from a file, marked when it cannot be written.
    QString title = name;
    // A copy described by the path /datos/clinica.sqlite, if that file exists, reads "copia
    // clinica.sqlite"; a description that is no existing file is used whole.
    if (!name.isEmpty() && !FSession.IsUsual()) {
        const QFileInfo file(name);
        title = u"copia %1"_s.arg(file.exists() ? file.fileName() : name);
    }
    // The title is non-empty only when the session is open, so this test also keeps Register()
    // from being called on a closed one.
    if (!title.isEmpty() && !FSession.Register().ReadOnlyReason().isEmpty())
        title += u" (solo lectura)"_s;
    setWindowTitle(title.isEmpty() ? u"Pacientes"_s : u"Pacientes - %1"_s.arg(title));
    ui->RegisterLabel->setText(name.isEmpty() ? QString() : u"Registro: %1"_s.arg(name));
    // The whole path of a register file, which the label may not have room for.
    const QString registerFile = FSession.IsOpen() ? FSession.SqliteFile() : QString();
    ui->RegisterLabel->setToolTip(registerFile.isEmpty()
                                      ? name
                                      : QDir::toNativeSeparators(QFileInfo(registerFile).absoluteFilePath()));
    ui->UsualRegisterButton->setEnabled(!FSession.IsUsual());
}

// Being read-only takes precedence over encryption, as there is one label for both. When
// Encrypted() has no value, or the session is not open, the label is left blank.
void TRegisterWindow::ShowAccess()
{
    QString access, why;
    if (FSession.IsOpen()) {
        TPatientRegister& reg = FSession.Register();
        why = reg.ReadOnlyReason();
        const std::optional<bool> encrypted = reg.Encrypted();
        if (!why.isEmpty())
            access = u"Solo lectura"_s;
        else if (encrypted)
            access = *encrypted ? u"Conexión cifrada"_s : u"Conexión sin cifrar"_s;
    }
    ui->AccessLabel->setText(access);
    // Makes a sentence of the reason: "sin permiso" becomes "Sin permiso.".
    ui->AccessLabel->setToolTip(why.isEmpty() ? QString() : why.left(1).toUpper() + why.mid(1) + u"."_s);
}

// The window rereads its own lists first, so listeners who ask it for the current patient or
// charts get the state after the change.
void TRegisterWindow::OnVisitsChanged(qint64 patientId)
{
    Refresh();
    emit VisitsChanged(patientId);
}

// The list holds only summaries, so the whole visit is read from the register now. It may have
// been deleted elsewhere since the list was filled; then the user is told and the list is read
// again.
void TRegisterWindow::OpenVisit()
{
    const TPatient* patient = CurrentPatient();
    const std::optional<qint64> visitId = CurrentVisitId();
    if (!patient || !visitId)
        return;
    const std::optional<TVisit> visit = FSession.Register().Visit(*visitId);
    if (!visit) {
        Dialogs().ShowMessage(this, u"Esa visita ya no está en el registro."_s);
        Refresh();
        return;
    }
    // The visit is a local variable passed by reference: a slot that needs it after returning must
    // copy it.
    emit VisitOpened(*patient, *visit);
}

void TRegisterWindow::DeleteVisit()
{
    const TPatient* patient = CurrentPatient();
    const std::optional<qint64> visitId = CurrentVisitId();
    if (!patient || !visitId)
        return;
    // The id was taken from FVisits just above and nothing has changed the list since, so the
    // search finds it. The summary supplies the date for the question.
    const auto visit = std::find_if(FVisits.cbegin(), FVisits.cend(),
                                    [&](const TVisitSummary& v) { return v.Id == *visitId; });
    const QString question = u"¿Eliminar la visita de %1 del %2?\nNo se podrá recuperar."_s.arg(
        patient->Name, SpanishDateText(visit->Moment));
    if (!Dialogs().Ask(this, question))
        return;
    const qint64 patientId = patient->Id;
    FSession.Register().DeleteVisit(*visitId);
    FSession.NotifyVisitsChanged(patientId);
}

// Removes the patient with the visits after one question. The notification carries the id of a
// patient who no longer exists, so listeners must not expect to find it in the register.
void TRegisterWindow::DeletePatient()
{
    const TPatient* patient = CurrentPatient();
    if (!patient)
        return;
    // One visit reads "su visita", three read "sus 3 visitas". With no visits this text is not
    // used and the shorter question is asked.
    const QString visits = FVisits.size() == 1 ? u"su visita"_s : u"sus %1 visitas"_s.arg(FVisits.size());
    const QString question = FVisits.isEmpty()
                                 ? u"¿Eliminar a %1 del registro?"_s.arg(patient->Name)
                                 : u"¿Eliminar a %1 y %2 del registro?\nNo se podrá recuperar."_s.arg(patient->Name,
                                                                                                       visits);
    if (!Dialogs().Ask(this, question))
        return;
    const qint64 patientId = patient->Id;
    FSession.Register().DeletePatient(patientId);
    FSession.NotifyVisitsChanged(patientId);
}

void TRegisterWindow::ExportPatientCsv()
{
    const TPatient* patient = CurrentPatient();
    if (!patient)
        return;
    // A copy, because the file dialog lets other events run while it is open: a reread of the list
    // would replace FPatients, and the pointer with it.
    const TPatient chosen = *patient;
    const std::optional<QString> file = FileToWrite(chosen.Name + u".csv"_s, u"csv"_s);
    if (!file)
        return;
    // A failing export throws, so the message below is shown only after the file was written.
    FSession.Register().ExportCsv(*file, QLocale::system(), chosen.Id);
    Dialogs().ShowMessage(this, u"Las visitas de %1 se exportaron a %2."_s.arg(chosen.Name, *file));
}

// Without a patient id the export covers the whole register, whatever the search text or the
// chosen patient.
void TRegisterWindow::ExportAllCsv()
{
    const std::optional<QString> file = FileToWrite(u"registro.csv"_s, u"csv"_s);
    if (!file)
        return;
    FSession.Register().ExportCsv(*file, QLocale::system());
    Dialogs().ShowMessage(this, u"El registro completo se exportó a %1."_s.arg(*file));
}

// The proposed name carries the day as year-month-day, so copies kept in one folder sort by date.
void TRegisterWindow::Backup()
{
    const QString proposed = u"copia-registro-%1.sqlite"_s.arg(QDate::currentDate().toString(Qt::ISODate));
    const std::optional<QString> file = FileToWrite(proposed, u"sqlite"_s);
    if (!file)
        return;
    FSession.Register().Backup(*file);
    Dialogs().ShowMessage(this, u"La copia de seguridad del registro se guardó en %1."_s.arg(*file));
}

// Both exports and the backup choose their file here, and the check passed along identifies files
// that are the program's own register, which must not be overwritten. No value means nothing was
// chosen, and the callers then end without a message.
std::optional<QString> TRegisterWindow::FileToWrite(const QString& proposed, const QString& suffix)
{
    return ChooseFileToWrite(this, proposed, suffix,
                             [this](const QString& path) { return FSession.IsProgramRegisterFile(path); });
}

// Changes the register for this session only: no setting is saved, and OpenUsualRegister leads
// back. The window itself is refilled when the session reports Replaced.
void TRegisterWindow::OpenCopy()
{
    const std::optional<QString> file =
        Dialogs().GetOpenFileName(this, u"Registros de pacientes (*.sqlite *.db);;Todos los archivos (*)"_s);
    if (!file)
        return;
    FSession.OpenSqliteFile(*file);
}

void TRegisterWindow::OpenUsualRegister()
{
    FSession.OpenUsual();
}

// Returns while the dialog is still open; the dialog deletes itself on closing, so no pointer to
// it is kept.
void TRegisterWindow::ConfigureRegister()
{
    auto* dialog = new TRegisterSettingsDialog(LoadRegisterSettings(*UserSettings()), this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Runs after ConfigureRegister has returned, so it needs a guard of its own. The choice is
    // saved before the register is switched and therefore stays stored even if the new one fails
    // to open. With `this` as context, the connection ends with the window.
    connect(dialog, &TRegisterSettingsDialog::SettingsChosen, this, [this](const TRegisterSettings& chosen) {
        RunGuarded([&] {
            SaveRegisterSettings(*UserSettings(), chosen);
            FSession.SetUsual(RegisterOpener(chosen, this), chosen.SqliteFile());
            return true;
        });
    });
    dialog->open();
}

// FCentred is a member because the window can be hidden and shown again, and a position the user
// gave it should last.
void TRegisterWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    CentreOnFirstShow(*this, FCentred);
}
