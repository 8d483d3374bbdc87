// The report's progress page: a patient's weight and BMI over the visits and the table of the
// visits, under the report's header and above its footers.
#pragma once

#include "PRProgressChart.h"

#include <vector>

class TForm2;

// Adds the page "Evolución" after the report's pages when there are two visits or more; with
// fewer it adds nothing and the report stays as it was.
void AddProgressPage(TForm2& AReport, std::vector<TProgressPoint> AVisits);
