// The report-layout widgets: page, panels, text and picture items, and the report canvas
// through which they print into a PDF document.
#pragma once

#include "PRCanvas.h"
#include "PRItems.h"
#include "PRPage.h"
#include "PRProgressChart.h"
#include "PRReport.h"
#include "PRTypes.h"
