/*
 * Shows a one-label hint under a field and chains keyboard focus through a list of widgets.
 */
#include "window_flow.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

using namespace Qt::StringLiterals;

void ShowFieldNote(QLineEdit* AField, const QString& AText)
{
    if (!AField || !AField->parentWidget())
        return;
    QWidget* page = AField->window();
    // Found by object name, so later notes in a window reuse the first label instead of stacking
    // new ones.
    auto* note = page->findChild<QLabel*>(u"RefusedKeyLabel"_s);
    if (!note) {
        note = new QLabel(page);
        note->setObjectName(u"RefusedKeyLabel"_s);
        note->setAttribute(Qt::WA_TransparentForMouseEvents);
        note->setStyleSheet(u"QLabel { background: #fff4c2; color: #8a1c00; border: 1px solid #d9a400; padding: 1px 4px; }"_s);
    }
    // The field's x() and y() count from its parent, so the note must share that parent; setParent
    // also hides it, hence the show() below.
    note->setParent(AField->parentWidget());
    note->setText(AText);
    note->adjustSize();
    note->move(AField->x(), AField->y() + AField->height() + 1);
    note->raise();
    note->show();
    // Gone with the next change of the field or of the focus.
    const QPointer<QLabel> shown(note);
    const auto hide = [shown] {
        if (shown)
            shown->hide();
    };
    QObject::connect(AField, &QLineEdit::textChanged, note, hide, Qt::SingleShotConnection);
    QObject::connect(qApp, &QApplication::focusChanged, note, hide, Qt::SingleShotConnection);
}

void ChainTabOrder(const QList<QWidget*>& AOrder)
{
    // Starts at the second widget, so an empty or single-item list links nothing.
    for (qsizetype i = 1; i < AOrder.size(); ++i)
        QWidget::setTabOrder(AOrder[i - 1], AOrder[i]);
}
