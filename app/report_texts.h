// The texts the program shows and prints in its two spellings: the corrected Spanish ones (with
// their accents, units and a date with a four-digit year) and the original layout's, kept for
// clinics that want their old reports unchanged.
#pragma once

#include "PdfClock.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

namespace Ui {
class TForm1;
}

// One text of the assessment window: the control, its original text and its corrected one.
struct TWindowText {
    const char* Control;
    const char* Design;
    const char* Corrected;
};
// Every text of the assessment window that the corrected spelling changes.
const TWindowText* WindowTexts();
int WindowTextCount();

// Sets the assessment window's captions to their corrected spelling (or back to the original
// layout's), keeping each caption's right edge where the layout puts it.
void ApplyWindowTexts(Ui::TForm1& AForm, bool ACorrected);

// What a refused key in a numeric field says.
QString RefusedKeyText(bool ACorrected);
// The unit of the caloric requirement's label (" kcal", or the original " KCal").
QString CaloriesSuffix(bool ACorrected);

// A moment in Spanish with a four-digit year, whatever the session's locale: "15/12/2026 9:34";
// the time is left out at exactly midnight.
QString SpanishDateText(TDateTime AMoment);
QString SpanishDateText(const QDateTime& AMoment);
// A moment as the original report's date label shows it: the locale's short date, a blank and its
// long time without the time zone; the time is left out at exactly midnight.
QString ReportDateText(TDateTime AMoment, const QLocale& ALocale = QLocale::system());

// The report's result lines in their three parts, so that a child's figures take the place of the
// adult ones whatever the spelling.
struct TResultLines {
    QStringList Body;     // the body's measures, then sex, build and activity
    QStringList Figures;  // the BMI, the ideal weight and the caloric chain
    QStringList Split;    // the macronutrients and their grams, then a blank line
    QStringList Joined() const { return Body + Figures + Split; }
};

// The report's result lines in the corrected spelling, from the texts the window shows now
// (`weight` is the current weight as the results write numbers).
TResultLines CorrectedResultLines(const Ui::TForm1& c, const QString& weight);

// A figure with its unit ("1149,37" and "kcal" make "1149,37 kcal"); a text that is no figure
// (empty, "no aplica") or already carries the unit stays as it is.
QString WithUnit(const QString& AFigure, const QString& AUnit);
