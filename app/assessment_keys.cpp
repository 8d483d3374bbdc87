// The assessment window's numeric fields: the keys each one takes, a paste or a drop held to the
// same characters, and what a refused key says.
#include "assessment_window.h"

#include "dialogs.h"
#include "current_report_settings.h"
#include "window_texts.h"
#include "ui_assessment_window.h"
#include "window_flow.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QValidator>

#include <algorithm>

namespace {

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// The weight field takes the point whatever the locale, and the comma too where the user's
// regional settings write decimals with it.
bool IsDecimalMark(QChar c)
{
    return c == u'.' || (c == u',' && QLocale::system().decimalPoint() == u',');
}

// The numeric fields accept what their key filter accepts, whichever way the text arrives (a
// paste from the mouse, a drop), so a field never holds characters that typing could not enter.
class TNumberFieldValidator : public QValidator {
public:
    TNumberFieldValidator(bool allowPoint, QObject* parent) : QValidator(parent), FAllowPoint(allowPoint) {}

    State validate(QString& input, int&) const override
    {
        const bool valid = std::all_of(input.cbegin(), input.cend(),
                                       [this](QChar c) { return IsDigit(c) || (FAllowPoint && IsDecimalMark(c)); });
        return valid ? Acceptable : Invalid;
    }

private:
    bool FAllowPoint;
};

// Keys that edit, move or run a command rather than type: they never reach the key filter.
bool IsCommandKey(const QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:  // runs "&Calcular"
    case Qt::Key_Enter:
        return true;
    default:
        break;
    }
    for (const auto command :
         {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::Delete, QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord,
          QKeySequence::DeleteEndOfLine, QKeySequence::DeleteCompleteLine}) {
        if (event->matches(command))
            return true;
    }
    return false;
}

} // namespace

void TForm1::FilterNumberFields()
{
    FFilteredFields = {{{ui->Edit2, &TForm1::Edit2KeyPress},
                        {ui->Edit3, &TForm1::Edit3KeyPress},
                        {ui->Edit4, &TForm1::Edit4KeyPress},
                        {ui->Edit5, &TForm1::Edit5KeyPress},
                        {ui->Edit6, &TForm1::Edit6KeyPress},
                        {ui->Edit7, &TForm1::Edit7KeyPress},
                        {ui->Edit8, &TForm1::Edit8KeyPress}}};
    for (const TFilteredField& field : FFilteredFields) {
        field.Edit->installEventFilter(this);
        field.Edit->setValidator(new TNumberFieldValidator(field.Edit == ui->Edit8, field.Edit));
    }
}

void TForm1::Edit2KeyPress(QChar& key) { NumberKeyPress(key, false); }
void TForm1::Edit3KeyPress(QChar& key) { NumberKeyPress(key, false); }
void TForm1::Edit4KeyPress(QChar& key) { NumberKeyPress(key, false); }
void TForm1::Edit5KeyPress(QChar& key) { NumberKeyPress(key, false); }
void TForm1::Edit6KeyPress(QChar& key) { NumberKeyPress(key, false); }
void TForm1::Edit7KeyPress(QChar& key) { NumberKeyPress(key, false); }
void TForm1::Edit8KeyPress(QChar& key) { NumberKeyPress(key, true); }

void TForm1::NumberKeyPress(QChar& key, bool allowPoint)
{
    const bool accepted = key == u'\b' || IsDigit(key) || (allowPoint && IsDecimalMark(key));
    if (accepted)
        return;
    // The corrected window says it beside the field and lets the user type on; the original
    // layout's box stays for clinics that keep it.
    if (CorrectedTexts())
        ShowFieldNote(FKeyField, RefusedKeyText(true));
    else
        Dialogs().ShowMessage(this, RefusedKeyText(false));
    key = QChar::Null;
}

bool TForm1::FilterKeyPress(TKeyPressHandler keyPress, const QString& typed)
{
    for (QChar key : typed) {
        (this->*keyPress)(key);
        if (key.isNull())
            return true;
    }
    return false;
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto field = std::find_if(FFilteredFields.cbegin(), FFilteredFields.cend(),
                                    [watched](const TFilteredField& f) { return f.Edit == watched; });
    if (field == FFilteredFields.cend())
        return QWidget::eventFilter(watched, event);

    const auto* keyEvent = static_cast<const QKeyEvent*>(event);
    if (IsCommandKey(keyEvent))
        return false;
    // A paste from the keyboard goes through the filter as if its characters were typed.
    const QString typed =
        keyEvent->matches(QKeySequence::Paste) ? QGuiApplication::clipboard()->text() : keyEvent->text();
    FKeyField = field->Edit;
    if (FilterKeyPress(field->KeyPress, typed))
        return true;
    // A field that holds only "0" takes the digits typed in its place: "160", not "0160".
    if (field->Edit->text() == u"0" && !typed.isEmpty() && std::all_of(typed.cbegin(), typed.cend(), IsDigit))
        field->Edit->selectAll();
    return false;
}
