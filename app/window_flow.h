// What keeps the windows flowing without a box to close: a refused key said beside its field,
// and the assessment window's own commands for the settings, the guide and "Acerca de Orvanta".
#pragma once

#include <QList>
#include <QString>

class QLineEdit;
class QWidget;

// Shows AText just under AField, over whatever lies there, until the field's text changes or
// the focus moves elsewhere. One such note per window ("RefusedKeyLabel").
void ShowFieldNote(QLineEdit* AField, const QString& AText);

// Tab (and Shift+Tab) go through AOrder as listed.
void ChainTabOrder(const QList<QWidget*>& AOrder);
