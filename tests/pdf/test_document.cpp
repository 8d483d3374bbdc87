// The document: object layout of a new file, page tree, font and XObject registries, settings,
// repeated saves and the errors of each state.
#include "document_testing.h"

#include <gmock/gmock.h>

using namespace document_testing;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Pins the numbering a new document gives its objects: catalog 1, info 2, page tree 3, page 4, its
// content 5, font 6. The font comes last because it is registered only when the new page selects
// its default font. A change in the order of creation moves these numbers and breaks the other
// tests here that read objects by number.
TEST_F(DocumentTest, FreshDocumentWithOnePageHasTheFixedObjectLayout)
{
    StartDocument();
    const std::string file = Save();

    // /Length 10 counts "/F0 10 Tf" and the line feed that ends it. The second line feed, just
    // before endstream, lies outside the counted data. The text stops at "0 7", six objects plus
    // the free entry 0, since the offsets after it are checked against the file below.
    const std::string body =
        "%PDF-1.2 \r\n"
        "1 0 obj\r\n<<\r\n/Type /Catalog\r\n/Pages 3 0 R\r\n>>\r\nendobj\r\n"
        "2 0 obj\r\n<<\r\n/Producer (Quenbrel version 0.9)\r\n/CreationDate (D:20240131235959)\r\n"
        "/ModDate (D:20240131235959)\r\n>>\r\nendobj\r\n"
        "3 0 obj\r\n<<\r\n/Type /Pages\r\n/Kids [4 0 R ]\r\n/Count 1\r\n>>\r\nendobj\r\n"
        "4 0 obj\r\n<<\r\n/Type /Page\r\n/Parent 3 0 R\r\n/MediaBox [0 0 596 842 ]\r\n"
        "/Resources <<\r\n/Font <<\r\n/F0 6 0 R\r\n>>\r\n/XObject <<\r\n>>\r\n/ProcSet [/PDF /Text /ImageC ]\r\n>>\r\n"
        "/Contents 5 0 R\r\n>>\r\nendobj\r\n"
        "5 0 obj\r\n<<\r\n/Length 10\r\n/Filter []\r\n>>\r\nstream\r\n/F0 10 Tf\n\nendstream\r\nendobj\r\n"
        "6 0 obj\r\n<<\r\n/Type /Font\r\n/Subtype /Type1\r\n/Encoding /WinAnsiEncoding\r\n/FirstChar 32\r\n"
        "/LastChar 255\r\n/BaseFont /Helvetica\r\n/Name /F0\r\n>>\r\nendobj\r\n"
        "xref\r\n0 7\r\n";
    EXPECT_THAT(file, StartsWith(body));
    EXPECT_THAT(file, HasSubstr("trailer\r\n<<\r\n/Size 7\r\n/Root 1 0 R\r\n/Info 2 0 R\r\n>>\r\nstartxref\r\n"));
    ExpectXrefMatchesFile(file);
}

// With outlines on, the catalog stays object 1 and names the outlines before the pages. Info, page
// tree and page each move up by one, to 3, 4 and 5, so /Size grows from 7 to 8.
TEST_F(DocumentTest, OutlinesTakeObjectTwoAndMoveTheRestUp)
{
    StartDocument(/*useOutlines=*/true);
    const std::string file = Save();

    EXPECT_EQ(ObjectText(file, 1), "1 0 obj\r\n<<\r\n/Type /Catalog\r\n/Outlines 2 0 R\r\n/Pages 4 0 R\r\n>>\r\nendobj\r\n");
    EXPECT_EQ(ObjectText(file, 2), "2 0 obj\r\n<<\r\n/Type /Outlines\r\n/Count 0\r\n>>\r\nendobj\r\n");
    EXPECT_THAT(ObjectText(file, 3), HasSubstr("/Producer (Quenbrel version 0.9)"));
    EXPECT_THAT(ObjectText(file, 4), HasSubstr("/Type /Pages\r\n/Kids [5 0 R ]\r\n/Count 1\r\n"));
    EXPECT_THAT(ObjectText(file, 5), HasSubstr("/Type /Page\r\n/Parent 4 0 R\r\n"));
    EXPECT_THAT(file, HasSubstr("/Size 8\r\n/Root 1 0 R\r\n/Info 3 0 R\r\n"));
    ExpectXrefMatchesFile(file);
}

TEST_F(DocumentTest, PagesAreCountedInThePageTree)
{
    StartDocument();
    Doc.AddPage();
    Doc.AddPage();
    const std::string file = Save();
    // Pages 4, 7, 9 (the first page's font took 6).
    EXPECT_THAT(ObjectText(file, 3), HasSubstr("/Kids [4 0 R 7 0 R 9 0 R ]\r\n/Count 3\r\n"));
    // Each later page costs two objects, the page and its content: 7 and 8, then 9 and 10. The
    // font is not made again, so the second page's resources point at object 6 as well.
    EXPECT_THAT(ObjectText(file, 7), HasSubstr("/Font <<\r\n/F0 6 0 R\r\n>>"));
    EXPECT_THAT(ObjectText(file, 8), HasSubstr("stream\r\n/F0 10 Tf\n\nendstream"));
    ExpectXrefMatchesFile(file);
}

// The page added by StartDocument has already registered "Arial" as F0, so asking for it returns
// that same object. "arial" still finds the Helvetica font class, but the registry compares case
// and gives it an entry of its own, F1.
TEST_F(DocumentTest, FontRegistryComparesNamesExactly)
{
    StartDocument();
    TPdfFont* arial = Doc.GetFont("Arial");
    TPdfFont* lowerArial = Doc.GetFont("arial");
    EXPECT_NE(arial, lowerArial);
    EXPECT_EQ(Doc.GetFont("Arial"), arial);
    EXPECT_EQ(arial->Data()->PdfNameByName("Name")->Value(), "F0");
    EXPECT_EQ(lowerArial->Data()->PdfNameByName("Name")->Value(), "F1");
    EXPECT_EQ(lowerArial->Data()->PdfNameByName("BaseFont")->Value(), "Helvetica");
    EXPECT_EQ(Doc.FontCount(), 2);
    // An unknown name must fail before anything is registered, so the count stays at 2.
    EXPECT_THROW(Doc.GetFont("Courier"), EClassNotFound);
    EXPECT_EQ(Doc.FontCount(), 2);
}

// A page's filter is settled when the page is added. The first page keeps its empty /Filter
// although the method changes before the save.
TEST_F(DocumentTest, CompressionAppliesToPagesAddedAfterTheChange)
{
    TPdfCanvas& canvas = StartDocument();
    canvas.SetFont("Times-Roman", 12);
    Doc.SetCompressionMethod(cmFlateDecode);
    Doc.AddPage();
    Doc.GetCanvas()->SetFont("Times-Roman", 12);
    const std::string file = Save();

    EXPECT_THAT(ObjectText(file, 5), HasSubstr("/Filter []\r\n>>\r\nstream\r\n/F0 10 Tf\n/F1 12 Tf\n\nendstream"));
    // The second Times-Roman selection reuses F1. The objects are therefore 6 for F0, 7 for F1, 8
    // for the second page and 9 for its content.
    const std::string second = ObjectText(file, 9);
    EXPECT_THAT(second, HasSubstr("/Filter [/FlateDecode ]"));
    // The 8 skips "stream" and its CR LF. The line feed before endstream is not part of the
    // compressed data, so the search for the end includes it.
    const std::size_t dataAt = second.find("stream\r\n") + 8;
    const std::size_t dataEnd = second.find("\nendstream");
    EXPECT_EQ(Inflate(second.substr(dataAt, dataEnd - dataAt)), "/F0 10 Tf\n/F1 12 Tf\n");
    ExpectXrefMatchesFile(file);
}

TEST_F(DocumentTest, SavingAgainGivesTheSameBytesApartFromTheDates)
{
    TPdfCanvas& canvas = StartDocument(/*useOutlines=*/true);
    canvas.TextRect({10, 800, 300, 780}, "Informe de evaluación", paLeftJustify, false);
    const std::string first = Save();
    SetClockForTesting([] { return EncodeDateTime(2025, 6, 1, 8, 30, 0, 0); });
    const std::string second = Save();

    // The raw files must differ, which proves that the new clock reached the second save.
    // Otherwise the comparison with the dates masked would show nothing about them.
    EXPECT_NE(first, second);
    const std::regex date("D:\\d{14}");
    EXPECT_EQ(std::regex_replace(first, date, "D:date"), std::regex_replace(second, date, "D:date"));
    EXPECT_THAT(second, HasSubstr("/ModDate (D:20250601083000)"));
}

TEST_F(DocumentTest, SavingIntoAUsedStreamLeavesNoOldTail)
{
    StartDocument();
    const std::string fresh = Save();
    TPdfMemoryStream used;
    // The stream starts 500 bytes longer than the file to come. If saving only overwrote from the
    // start, the last 500 x's would remain after the end of the file.
    used.Write(std::string(fresh.size() + 500, 'x'));
    Doc.SaveToStream(used);
    EXPECT_EQ(used.Bytes(), fresh);
}

// The canvas belongs to the TPdfDoc object and not to one document, so a reference to it stays
// usable across FreeDoc and NewDoc. Only its page and fonts go.
TEST_F(DocumentTest, NewDocDiscardsTheOpenDocumentAndTheCanvasSurvives)
{
    TPdfCanvas& canvas = StartDocument();
    canvas.SetFont("Times-Bold", 14);
    Doc.FreeDoc();
    EXPECT_FALSE(Doc.HasDoc());
    EXPECT_THROW(canvas.GetPage(), EPdfInvalidOperation);
    // Without a page, writing is silently ignored while GetPage raises. The text must not be held
    // back for the next page either, which the content check below confirms.
    canvas.WriteString("dropped");

    Doc.NewDoc();
    Doc.AddPage();
    EXPECT_EQ(Doc.GetCanvas(), &canvas);
    EXPECT_EQ(Content(), "/F0 10 Tf\n");
    // Only the default font of the new page counts; Times-Bold went with the old registry.
    EXPECT_EQ(Doc.FontCount(), 1);
}

TEST_F(DocumentTest, TheCanvasForgetsTheFontsOfADiscardedDocument)
{
    // Measuring after the document went must raise as with no font at all, not read the freed
    // font's widths.
    TPdfCanvas& canvas = StartDocument();
    // NewDoc is called with a document still open, so the old one is discarded on this path
    // without an explicit FreeDoc.
    Doc.NewDoc();
    EXPECT_THROW(canvas.TextWidth("Hello"), EPdfInvalidOperation);
    EXPECT_THROW(canvas.MeasureText("Hello", 100), EPdfInvalidOperation);
    // The new page gives the canvas a font again, so that the FreeDoc below has one to make it
    // forget.
    Doc.AddPage();
    EXPECT_EQ(Content(), "/F0 10 Tf\n");
    Doc.FreeDoc();
    EXPECT_THROW(canvas.TextWidth("Hello"), EPdfInvalidOperation);
}

// SetVirtualMode needs no StartDocument: it leaves a document with a page and a canvas ready. Text
// calls then add nothing to the content, yet fonts are still selected, registered and measured.
TEST_F(DocumentTest, VirtualModeWritesNothingButRegistersResources)
{
    Doc.SetVirtualMode();
    TPdfCanvas* canvas = Doc.GetCanvas();
    canvas->SetFont("Arial-Bold", 12);
    canvas->TextRect({0, 100, 100, 0}, "texto", paCenter, true);
    EXPECT_TRUE(canvas->IsVirtual());
    // Only the default font selection of the page, written before the canvas turned virtual.
    EXPECT_EQ(Content(), "/F0 10 Tf\n");
    TPdfDictionary* fonts = _Page_GetResources(canvas->GetPage(), "Font");
    EXPECT_NE(fonts->ValueByName("F0"), nullptr);
    EXPECT_NE(fonts->ValueByName("F1"), nullptr);
    // The bold widths of t, e, x, t, o are 333, 556, 556, 333 and 611 thousandths of the font
    // size. They add up to 2389, and 2.389 times 12 points is 28.668.
    EXPECT_NEAR(canvas->TextWidth("texto"), 28.668f, 0.001f);
}

TEST_F(DocumentTest, AddXObjectRegistersAnImageUnderItsName)
{
    StartDocument();
    const int before = Doc.GetXref()->GetItemCount();
    Doc.AddXObject("Logo", MakeImage(Doc));
    // Making the image and adding it together take one entry in the cross-reference table.
    EXPECT_EQ(Doc.GetXref()->GetItemCount(), before + 1);

    TPdfXObject* logo = Doc.GetXObject("Logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->ObjectType(), otIndirectObject);
    EXPECT_EQ(logo->Attributes()->PdfNameByName("Name")->Value(), "Logo");
    // Lookup compares case and returns null for an unknown name instead of raising.
    EXPECT_EQ(Doc.GetXObject("logo"), nullptr);
    EXPECT_EQ(Doc.GetXObject("Other"), nullptr);
}

TEST_F(DocumentTest, AddXObjectRefusesDuplicatesAndNonImagesWithoutChangingAnything)
{
    StartDocument();
    Doc.AddXObject("Logo", MakeImage(Doc));
    const int count = Doc.GetXref()->GetItemCount();

    try {
        Doc.AddXObject("Logo", MakeImage(Doc));
        FAIL() << "duplicate accepted";
    } catch (const EError& error) {
        EXPECT_STREQ(error.what(), "AddImage --the image named Logo is already exists..");
    }
    // The form has the right Type, so only its Subtype can be the reason for the refusal.
    auto form = TPdfXObject::CreateStream(Doc.GetXref());
    form->Attributes()->AddItem("Type", TPdfName::CreateName("XObject"));
    form->Attributes()->AddItem("Subtype", TPdfName::CreateName("Form"));
    try {
        Doc.AddXObject("Form", std::move(form));
        FAIL() << "form accepted as image";
    } catch (const EError& error) {
        EXPECT_STREQ(error.what(), "AddImage --the image is not valid TPdfImage..");
    }
    EXPECT_THROW(Doc.AddXObject("Nothing", nullptr), EError);
    // This covers all three refusals. An object entered in the table before the checks would leave
    // the count too high.
    EXPECT_EQ(Doc.GetXref()->GetItemCount(), count);
}

TEST_F(DocumentTest, RegisterXObjectChecksItsArgument)
{
    StartDocument();
    struct Case {
        const char* Type;
        const char* Name;
        const char* Message;
    };
    Doc.AddXObject("Logo", MakeImage(Doc));
    // Each case breaks one rule only: the first has a free name but the wrong Type, the second the
    // right Type but a name already taken by the image above.
    for (const Case& c : {Case{"Font", "A", "RegisterXObject --not XObject"},
                          Case{"XObject", "Logo", "RegisterXObject --dupulicate name: Logo"}}) {
        auto object = TPdfXObject::CreateStream(Doc.GetXref());
        object->Attributes()->AddItem("Type", TPdfName::CreateName(c.Type));
        try {
            Doc.RegisterXObject(std::move(object), c.Name);
            FAIL() << c.Message;
        } catch (const EPdfInvalidValue& error) {
            EXPECT_STREQ(error.what(), c.Message);
        }
    }
    try {
        Doc.RegisterXObject(static_cast<TPdfXObject*>(nullptr), "A");
        FAIL();
    } catch (const EPdfInvalidValue& error) {
        EXPECT_STREQ(error.what(), "RegisterXObject --AObject is null");
    }

    // An XObject that already carries a Name is left out of the registry.
    auto named = TPdfXObject::CreateStream(Doc.GetXref());
    named->Attributes()->AddItem("Type", TPdfName::CreateName("XObject"));
    named->Attributes()->AddItem("Name", TPdfName::CreateName("Own"));
    Doc.RegisterXObject(std::move(named), "Other");
    // The object is found neither under its own name nor under the one passed, and the call raises
    // no error.
    EXPECT_EQ(Doc.GetXObject("Own"), nullptr);
    EXPECT_EQ(Doc.GetXObject("Other"), nullptr);
}

TEST_F(DocumentTest, EveryOperationReportsTheWrongState)
{
    struct Case {
        const char* Message;
        std::function<void(TPdfDoc&)> Call;
    };
    const Case cases[] = {
        {"GetCanvas --Document is null", [](TPdfDoc& d) { d.GetCanvas(); }},
        {"GetInfo --this method can not use this state..", [](TPdfDoc& d) { d.GetInfo(); }},
        {"GetRoot --this method can not use this state..", [](TPdfDoc& d) { d.GetRoot(); }},
        {"GetOutlineRoot --document is null..", [](TPdfDoc& d) { d.GetOutlineRoot(); }},
        {"GetFont --document is null.", [](TPdfDoc& d) { d.GetFont("Arial"); }},
        {"AddPage --current pages null.", [](TPdfDoc& d) { d.AddPage(); }},
        {"SaveToStream --there is no document to save.",
         [](TPdfDoc& d) {
             TPdfMemoryStream s;
             d.SaveToStream(s);
         }},
    };
    for (const Case& c : cases) {
        // Every call gets a new TPdfDoc on which NewDoc was never called, so no case can change
        // the state seen by the next.
        TPdfDoc doc;
        try {
            c.Call(doc);
            // ADD_FAILURE lets the remaining cases run, where FAIL would leave the whole test.
            ADD_FAILURE() << "no error for " << c.Message;
        } catch (const EPdfInvalidOperation& error) {
            EXPECT_STREQ(error.what(), c.Message);
        }
    }
}

TEST_F(DocumentTest, OpenDocumentErrorsForOutlinesAndMissingPages)
{
    // The document is open but has neither outlines nor a page, so the errors differ from those of
    // a document that was never started.
    Doc.NewDoc();
    try {
        Doc.GetOutlineRoot();
        FAIL();
    } catch (const EPdfInvalidOperation& error) {
        EXPECT_STREQ(error.what(), "GetOutlineRoot --not use outline mode..");
    }
    TPdfMemoryStream stream;
    try {
        Doc.SaveToStream(stream);
        FAIL();
    } catch (const EPdfInvalidOperation& error) {
        EXPECT_STREQ(error.what(), "GetPage --the Page is nil");
    }
    // The missing page is noticed before the first byte is written, so the caller's stream stays
    // empty.
    EXPECT_EQ(stream.Size(), 0u);
}
