// The body of the report in its corrected texts: a clinical document a patient and another
// clinician can read. Who the patient is and who assessed them, the measures taken, the chosen
// method's results with the goal's energy and the grams that follow it, each index with a plain
// reading, the recommendations and a block to sign and stamp. The internal notes are never part
// of it.
#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TAssessmentSession;
struct TReportSettings;

// The report's title, printed at the head of every page.
QString ClinicalReportTitle();

struct TClinicalReportBody {
    QStringList Paragraphs;
    QList<qsizetype> Headings;   // indices into Paragraphs printed in bold
    qsizetype SignatureFrom = 0; // the paragraphs from here on (the signature block) share a page
};

// The body for the session's entry and its current results, on the visit at AMoment.
TClinicalReportBody ClinicalReportBody(const TAssessmentSession& ASession, const TReportSettings& ASettings,
                                       const QDateTime& AMoment);

// "El peso está dentro del intervalo saludable…": what an adult's BMI class means, in one line.
QString BmiReading(const QString& AClass);
// What a waist class means for the patient's sex, in one line; empty for a class it does not know.
QString WaistReading(const QString& AClass, bool AFemale);
// What a percentile of BMI-for-age means: "Su IMC es mayor que el de 88 de cada 100 niñas …".
QString PercentileReading(double APercentile, bool AFemale);
// What a physical activity level means.
QString PalReading(double APal);
