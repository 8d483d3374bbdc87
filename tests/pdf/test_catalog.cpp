// The catalog and document-information wrappers.
#include "PdfCatalog.h"
#include "PdfXref.h"

#include <gtest/gtest.h>

namespace {

// The value of an object: in place when direct, from its numbered definition when indirect.
std::string InPlace(TPdfObject& object)
{
    TPdfMemoryStream stream;
    // A direct object writes its value in place. An indirect one would write only a reference such
    // as "3 0 R" here, so its definition is written instead and unwrapped below.
    if (object.ObjectType() != otIndirectObject) {
        object.WriteToStream(stream);
        return stream.Bytes();
    }
    object.WriteValueToStream(stream);
    const std::string definition = stream.Bytes();
    // Cuts the definition down to its value: the start skips the "n 0 obj" line with its line
    // break, and the length leaves out the ten closing bytes of "\r\nendobj\r\n".
    const std::size_t start = definition.find("\r\n") + 2;
    return definition.substr(start, definition.size() - start - std::string_view("\r\nendobj\r\n").size());
}

// Root is only a wrapper: its setters change Dictionary, which is registered with FXref, and the
// tests read the result back from there. Dictionary is the first object registered, so it has
// number 1.
class Catalog : public testing::Test {
protected:
    void SetUp() override
    {
        Dictionary = FXref.Register(TPdfDictionary::CreateDictionary(&FXref));
        Dictionary->AddItem("Type", TPdfName::CreateName("Catalog"));
        Root.SetData(Dictionary);
    }
    std::string Written() { return InPlace(*Dictionary); }

    TPdfXref FXref;
    TPdfDictionary* Dictionary = nullptr;
    TPdfCatalog Root;
};

} // namespace

TEST_F(Catalog, PageModeAndLayoutChangeInPlace)
{
    Root.SetPageMode(pmUseOutlines);
    Root.SetPageLayout(plSinglePage);
    // A second setting replaces the value where it stands: PageMode still comes before PageLayout.
    Root.SetPageMode(pmUseThumbs);
    Root.SetPageLayout(plTwoColumnRight);
    EXPECT_EQ(Written(), "<<\r\n/Type /Catalog\r\n/PageMode /UseThumbs\r\n/PageLayout /TwoColumnRight\r\n>>");
}

TEST_F(Catalog, ViewerPreferencesAreWrittenOnlyWhenSet)
{
    // An empty set creates no entry when there is none. Once the entry exists, as at the end of
    // this test, an empty set clears it but leaves an empty dictionary behind.
    Root.SetViewerPreference({});
    EXPECT_EQ(Dictionary->ValueByName("ViewerPreferences"), nullptr);

    Root.SetViewerPreference({vpHideToolbar, vpCenterWindow});
    EXPECT_EQ(Written(), "<<\r\n/Type /Catalog\r\n/ViewerPreferences <<\r\n/HideToolbar true\r\n/CenterWindow true\r\n>>"
                         "\r\n>>");

    // 0x1F sets the five lowest bits, one for each preference. They come out in a fixed order,
    // although HideToolbar and CenterWindow were already there.
    Root.SetViewerPreference(TPdfViewerPreferences::FromBits(0x1F));
    EXPECT_EQ(InPlace(*Dictionary->PdfDictionaryByName("ViewerPreferences")),
              "<<\r\n/HideToolbar true\r\n/HideMenubar true\r\n/HideWindowUI true\r\n/FitWindow true\r\n"
              "/CenterWindow true\r\n>>");

    Root.SetViewerPreference({});
    EXPECT_EQ(Written(), "<<\r\n/Type /Catalog\r\n/ViewerPreferences <<\r\n>>\r\n>>");
}

TEST_F(Catalog, NonFullScreenPageModeLivesInTheViewerPreferences)
{
    // pmUseNone writes no mode, yet the call still creates the ViewerPreferences dictionary.
    Root.SetNonFullScreenPageMode(pmUseNone);
    EXPECT_EQ(Written(), "<<\r\n/Type /Catalog\r\n/ViewerPreferences <<\r\n>>\r\n>>");

    Root.SetNonFullScreenPageMode(pmUseOutlines);
    // Setting the preferences leaves the mode stored beside them alone, and the next mode replaces
    // the old one in its place, before FitWindow.
    Root.SetViewerPreference({vpFitWindow});
    Root.SetNonFullScreenPageMode(pmUseThumbs);
    EXPECT_EQ(Written(), "<<\r\n/Type /Catalog\r\n/ViewerPreferences <<\r\n/NonFullScreenPageMode /UseThumbs\r\n"
                         "/FitWindow true\r\n>>\r\n>>");

    // Full screen can't be the mode for leaving full screen, so the call removes the entry and
    // keeps the other preferences.
    Root.SetNonFullScreenPageMode(pmFullScreen);
    EXPECT_EQ(Written(), "<<\r\n/Type /Catalog\r\n/ViewerPreferences <<\r\n/FitWindow true\r\n>>\r\n>>");
}

TEST_F(Catalog, PagesAreTakenOnlyFromAPageTreeNode)
{
    auto* page = FXref.Register(TPdfDictionary::CreateDictionary(&FXref));
    page->AddItem("Type", TPdfName::CreateName("Page"));
    // A dictionary of another type and a null pointer are both ignored without an error.
    Root.SetPages(page);
    Root.SetPages(nullptr);
    EXPECT_EQ(Dictionary->ValueByName("Pages"), nullptr);

    auto* pages = FXref.Register(TPdfDictionary::CreateDictionary(&FXref));
    pages->AddItem("Type", TPdfName::CreateName("Pages"));
    Root.SetPages(pages);
    Root.SetPages(pages);
    // The catalog is object 1, the refused page 2 and this node 3. Setting the same node twice
    // leaves one entry.
    EXPECT_EQ(Written(), "<<\r\n/Type /Catalog\r\n/Pages 3 0 R\r\n>>");
    EXPECT_EQ(Dictionary->PdfDictionaryByName("Pages"), pages);
    EXPECT_EQ(Root.OpenAction(), nullptr);
}

TEST_F(Catalog, SetDataOnlySwitchesTheWrappedDictionary)
{
    auto* other = FXref.Register(TPdfDictionary::CreateDictionary(&FXref));
    Root.SetData(other);
    // From here on the setters reach only the new dictionary. SetData adds nothing to it, which is
    // why it has no Type, and the old one stays as it was.
    Root.SetPageMode(pmFullScreen);
    EXPECT_EQ(Written(), "<<\r\n/Type /Catalog\r\n>>");
    EXPECT_EQ(InPlace(*other), "<<\r\n/PageMode /FullScreen\r\n>>");
}

TEST(CatalogWithoutDictionary, SettersRefuseInsteadOfCrashing)
{
    TPdfCatalog catalog;
    TPdfInfo info;
    EXPECT_THROW(catalog.SetPageMode(pmUseNone), EPdfInvalidOperation);
    // Even an empty set throws here, though on an attached catalog without preferences it would
    // change nothing.
    EXPECT_THROW(catalog.SetViewerPreference({}), EPdfInvalidOperation);
    EXPECT_THROW(info.SetTitle("t"), EPdfInvalidOperation);
}

TEST(Info, KeysFollowTheOrderOfTheirLastSetting)
{
    // A date of 0 is written as the clock's present time, so both dates below read 20240506070809.
    SetClockForTesting([] { return EncodeDateTime(2024, 5, 6, 7, 8, 9, 0); });
    TPdfXref xref;
    auto* dictionary = xref.Register(TPdfDictionary::CreateDictionary(&xref));
    dictionary->AddItem("Producer", TPdfText::CreateText("Quenbrel version 0.9"));
    TPdfInfo info;
    info.SetData(dictionary);

    // What a report run does: creation date at start, the driver's settings, then saving.
    info.SetCreationDate(0);
    info.SetAuthor("Ana (nutri\xC3\xB3loga)");
    // Setting a key again moves it to the end: CreationDate, first written before Author, now
    // follows it. The second SetModDate likewise puts ModDate after Title. Empty texts are kept
    // and written as ().
    info.SetCreationDate(0);
    info.SetCreator("");
    info.SetKeywords("");
    info.SetModDate(0);
    info.SetSubject("");
    info.SetTitle("");
    info.SetModDate(0);
    // The clock is shared by the whole program and this test has no fixture to restore it, so it
    // is reset before the check.
    SetClockForTesting({});

    EXPECT_EQ(InPlace(*dictionary), "<<\r\n/Producer (Quenbrel version 0.9)\r\n/Author (Ana \\(nutri\xF3loga\\))\r\n"
                                    "/CreationDate (D:20240506070809)\r\n/Creator ()\r\n/Keywords ()\r\n/Subject ()\r\n"
                                    "/Title ()\r\n/ModDate (D:20240506070809)\r\n>>");
}
