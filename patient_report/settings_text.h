// Text settings read whole from the user's settings file, as a clinic writes them by hand.
#pragma once

#include <QSettings>
#include <QString>

// The text of `key` in the settings' current group. QSettings reads an unquoted value with a
// comma ("direccion=C/ Mayor 12, 41001 Sevilla") as a list, whose text is empty, and cuts one at a
// semicolon ("C/ Mayor 12; 2º" reads "C/ Mayor 12"); such a value is taken as the file spells it.
// Values the program writes are quoted by QSettings and read as they were written, commas,
// semicolons, quotes and line breaks included.
QString SettingText(const QSettings& settings, const QString& key);
