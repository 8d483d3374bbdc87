// The report settings of the user's settings file, as the windows read them.
#pragma once

#include "report_settings.h"

// The settings of the user's settings file, read now.
TReportSettings CurrentReportSettings();
// Whether the texts shown and printed are the corrected ones (the user's settings, read now).
bool CorrectedTexts();
