// The report page made the clinic's own: laid out for its paper, headed by the clinic and the
// practitioner, signed with its contact lines and logo, and named in the PDF's information.
#pragma once

#include "report_settings.h"

#include <QString>

namespace Ui {
class TReportSheet;
}

// Lays the page's items out for the paper: the page takes the paper's size, and every item its
// place and width in proportion, its font unchanged. The original paper leaves the page as it is.
void ApplyPaper(Ui::TReportSheet& AReport, TReportPaper APaper);

// The page of the corrected texts' report, after ApplyPaper: the title in the patient line's place
// (the name and the date go into the body, with their labels), the page number against the foot of
// the page with the two contact lines just above it, and the body down to them.
void ApplyDocumentLayout(Ui::TReportSheet& AReport, const QString& ATitle);

// The clinic's heading, contact footers, logo and document information, for a report of
// APatient. What the settings leave unset keeps the original layout's (the original logo where no
// clinic logo is set). Texts longer than their place end in "…". A clinic logo that can no longer
// be read leaves the report without a logo, and the message returned says so ("No se pudo leer
// el logotipo …"); otherwise the result is empty.
QString ApplyIdentity(Ui::TReportSheet& AReport, const TReportSettings& ASettings, const QString& APatient);

// The title the PDF's information gives a report of APatient.
QString ReportTitle(const QString& APatient);

// Cuts ACaption to what fits the label's width, ending in "…" when it had to be cut.
void SetFittedCaption(class TPRLabel& ALabel, const QString& ACaption);
