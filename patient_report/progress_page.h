// The report's progress page: a patient's weight and BMI over the visits and the table of the
// visits, under the report's header and above its footers.
#pragma once

#include "PRProgressChart.h"

#include <QList>

#include <vector>

class TPatientReport;
class TPRItem;
struct TVisitSummary;

// Adds the page "Evolución" that shows `chart` (an item of the sheet's first panel) under its
// heading, in the body's place above the footers.
void AddEvolutionPage(TPatientReport& AReport, TPRItem* AChart);

// Adds the page "Evolución" after the report's pages when there are two visits or more; with
// fewer it adds nothing and the report stays as it was.
void AddProgressPage(TPatientReport& AReport, std::vector<TProgressPoint> AVisits);

// The visits of a patient's list as the charts take them.
std::vector<TProgressPoint> ProgressPoints(const QList<TVisitSummary>& visits);
