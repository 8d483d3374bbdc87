/*
 * Nothing is cached here: each call loads the settings again, CorrectedTexts included.
 */
#include "current_report_settings.h"

#include "register_settings.h"

TReportSettings CurrentReportSettings()
{
    return LoadReportSettings(*UserSettings());
}

bool CorrectedTexts()
{
    return CurrentReportSettings().Corrected();
}
