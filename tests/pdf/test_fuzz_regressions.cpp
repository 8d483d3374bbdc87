// Inputs the fuzz targets found faults with, kept so that the faults stay fixed.
#include "document_testing.h"
#include "pdf_tools.h"

#include <limits>

namespace {

using document_testing::DocumentTest;
using ::testing::HasSubstr;

struct CutCase {
    const char* Name;
    std::string Text;
    std::string Shown; // the escaped body of the one "Tj"
};

void PrintTo(const CutCase& row, std::ostream* os) { *os << row.Name; }

// A line cut at the right edge shows exactly the characters that MeasureText lets fit, also when
// damaged UTF-8 decodes into a different number of characters than its lead bytes announce.
// Arial 10: "?" and "a" are 5.56 wide, so two of them fit into 12 points and three do not.
class LineCutTest : public DocumentTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(LineCutTest, ShowsExactlyWhatFits)
{
    const CutCase& row = GetParam();
    TPdfCanvas& canvas = StartDocument();
    ASSERT_EQ(canvas.MeasureText(row.Text, 12), 2);
    const std::string written =
        Written([&](TPdfCanvas& c) { c.MultilineTextRect(_PdfRect(0, 800, 12, 0), row.Text, false); });
    EXPECT_THAT(written, HasSubstr("\n(" + row.Shown + ") Tj\n"));
}

INSTANTIATE_TEST_SUITE_P(
    DamagedUtf8, LineCutTest,
    ::testing::Values(
        // A two-byte lead interrupted by an invalid byte: two "?", not one.
        CutCase{"LeadInterrupted", "\xDC\xFF" "abc", "??"},
        // An overlong form: an invalid lead and a stray continuation byte.
        CutCase{"Overlong", "\xC0\x80" "abc", "??"},
        // A lead byte above F4 announces four bytes but is one damaged character.
        CutCase{"LeadAboveF4", "\xF5\x80\x80\x80" "ab", "??"},
        // A three-byte lead cut short by ASCII: the ASCII letter is a character of its own.
        CutCase{"CutShort", "\xE0\x80" "abc", "?a"},
        // Four bytes beyond U+10FFFF are one damaged character, not a pair of code units.
        CutCase{"BeyondUnicode", "\xF4\x90\x80\x80" "ab", "?a"},
        CutCase{"Ascii", "abc", "ab"}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.Name); });

// Content operands beyond the range of a 64-bit integer (reachable through the canvas with absurd
// coordinates) are written with a decimal point: as integers, qpdf refuses the whole file.
TEST(FloatToStrR, ValuesBeyondIntegerRangeAreWrittenAsReals)
{
    const struct {
        long double Value;
        const char* Expected;
    } cases[] = {
        {1e20L, "100000000000000000000.0"},
        {-1.5e20L, "-150000000000000000000.0"},
        {std::numeric_limits<float>::max(), "340282346638529000000000000000000000000.0"},
        {1e16L, "10000000000000000"}, // still an integer that readers hold
    };
    for (const auto& c : cases)
        EXPECT_EQ(_FloatToStrR(c.Value), c.Expected) << static_cast<double>(c.Value);
}

TEST_F(DocumentTest, HugeCoordinatesStillGiveAFileThatQpdfAccepts)
{
    TPdfCanvas& canvas = StartDocument();
    canvas.MoveTo(6.6819871642499e22f, -std::numeric_limits<float>::max());
    canvas.LineTo(std::numeric_limits<float>::max(), 1e30f);
    canvas.MultilineTextRect(_PdfRect(-1e25f, 1e25f, 1e26f, 0), "Peso ideal (kg)", true);
    const std::string bytes = Save();

    const std::string path = std::string(ORVANTA_TEST_TMP) + "/huge_coordinates.pdf";
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    const ToolResult check = RunTool("qpdf --check '" + path + "'");
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
    EXPECT_THAT(check.Output, HasSubstr("No syntax or stream encoding errors found"));
}

} // namespace
