// The texts the report prints in its two spellings: the corrected Spanish ones (with their
// accents, units and a date with a four-digit year) and the original layout's, kept for clinics
// that want their old reports unchanged.
#pragma once

#include "PdfClock.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

struct TAssessmentEntry;
struct TMethodAssessment;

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

// The report's result lines of an entry and its results, in the original layout's spelling (its
// runs of blanks lining the columns up in the report's font) or in the corrected one.
TResultLines DesignResultLines(const TAssessmentEntry& AEntry, const TMethodAssessment& AResults);
TResultLines CorrectedResultLines(const TAssessmentEntry& AEntry, const TMethodAssessment& AResults);

// A figure with its unit ("1149,37" and "kcal" make "1149,37 kcal"); a text that is no figure
// (empty, "no aplica") or already carries the unit stays as it is.
QString WithUnit(const QString& AFigure, const QString& AUnit);
