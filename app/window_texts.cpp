/*
 * Holds a table of captions in two spellings and writes one of them onto the window's controls.
 * Each control is found at run time by its object name, so a table entry must match that name
 * exactly. Labels whose corrected caption needs more room are also enlarged.
 */
#include "window_texts.h"

#include "ui_assessment_window.h"

#include <iterator>

using namespace Qt::StringLiterals;

namespace {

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

// A control that is neither a label nor a group box is left unchanged.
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
    QWidget* window = AForm.Label27->window();
    for (const TWindowText& text : Texts) {
        auto* control = window->findChild<QWidget*>(QLatin1String(text.Control));
        if (!control)
            continue;
        SetCaption(control, QString::fromUtf8(ACorrected ? text.Corrected : text.Design));
        auto* label = qobject_cast<QLabel*>(control);
        if (!label || !ACorrected)
            continue;
        // A caption that grew keeps its right edge beside its field and grows to the left.
        const QSize wanted = label->sizeHint();
        // With x 100 and width 50 the right edge is 150, so a caption wanting 70 moves x to 80.
        // From x 10 the sum gives -10, so x stops at 2 and the right edge shifts to 72.
        if (wanted.width() > label->width() || wanted.height() > label->height()) {
            const int right = label->x() + label->width();
            const int width = std::max(label->width(), wanted.width());
            label->setGeometry(std::max(2, right - width), label->y(), width, std::max(label->height(), wanted.height()));
        }
    }
    // Not in the table: this caption is the same in both spellings.
    AForm.RadioButton9->setText(u"Muy activa"_s);
}

QString RefusedKeyText(bool ACorrected)
{
    return ACorrected ? u"Tecla no válida"_s : u"Tecla no valida"_s;
}
