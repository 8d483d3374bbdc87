// What the patient's report tests share: a Spanish session, the moment of the worked example, the
// clock and the random numbers pinned, and a composed report printed into a file.
#pragma once

#include "patient_report.h"
#include "report_settings.h"

#include "PReport.h"
#include "PRReport.h"
#include "PdfClock.h"
#include "PdfFonts.h"
#include "PdfImages.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// The numbers and the dates follow the regional settings, which Qt reads from the environment once,
// on first use: the program pins a Spanish session (the one the product is made for, with its
// decimal comma) before main() creates the application, so every file is the same on every machine.
inline const bool kLocalePinned = [] {
    setenv("LANG", "es_ES.UTF-8", 1);
    setenv("LC_ALL", "es_ES.UTF-8", 1);
    return true;
}();

// 7 October 2015, 15:01:02.
inline constexpr TDateTime kMoment = 42284.6257264583;

inline TReportSettings PaperAndTexts(TReportPaper paper, TReportTexts texts)
{
    TReportSettings settings;
    settings.Paper = paper;
    settings.Texts = texts;
    return settings;
}

class ComposedReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kLocalePinned);
        ASSERT_EQ(QLocale::system().name(), QStringLiteral("es_ES"));
        PdfRegisterStandardFonts();
        PdfRegisterImageCreators();
        SetClockForTesting([] { return kMoment; });
        SetRandomForTesting([](std::uint32_t) { return 0u; });
    }
    void TearDown() override
    {
        SetClockForTesting({});
        SetRandomForTesting({});
    }

    // The report printed into the test programs' scratch folder under `name`.
    static std::filesystem::path Printed(TPatientReport& report, const std::string& name)
    {
        const std::filesystem::path file = std::filesystem::path(ORVANTA_TEST_TMP) / name;
        TPReport& driver = report.Driver();
        driver.SetFileName(file.string());
        driver.BeginDoc();
        report.ForEachPage([&](int) { driver.Print(&report.Page()); });
        driver.EndDoc();
        return file;
    }
};
