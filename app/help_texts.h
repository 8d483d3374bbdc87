// The short guide that F1 opens and "Acerca de Orvanta": the version, the licences of what the
// program ships and the sources of its clinical references.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// The guide in Spanish, as rich text: the day's flow, the keys, where files go, how a clinic
// shares a register.
QString GuideText();

// One entry per thing the program ships or relies on, each a short rich-text paragraph: add a
// line to AboutNotices() in help_texts.cpp when the program ships a new library, font, table or
// picture under a licence of its own.
QStringList AboutNotices();
// One entry per clinical reference the calculations follow.
QStringList ClinicalSources();
// "Acerca de Orvanta" as rich text: the version, AboutNotices() and ClinicalSources().
QString AboutText();

// Non-modal windows showing them; one of each per parent, raised when opened again.
QWidget* ShowGuide(QWidget* parent);
QWidget* ShowAbout(QWidget* parent);
