#include "report_window.h"

#include "application.h"
#include "assessment_window.h"
#include "dialogs.h"
#include "ui_assessment_window.h"
#include "ui_report_window.h"
#include "window_placement.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

using namespace Qt::StringLiterals;

// Outside any namespace, as Qt requires; the logo lives in the static library's resources.
static void InitReportResources()
{
    Q_INIT_RESOURCE(orvanta);
}

QPointer<TForm2> Form2;

bool TSaveDialog::Execute(QWidget* AParent)
{
    QString suffix = FDefaultExt;
    if (suffix.startsWith(u'.'))
        suffix.remove(0, 1);
    const std::optional<QString> chosen = Dialogs().GetSaveFileName(AParent, FFileName, suffix);
    if (!chosen)
        return false;
    FFileName = *chosen;
    return true;
}

TForm2::TForm2(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TForm2>())
{
    InitReportResources();
    ui->setupUi(this);
    connect(ui->Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
}

TForm2::~TForm2() = default;

void TForm2::Button1Click()
{
    if (!ui->SaveDialog1->Execute(this))
        return;
    TPReport& report = *ui->PReport1;
    report.SetFileName(ui->SaveDialog1->FileName().toStdString());
    report.BeginDoc();
    report.Print(ui->PRPage1);
    report.EndDoc();
    close();
}

void TForm2::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    CentreOnFirstShow(*this, FCentred);
}

QString ReportDateText(TDateTime AMoment, const QLocale& ALocale)
{
    constexpr qint64 msPerDay = 24 * 60 * 60 * 1000;
    qint64 days = static_cast<qint64>(std::floor(AMoment));
    qint64 ms = std::llround((AMoment - static_cast<double>(days)) * msPerDay);
    if (ms >= msPerDay) {
        ++days;
        ms -= msPerDay;
    }
    const QDate date = QDate(1899, 12, 30).addDays(days);
    QString text = ALocale.toString(date, QLocale::ShortFormat);
    if (ms == 0)
        return text;
    // The long time format of Qt ends with the time zone, which a date line on paper leaves out.
    static const QRegularExpression zone(QStringLiteral(R"(\s*\(?t+\)?)"));
    const QString timeFormat = ALocale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
    return text + u' ' + ALocale.toString(QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)), timeFormat);
}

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
QStringList ResultLines(const Ui::TForm1& c, const QString& weight)
{
    return {
        u"Estatura:   "_s + c.Edit2->text() + u" cms   "_s + u"     Edad:       "_s + c.Edit3->text() +
            u"       Sueño:      "_s + c.Edit4->text() + u"         Peso actual:    "_s + weight + u"kg"_s,
        u"Sexo:       "_s + SexWord(c) + u"     "_s + u"Complexión: "_s + BuildWord(c) + u"     "_s + u"Actividad:  "_s +
            ActivityWord(c),
        u"Indice de Masa Corporal:  "_s + c.Label31->text() + u"       Peso ideal:              "_s + c.Label13->text(),
        u"Requerimientos Caloricos: "_s + c.Label14->text() + u"       Valor Calorico Basal:    "_s + c.Label15->text(),
        u"Actividad Física:            "_s + c.Label16->text() + u"       Termogenesis:            "_s +
            c.Label17->text(),
        u"Hidratos de Carbono:     "_s + c.Edit5->text() + u"   ----  "_s + c.Label24->text(),
        u"Proteinas:                       "_s + c.Edit6->text() + u"   ----  "_s + c.Label25->text(),
        u"Grasas:                          "_s + c.Edit7->text() + u"   ----  "_s + c.Label26->text(),
        QStringLiteral(" "),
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
    r.PRLabel1->SetCaption(c.Label27->text());
    r.PRLabel2->SetCaption(u"Nombre del Paciente: "_s + c.Edit1->text());
    r.SaveDialog1->SetFileName(c.Edit1->text() + u".pdf"_s);
    r.PRLabel3->SetCaption(ReportDateText(AMoment ? *AMoment : Now()));
    QStringList& lines = r.PRText1->GetLines();
    lines += ResultLines(c, AForm.WeightText());
    lines += AForm.MemoLines();
    r.PRText1->update();

    report->show();
    return report;
}
