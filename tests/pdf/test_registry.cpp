// The process-wide class registry: look-ups by class name and by alias.
#include "PdfTypes.h"

#include <gtest/gtest.h>

namespace {

// Fills the process-wide class registry with small descriptors and looks them up again by class
// name, by alias and by names that must fail. The two empty classes stand in for real products, so
// a descriptor's factory has something to make. The fixture empties the registry around each test,
// and ExpectNotFound turns the lookup's exception into a check.
class TPdfTestFont : public TPdfPersistent {};
class TPdfTestImageCreator : public TPdfPersistent {};

TPdfClass FontClass(const char* className)
{
    return {className, [] { return std::make_unique<TPdfTestFont>(); }};
}

class ClassRegistry : public testing::Test {
protected:
    // Entries outlive a test: an "Arial" left by one would break the next that expects it to be
    // unknown.
    void SetUp() override { PdfVandrelReleaseClasses(); }
    void TearDown() override { PdfVandrelReleaseClasses(); }
};

void ExpectNotFound(std::string_view name)
{
    try {
        PdfVandrelFindClass(name);
        ADD_FAILURE() << "found " << name;
    } catch (const EClassNotFound& e) {
        EXPECT_STREQ(e.what(), "No class was found");
    }
}

} // namespace

TEST_F(ClassRegistry, FindsByAliasAndByClassNameIgnoringLetterCase)
{
    PdfVandrelRegisterClassAlias(FontClass("TPdfFixedWidth"), "FixedWidth");
    PdfVandrelRegisterClassAlias(FontClass("TPdfArial"), "Arial");
    PdfVandrelRegisterClassAlias({"TPdfBitmapImage", [] { return std::make_unique<TPdfTestImageCreator>(); }},
                                 "Pdf-Bitmap");

    for (const char* name : {"Arial", "arial", "ARIAL", "TPdfArial", "tpdfarial"})
        EXPECT_EQ(PdfVandrelFindClass(name).ClassName, "TPdfArial") << name;
    EXPECT_EQ(PdfVandrelFindClass("pdf-bitmap").ClassName, "TPdfBitmapImage");

    // The cast shows that the alias led to its own factory, not to one of the font factories
    // registered beside it.
    auto made = PdfVandrelFindClass("Pdf-Bitmap").Construct();
    EXPECT_NE(dynamic_cast<TPdfTestImageCreator*>(made.get()), nullptr);
}

TEST_F(ClassRegistry, UnknownNamesAreNotFound)
{
    ExpectNotFound("Arial");
    PdfVandrelRegisterClassAlias(FontClass("TPdfArial"), "Arial");
    ExpectNotFound("Arial-Bold");
    ExpectNotFound("");
    // Names must match whole: no prefix match, and a trailing blank is not trimmed.
    ExpectNotFound("Arial ");
}

TEST_F(ClassRegistry, FirstRegistrationOfAnAliasWinsAndClassNamesComeBeforeAliases)
{
    PdfVandrelRegisterClassAlias(FontClass("TPdfTimesRoman"), "Times");
    // The alias "Times" stays with TPdfTimesRoman, yet this call still registers TPdfTimesBold
    // under its class name. The next call uses that name as an alias for TPdfCourier, and the
    // class name must win.
    PdfVandrelRegisterClassAlias(FontClass("TPdfTimesBold"), "Times");
    PdfVandrelRegisterClassAlias(FontClass("TPdfCourier"), "TPdfTimesBold");
    EXPECT_EQ(PdfVandrelFindClass("times").ClassName, "TPdfTimesRoman");
    EXPECT_EQ(PdfVandrelFindClass("TPdfTimesBold").ClassName, "TPdfTimesBold");

    // The same class under a second alias is one class.
    PdfVandrelRegisterClassAlias(FontClass("TPdfTimesRoman"), "Times-Roman");
    EXPECT_EQ(&PdfVandrelFindClass("Times-Roman"), &PdfVandrelFindClass("Times"));
}
