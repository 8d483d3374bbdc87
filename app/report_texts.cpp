/*
 * Provides the wording of the assessment window and of the report in its two spellings, along with
 * the dates and units printed beside it. ApplyWindowTexts walks one table and changes the live
 * controls, which it finds by object name. The other functions build and return strings and leave
 * the window untouched. CorrectedResultLines reads the texts the window shows at that moment, so
 * the results must be on screen before it is called, and it passes its figures through WithUnit.
 */
#include "report_texts.h"

#include "patient_dates.h"

#include "ui_assessment_window.h"

#include "PRDates.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// The first column must equal the control's object name. Both spellings are stored, so the window
// can be switched either way at run time. The "&" before a letter is the keyboard mnemonic and
// belongs in both columns.
const TWindowText Texts[] = {
    {"Label5", "cm.", "cm"},
    {"Label6", "Años", "años"},
    {"Label7", "Horas", "h"},
    {"Label29", "Kg", "kg"},
    {"Label30", "Indice de Masa Corporal:", "Índice de Masa Corporal:"},
    {"Label9", "Requerimientos Caloricos:", "Requerimientos Calóricos:"},
    {"Label10", "Valor Calorico Basal:", "Valor Calórico Basal:"},
    {"Label12", "Termogenesis:", "Energía diaria\n(con termogénesis):"},
    {"GroupBox1", "Equilibrio Calorico", "Equilibrio Calórico"},
    {"Label18", "&Hidratos de Carbono", "&Hidratos de carbono"},
    {"Label19", "P&roteinas", "P&roteínas"},
};

// Labels and group boxes keep their caption in different properties. A control of another kind is
// left unchanged, so a new kind in the table needs a branch here.
void SetCaption(QWidget* control, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
}

} // namespace

const TWindowText* WindowTexts()
{
    return Texts;
}

int WindowTextCount()
{
    return static_cast<int>(std::size(Texts));
}

void ApplyWindowTexts(Ui::TForm1& AForm, bool ACorrected)
{
    // The Ui structure is no widget itself, so the window to search is reached through one of its
    // labels.
    QWidget* window = AForm.Label27->window();
    for (const TWindowText& text : Texts) {
        auto* control = window->findChild<QWidget*>(QLatin1String(text.Control));
        if (!control)
            continue;
        SetCaption(control, QString::fromUtf8(ACorrected ? text.Corrected : text.Design));
        auto* label = qobject_cast<QLabel*>(control);
        // Only labels in the corrected spelling are measured again; group boxes keep their
        // geometry.
        if (!label || !ACorrected)
            continue;
        // A caption that grew keeps its right edge beside its field and grows to the left.
        const QSize wanted = label->sizeHint();
        if (wanted.width() > label->width() || wanted.height() > label->height()) {
            // A label at x 100 with width 80 that now wants 110 keeps its right edge at 180 and
            // moves to x 70. The left edge stops at 2, and a caption too long even for that
            // extends to the right instead.
            const int right = label->x() + label->width();
            const int width = std::max(label->width(), wanted.width());
            label->setGeometry(std::max(2, right - width), label->y(), width, std::max(label->height(), wanted.height()));
        }
    }
    // Set outside the table, with the same text for both spellings.
    AForm.RadioButton9->setText(u"Muy activa"_s);
}

QString RefusedKeyText(bool ACorrected)
{
    return ACorrected ? u"Tecla no válida"_s : u"Tecla no valida"_s;
}

QString CaloriesSuffix(bool ACorrected)
{
    // The leading blank is part of the suffix, so it can follow the number directly.
    return ACorrected ? u" kcal"_s : u" KCal"_s;
}

QString SpanishDateText(TDateTime AMoment)
{
    return SpanishDateText(MomentOf(AMoment));
}

QString SpanishDateText(const QDateTime& AMoment)
{
    return SpanishDateTime(AMoment);
}

QString ReportDateText(TDateTime AMoment, const QLocale& ALocale)
{
    const QDateTime moment = MomentOf(AMoment);
    QString text = ALocale.toString(moment.date(), QLocale::ShortFormat);
    if (moment.time() == QTime(0, 0))
        return text;
    // The long time format of Qt ends with the time zone, which a date line on paper leaves out.
    static const QRegularExpression zone(QStringLiteral(R"(\s*\(?t+\)?)"));
    // The pattern takes out the run of "t" with its brackets and the blanks before it: "HH:mm:ss
    // (t)" becomes "HH:mm:ss".
    const QString timeFormat = ALocale.timeFormat(QLocale::LongFormat).remove(zone).trimmed();
    return text + u' ' + ALocale.toString(moment.time(), timeFormat);
}

QString WithUnit(const QString& AFigure, const QString& AUnit)
{
    // Blanks are dropped first, so " 70 " with "kg" gives "70 kg". The unit counts as present only
    // when a blank stands before it, and a text that starts with anything but a digit, a minus
    // sign included, gets none.
    const QString figure = AFigure.trimmed();
    if (figure.isEmpty() || !figure.front().isDigit() || figure.endsWith(u' ' + AUnit))
        return figure;
    return figure + u' ' + AUnit;
}

TResultLines CorrectedResultLines(const Ui::TForm1& c, const QString& weight)
{
    const QString sex = c.RadioButton1->isChecked() ? u"Femenino"_s : u"Masculino"_s;
    const QString build = c.RadioButton3->isChecked()   ? u"Delgada"_s
                          : c.RadioButton4->isChecked() ? u"Media"_s
                                                        : u"Robusta"_s;
    const QString activity = c.RadioButton6->isChecked()   ? u"Ligera"_s
                             : c.RadioButton7->isChecked() ? u"Moderada"_s
                             : c.RadioButton8->isChecked() ? u"Activa"_s
                                                           : u"Muy activa"_s;
    // "Grasas" with "30" and "50" gives "Grasas: 30 % — 50 g"; an empty percentage prints as a
    // dash. All parts go in through one arg call, so a "%" in one of them is not taken for a
    // placeholder.
    const auto split = [](const QString& name, const QLineEdit* percent, const QLabel* grams) {
        const QString share = percent->text().trimmed();
        return u"%1: %2 %3 — %4"_s.arg(name, share.isEmpty() ? u"–"_s : share, u"%"_s, WithUnit(grams->text(), u"g"_s));
    };
    const QString gap = u"     "_s;
    // The mass index is only trimmed, as it has no unit here. The other figures go through
    // WithUnit, so a text such as "no aplica" prints alone.
    return {
        .Body = {u"Estatura: "_s + WithUnit(c.Edit2->text(), u"cm"_s) + gap + u"Edad: "_s +
                     WithUnit(c.Edit3->text(), u"años"_s) + gap + u"Sueño: "_s + WithUnit(c.Edit4->text(), u"h"_s) +
                     gap + u"Peso actual: "_s + WithUnit(weight, u"kg"_s),
                 u"Sexo: "_s + sex + gap + u"Complexión: "_s + build + gap + u"Actividad: "_s + activity},
        .Figures = {u"Índice de Masa Corporal: "_s + c.Label31->text().trimmed(),
                    u"Peso ideal: "_s + WithUnit(c.Label13->text(), u"kg"_s),
                    u"Requerimientos Calóricos: "_s + WithUnit(c.Label14->text(), u"kcal"_s),
                    u"Valor Calórico Basal: "_s + WithUnit(c.Label15->text(), u"kcal"_s),
                    u"Actividad Física: "_s + WithUnit(c.Label16->text(), u"kcal"_s),
                    u"Energía diaria (con termogénesis): "_s + WithUnit(c.Label17->text(), u"kcal"_s)},
        .Split = {split(u"Hidratos de carbono"_s, c.Edit5, c.Label24), split(u"Proteínas"_s, c.Edit6, c.Label25),
                  split(u"Grasas"_s, c.Edit7, c.Label26), u" "_s},
    };
}
