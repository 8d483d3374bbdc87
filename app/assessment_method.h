// The assessment window's binding of the chosen method: the method column beside the designed
// controls, its checks before a calculation and its results after one.
#pragma once

#include "method_assessment.h"

class TForm1;
class TMethodPanel;
struct TVisit;

// The method column, placed to the right of the designed controls; the window grows to hold it.
TMethodPanel* AttachMethodPanel(TForm1& form);

// Frames the first field of the column out of its range, or tells why the method cannot assess
// these inputs; false then, and the results stay as they were. A method only remembered from an
// earlier assessment that refuses this patient gives way to FallbackMethod (a child's equation
// for a child) without a word; one the user picked for this patient is refused with its reason.
bool CheckMethodOnScreen(TForm1& form, TMethodPanel& panel, const TAssessmentInput& input,
                         const std::optional<TChildMeasure>& child = std::nullopt);

// Shows an assessment of the inputs on screen: the program's labels (its chain only for its own
// method; the grams follow the goal's energy), Termo, and the column's results.
void ShowMethodAssessment(TForm1& form, TMethodPanel& panel, const TMethodAssessment& assessment);

// The choice a visit stored, and the visit's choice back on screen (before its results are shown)
// and its method results (after).
TMethodChoice VisitMethodChoice(const TVisit& visit);
void StoreMethodInVisit(const TMethodChoice& choice, const TMethodAssessment& assessment, TVisit& visit);
