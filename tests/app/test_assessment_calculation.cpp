// The window's side of the calculation: the regional separator and the integer conversion that throws.
#include "assessment_calculation.h"

#include "PdfErrors.h"

#include <gtest/gtest.h>

#include <string>

// Checks the text conversions at both ends of a calculation: a result rounded to two decimals, and
// integers parsed or refused with EConvertError.
TEST(AssessmentCalculation, FormatResultUsesTheRegionalSeparator)
{
    EXPECT_EQ(FormatResult(52.2441), "52" + RegionalDecimalSeparator() + "24");
}

TEST(AssessmentCalculation, StrToIntAcceptsSigned32BitDecimals)
{
    struct Case {
        const char* Text;
        std::int32_t Expected;
    };
    // The lowest value is written as a subtraction because 2147483648 alone does not fit a 32-bit
    // int and the minus applies only afterwards.
    const Case cases[] = {{"0", 0},   {"42", 42},   {"007", 7}, {"-7", -7},
                          {"+7", 7}, {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1}};
    for (const Case& c : cases)
        EXPECT_EQ(StrToInt(c.Text), c.Expected) << c.Text;
}

TEST(AssessmentCalculation, StrToIntRefusesEverythingElseWithTheTextInTheMessage)
{
    // 2147483648 and -2147483649 lie one past each limit; the twenty nines overflow 64 bits too.
    for (const char* text : {"", "2147483648", "-2147483649", "99999999999999999999", "1.5", " 1", "1 ",
                             "abc", "+", "-", "+-1", "--1", "1e3", "0x10"}) {
        try {
            StrToInt(text);
            // Non-fatal, so the remaining texts are still tried.
            ADD_FAILURE() << "accepted \"" << text << "\"";
        } catch (const EConvertError& error) {
            EXPECT_EQ(error.Message(), "\"" + std::string(text) + "\" is an invalid integer");
        }
    }
}
