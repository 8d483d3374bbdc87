// Inputs the fuzz targets found faults with, kept so that the faults stay fixed.
#include "document_testing.h"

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

} // namespace
