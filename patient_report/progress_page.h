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
void AddEvolutionPage(TPatientReport& AReport, TPRItem* AChart, const QString& AChange = {});

// Adds the page "Evolución" after the report's pages when there are two visits or more; with
// fewer it adds nothing and the report stays as it was.
void AddProgressPage(TPatientReport& AReport, std::vector<TProgressPoint> AVisits, const QString& AChange = {});

// The weight's change at the last of the visits (in the order of their dates) since the one
// before it and since the first, in kg and %: "Cambio de peso desde la visita anterior (12/1/2026):
// −1,0 kg (−1,4 %) · desde la primera (1/12/2025): −3,0 kg (−4,2 %)". Empty for fewer than two.
QString WeightChangeText(const QList<TVisitSummary>& visits);

// The visits of a patient's list as the charts take them.
std::vector<TProgressPoint> ProgressPoints(const QList<TVisitSummary>& visits);
