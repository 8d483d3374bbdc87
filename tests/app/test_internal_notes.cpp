// What is typed in "Notas internas" is the practitioner's alone: it never reaches a report, in the
// text two independent readers take out of the PDF, whatever the texts and the paper, while the
// recommendations beside it print as always.
#include "clinic_report_fixture.h"

namespace {

TEST_F(ClinicReport, InternalNotesAreNeverPrintedAndTheRecommendationsAre)
{
    const struct {
        const char* Name;
        TReportTexts Texts;
        TReportPaper Paper;
        bool ClinicHeading;
    } cases[] = {
        {"corrected-a4", TReportTexts::Corrected, TReportPaper::A4, true},
        {"corrected-letter", TReportTexts::Corrected, TReportPaper::Letter, true},
        {"original-texts-and-page", TReportTexts::Design, TReportPaper::Design, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TReportSettings settings = c.ClinicHeading ? Clinic() : TReportSettings{};
        settings.Texts = c.Texts;
        settings.Paper = c.Paper;
        Find<QPlainTextEdit>(Form.get(), "InternalNotesMemo")
            ->setPlainText(u"Confidencial: posible trastorno alimentario\nHablar con su pediatra"_s);
        TForm2* report = Compose(settings, u"Caminar treinta minutos al día"_s);
        ASSERT_NE(report, nullptr);
        const fs::path file = Save(report, std::string(c.Name) + ".pdf");
        for (const std::string reader : {"pdftotext -layout", "mutool draw -F txt -o -"}) {
            SCOPED_TRACE(reader);
            const ToolResult text = RunTool(reader + " '" + file.string() + "'" + (reader[0] == 'p' ? " -" : ""));
            ASSERT_EQ(text.ExitCode, 0) << text.Output;
            EXPECT_NE(text.Output.find("Caminar treinta minutos"), std::string::npos) << text.Output;
            for (const char* secret : {"Confidencial", "trastorno", "pediatra"})
                EXPECT_EQ(text.Output.find(secret), std::string::npos) << secret << "\n" << text.Output;
        }
    }
}

} // namespace
