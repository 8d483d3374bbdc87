// The twelve standard Type 1 fonts: registry names, font dictionaries, width tables.
#include "PdfFonts.h"
#include "PdfXref.h"
#include "pdf_object_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One row per standard font, used by the tests as the expected truth. Alias goes to MakeFont,
// ClassName is what the registry must report for it, and BaseFont must appear in the font
// dictionary. The row's index also decides the resource name in the page test, F0 for the first
// row up to F11 for the last.
struct StandardFont {
    const char* Alias;
    const char* ClassName;
    const char* BaseFont;
    int UnderlinePosition;
    int UnderlineThickness;
};

// In registration order.
constexpr StandardFont StandardFonts[] = {
    {"FixedWidth", "TPdfFixedWidth", "Courier", -150, 50},
    {"FixedWidth-Bold", "TPdfFixedWidthBold", "Courier-Bold", -150, 50},
    {"FixedWidth-BoldItalic", "TPdfFixedWidthBoldItalic", "Courier-BoldOblique", -150, 50},
    {"FixedWidth-Italic", "TPdfFixedWidthItalic", "Courier-Oblique", -150, 50},
    {"Arial", "TPdfArial", "Helvetica", -151, 50},
    {"Arial-Bold", "TPdfArialBold", "Helvetica-Bold", -155, 69},
    {"Arial-BoldItalic", "TPdfArialBoldItalic", "Helvetica-BoldOblique", -111, 69},
    {"Arial-Italic", "TPdfArialItalic", "Helvetica-Oblique", -151, 50},
    {"Times-Roman", "TPdfTimesRoman", "Times-Roman", -150, 50},
    {"Times-Bold", "TPdfTimesBold", "Times-Bold", -150, 50},
    {"Times-Italic", "TPdfTimesItalic", "Times-Italic", -150, 50},
    {"Times-BoldItalic", "TPdfTimesBoldItalic", "Times-BoldItalic", -150, 50},
};

// Looks the class up by alias or class name, constructs it, and runs Create so that the font's
// dictionary is registered in xref. An unknown name leaves through the EClassNotFound of the
// lookup; a class that is found but is no Type 1 font gives null.
std::unique_ptr<TPdfType1Font> MakeFont(TPdfXref& xref, const std::string& name)
{
    // The base pointer keeps ownership while the cast is tried, so an object of the wrong class is
    // destroyed on the early return.
    std::unique_ptr<TPdfPersistent> instance = PdfVandrelFindClass(name).Construct();
    auto* font = dynamic_cast<TPdfType1Font*>(instance.get());
    if (font == nullptr)
        return nullptr;
    // Ownership is given up only after the cast has succeeded, and the next line takes it over at
    // once. Leaving out the release would give the object two owners and delete it twice.
    instance.release();
    std::unique_ptr<TPdfType1Font> owned(font);
    // Create runs when the font already has its final owner, so an exception thrown here still
    // frees it.
    owned->Create(&xref, name);
    return owned;
}

// The class registry is global state, while the fixture object, and with it FXref, is made anew
// for each test. The registry therefore has to be emptied and filled around each test by hand.
class FontsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Releasing first makes the result independent of classes that other tests in the same
        // process registered and left behind.
        PdfVandrelReleaseClasses();
        PdfRegisterStandardFonts();
    }
    void TearDown() override { PdfVandrelReleaseClasses(); }

    // A fresh table already counts one item, entry 0, so the first object registered in it gets
    // number 1 and raises the count to 2.
    TPdfXref FXref;
};

TEST_F(FontsTest, EachFontBuildsItsIndirectDictionary)
{
    for (const StandardFont& expected : StandardFonts) {
        SCOPED_TRACE(expected.Alias);
        // A table per font instead of FXref: each dictionary then becomes object 1, which the item
        // count and the "1 0 obj" text below depend on.
        TPdfXref xref;
        std::unique_ptr<TPdfType1Font> font = MakeFont(xref, expected.Alias);
        ASSERT_NE(font, nullptr);

        EXPECT_EQ(font->Name(), expected.Alias);
        EXPECT_EQ(font->UnderlinePosition(), expected.UnderlinePosition);
        EXPECT_EQ(font->UnderlineThickness(), expected.UnderlineThickness);

        // Only the dictionary becomes a numbered object; the widths stay inside it.
        ASSERT_EQ(xref.GetItemCount(), 2);
        TPdfDictionary* data = font->Data();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(xref.GetObject(1), data);
        ASSERT_NE(data->PdfArrayByName("Widths"), nullptr);
        // One width for each code from FirstChar to LastChar: 255 - 32 + 1 = 224.
        EXPECT_EQ(data->PdfArrayByName("Widths")->GetItemCount(), 224);

        // The document adds the resource name after the font's own entries; Widths is never written.
        data->AddItem("Name", TPdfName::CreateName("F0"));
        // The whole text is compared, so the order of the entries and the CR LF line ends are part
        // of the expectation. Adding an entry to the font dictionary, or moving one, means
        // changing this string.
        EXPECT_EQ(Definition(*data), std::string("1 0 obj\r\n"
                                                 "<<\r\n/Type /Font\r\n/Subtype /Type1\r\n/Encoding /WinAnsiEncoding\r\n"
                                                 "/FirstChar 32\r\n/LastChar 255\r\n/BaseFont /")
                                         + expected.BaseFont + "\r\n/Name /F0\r\n>>\r\nendobj\r\n");

        EXPECT_EQ(font->FirstChar(), 32);
        EXPECT_EQ(font->LastChar(), 255);
        // Codes below FirstChar have no place in the Widths array and must measure 0 in all the
        // fonts, Courier included.
        for (int code = 0; code < 32; ++code)
            EXPECT_EQ(font->CharWidth(static_cast<unsigned char>(code)), 0) << "code " << code;
    }
}

TEST_F(FontsTest, WidthsOfTellingCharacters)
{
    // In WinAnsi these are space, A, W, a, i, Euro, a acute and n tilde: narrow and wide letters,
    // plus three codes above 127 that depend on the encoding.
    constexpr std::array<unsigned char, 8> codes = {32, 65, 87, 97, 105, 128, 225, 241};
    // Widths runs parallel to codes, so Widths[i] belongs to codes[i]. In the Arial row, index 2
    // pairs code 87 ("W") with 944. Aliases lists the fonts that agree at all eight codes.
    struct Row {
        std::vector<const char*> Aliases;
        std::array<int, 8> Widths;
    };
    const Row rows[] = {
        {{"FixedWidth", "FixedWidth-Bold", "FixedWidth-Italic", "FixedWidth-BoldItalic"},
         {600, 600, 600, 600, 600, 600, 600, 600}},
        {{"Arial", "Arial-Italic"}, {278, 667, 944, 556, 222, 556, 556, 556}},
        {{"Arial-Bold", "Arial-BoldItalic"}, {278, 722, 944, 556, 278, 556, 556, 611}},
        {{"Times-Roman"}, {250, 722, 944, 444, 278, 500, 444, 500}},
        {{"Times-Bold"}, {250, 722, 1000, 500, 278, 500, 500, 556}},
        {{"Times-Italic"}, {250, 611, 833, 500, 278, 500, 500, 500}},
        {{"Times-BoldItalic"}, {250, 667, 889, 500, 278, 500, 500, 556}},
    };
    for (const Row& row : rows) {
        for (const char* alias : row.Aliases) {
            // The fonts of this test share FXref, so their dictionaries pile up in one table. That
            // does no harm here because no object number is checked.
            std::unique_ptr<TPdfType1Font> font = MakeFont(FXref, alias);
            for (std::size_t i = 0; i < codes.size(); ++i)
                EXPECT_EQ(font->CharWidth(codes[i]), row.Widths[i]) << alias << " code " << int(codes[i]);
        }
    }
}

TEST_F(FontsTest, WidthsFollowWinAnsiGlyphsAndTheirExceptions)
{
    struct Case {
        const char* Alias;
        // Kept as int so that a failure message prints the number and not a character; the call
        // below narrows it to a byte.
        int Code;
        int Width;
    };
    // For example, Arial has 191 for quotesingle and 222 for quoteright. Code 39 must give 191 and
    // code 146 must give 222; a table filled straight from the AFM codes would give 222 at 39
    // already.
    const Case cases[] = {
        // 39 and 96 are quotesingle and grave in WinAnsi, quoteright and quoteleft in the AFM's
        // own code column.
        {"Arial", 39, 191},
        {"Arial", 96, 333},
        {"Arial", 146, 222},
        {"Times-Roman", 39, 180},
        // No glyph at these codes: 0 in the proportional fonts, the pitch in Courier.
        {"Arial", 127, 0},
        {"Arial-Bold", 129, 0},
        {"Times-Roman", 141, 0},
        {"Times-Italic", 157, 0},
        {"FixedWidth", 127, 600},
        {"FixedWidth-BoldItalic", 157, 600},
        // No-break space and soft hyphen take no room in the proportional fonts.
        {"Arial", 160, 0},
        {"Times-Bold", 173, 0},
        {"FixedWidth", 160, 600},
        {"FixedWidth-Italic", 173, 600},
        {"Arial", 45, 333},
        {"Arial", 255, 500},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TPdfType1Font> font = MakeFont(FXref, c.Alias);
        EXPECT_EQ(font->CharWidth(static_cast<unsigned char>(c.Code)), c.Width) << c.Alias << " code " << c.Code;
    }
}

// Checks the maximum over the whole table as well as the character that reaches it. A stray large
// value anywhere among the 256 codes fails the first check, and a right value stored at the wrong
// code fails the second.
TEST_F(FontsTest, WidestCharacters)
{
    struct Case {
        const char* Alias;
        int Code;
        int Width;
    };
    const Case cases[] = {
        {"Arial", '@', 1015},
        {"Arial-Italic", '@', 1015},
        {"Arial-Bold", 198, 1000}, // AE
        {"Times-Roman", 151, 1000}, // em dash
        {"Times-Bold", 'W', 1000},
        {"Times-Italic", 137, 1000}, // per mille
        {"FixedWidth", 'W', 600},
    };
    for (const Case& c : cases) {
        std::unique_ptr<TPdfType1Font> font = MakeFont(FXref, c.Alias);
        // Zero is a sound start for the maximum, since codes without a glyph measure 0 and the
        // expected widths are positive.
        int widest = 0;
        for (int code = 0; code < 256; ++code)
            widest = std::max(widest, font->CharWidth(static_cast<unsigned char>(code)));
        EXPECT_EQ(widest, c.Width) << c.Alias;
        // Without this check, a table shifted by one code would still have the right maximum.
        EXPECT_EQ(font->CharWidth(static_cast<unsigned char>(c.Code)), c.Width) << c.Alias;
    }
}

TEST_F(FontsTest, SlantedFontsShareTheUprightWidthsAndCourierIsFixedPitch)
{
    // The Times faces are left out because their italics have widths of their own: "A" is 722 in
    // Times-Roman but 611 in Times-Italic.
    const std::pair<const char*, const char*> pairs[] = {
        {"Arial", "Arial-Italic"}, {"Arial-Bold", "Arial-BoldItalic"}, {"FixedWidth", "FixedWidth-BoldItalic"}};
    for (const auto& [upright, slanted] : pairs) {
        std::unique_ptr<TPdfType1Font> a = MakeFont(FXref, upright);
        std::unique_ptr<TPdfType1Font> b = MakeFont(FXref, slanted);
        // All 256 codes are compared, so the two fonts must also agree where there is no glyph and
        // below FirstChar.
        for (int code = 0; code < 256; ++code)
            EXPECT_EQ(a->CharWidth(code), b->CharWidth(code)) << upright << " code " << code;
    }
    for (const char* alias : {"FixedWidth", "FixedWidth-Bold", "FixedWidth-Italic", "FixedWidth-BoldItalic"}) {
        std::unique_ptr<TPdfType1Font> font = MakeFont(FXref, alias);
        // Starts at 32 because lower codes measure 0 even in a fixed pitch font. From there on the
        // pitch holds for every code, also those without a glyph.
        for (int code = 32; code < 256; ++code)
            ASSERT_EQ(font->CharWidth(code), 600) << alias << " code " << code;
    }
}

TEST_F(FontsTest, GetCharWidthReadsTheByteAtAOneBasedPosition)
{
    std::unique_ptr<TPdfType1Font> arial = MakeFont(FXref, "Arial");
    // The text is seven bytes in UTF-8, as the n tilde takes two. After the conversion each
    // character is one byte, which is what lets a position stand for a character.
    const std::string text = _UTF8ToWinAnsi("Año W\x1F");
    // Stops the test if the conversion kept the two-byte form, since the positions would then no
    // longer line up with the expected widths.
    ASSERT_EQ(text.size(), 6u);
    // Widths of A, n tilde, o, space, W and the control byte 0x1F. The last lies below FirstChar
    // and so measures 0, although its position is inside the text.
    const int expected[] = {667, 556, 556, 278, 944, 0};
    for (int position = 1; position <= 6; ++position)
        EXPECT_EQ(arial->GetCharWidth(text, position), expected[position - 1]) << "position " << position;
    // Callers never pass positions outside the text; should one slip through it measures nothing.
    EXPECT_EQ(arial->GetCharWidth(text, 0), 0);
    // The text has six bytes, so 7 is the first position past its end, as 0 is the last one before
    // its start.
    EXPECT_EQ(arial->GetCharWidth(text, 7), 0);
    EXPECT_EQ(arial->GetCharWidth("", 1), 0);
}

// The base class takes any name, looks nothing up and builds no dictionary. Its underline values
// are the ones the Courier and Times rows of StandardFonts also have; the Arial faces bring their
// own.
TEST_F(FontsTest, BaseFontKeepsDefaultUnderlineAndMeasuresNothing)
{
    TPdfFont font;
    font.Create(&FXref, "Anything");
    EXPECT_EQ(font.Name(), "Anything");
    EXPECT_EQ(font.UnderlinePosition(), -150);
    EXPECT_EQ(font.UnderlineThickness(), 50);
    EXPECT_EQ(font.GetCharWidth("A", 1), 0);
    EXPECT_EQ(font.Data(), nullptr);
    // Only entry 0 is there: Create registered nothing, although it was given a table.
    EXPECT_EQ(FXref.GetItemCount(), 1);

    // A standard font needs the document's object manager for its dictionary.
    TPdfArial arial;
    // With no table there is nowhere to register the dictionary, so Create throws instead of
    // leaving a font without one.
    EXPECT_THROW(arial.Create(nullptr, "Arial"), EPdfInvalidOperation);
}

// Works on a plain TPdfType1Font and a dictionary made by hand, so neither the class registry nor
// a cross-reference table is needed. The dictionary stays owned by the test; the font gets a bare
// pointer.
TEST(Type1FontTableTest, SetDataFillsFromTheDictionaryAndDropsWidthsBeyond255)
{
    std::unique_ptr<TPdfDictionary> dictionary = TPdfDictionary::CreateDictionary(nullptr);
    dictionary->AddItem("MissingWidth", TPdfNumber::CreateNumber(250));
    // Widths are placed from FirstChar upwards: the four entries below fall on codes 254, 255, 256
    // and 257, and only the first two have a place in a table of 256 codes.
    dictionary->AddItem("FirstChar", TPdfNumber::CreateNumber(254));
    dictionary->AddItem("LastChar", TPdfNumber::CreateNumber(255));
    // The first width does not fit in 16 bits; the last two lie beyond code 255.
    dictionary->AddInternalItem("Widths", TPdfArray::CreateNumArray(nullptr, {70000, 2, 3, 4}));

    TPdfType1Font font;
    font.SetData(dictionary.get());
    EXPECT_EQ(font.Data(), dictionary.get());
    EXPECT_EQ(font.FirstChar(), 254);
    EXPECT_EQ(font.LastChar(), 255);
    // The table keeps the low 16 bits of a width: 70000 - 65536 = 4464.
    EXPECT_EQ(font.CharWidth(254), 70000 & 0xFFFF);
    EXPECT_EQ(font.CharWidth(255), 2);
    // Codes outside FirstChar to LastChar take MissingWidth, both at the far end and directly
    // below FirstChar.
    EXPECT_EQ(font.CharWidth(0), 250);
    EXPECT_EQ(font.CharWidth(253), 250);

    // The table is a snapshot: later changes to the dictionary do not reach it.
    dictionary->PdfNumberByName("MissingWidth")->SetValue(1);
    // Changing the array as well as the number shows that neither is consulted again. A font whose
    // dictionary changes needs another SetData before its widths follow.
    dictionary->PdfArrayByName("Widths")->AddItem(TPdfNumber::CreateNumber(9));
    EXPECT_EQ(font.CharWidth(0), 250);

    // Without the entries every code is 0.
    std::unique_ptr<TPdfDictionary> bare = TPdfDictionary::CreateDictionary(nullptr);
    font.SetData(bare.get());
    // A second SetData replaces the whole table: code 254 held 4464 before, and nothing of that
    // may survive, nor the earlier FirstChar.
    EXPECT_EQ(font.CharWidth(254), 0);
    EXPECT_EQ(font.FirstChar(), 0);
}

// Both names of a font must lead to the same class whatever their case. The Times faces have the
// same text as alias and as PDF base font name, which is why no Times name stands among the
// unknown ones below.
TEST_F(FontsTest, RegistryFindsEachFontByAliasAndClassNameInAnyCase)
{
    for (const StandardFont& font : StandardFonts) {
        std::string lower = font.Alias;
        // The lambda takes unsigned char because std::tolower has undefined behaviour for negative
        // values other than EOF.
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        for (const std::string& name : {std::string(font.Alias), lower, std::string(font.ClassName)})
            EXPECT_EQ(PdfVandrelFindClass(name).ClassName, font.ClassName) << name;
    }
    EXPECT_EQ(PdfVandrelFindClass("ARIAL").ClassName, "TPdfArial");

    // Only the aliases are names of fonts; the PDF base font names are not.
    for (const char* unknown : {"Courier", "Helvetica", "Arial Bold", ""}) {
        // Caught by hand instead of with EXPECT_THROW because the text of the message is part of
        // the expectation.
        try {
            PdfVandrelFindClass(unknown);
            ADD_FAILURE() << unknown << " was found";
        } catch (const EClassNotFound& error) {
            EXPECT_STREQ(error.what(), "No class was found");
        }
    }
}

TEST_F(FontsTest, RegisteringAgainChangesNothing)
{
    // Holds addresses, not names, so that an entry replaced by an equal one would be noticed. The
    // addresses are compared only before the registry is released.
    std::vector<const TPdfClass*> before;
    for (const StandardFont& font : StandardFonts)
        before.push_back(&PdfVandrelFindClass(font.Alias));

    PdfRegisterStandardFonts();

    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(&PdfVandrelFindClass(StandardFonts[i].Alias), before[i]) << StandardFonts[i].Alias;
        // Alias and class name must give one and the same entry, not two copies.
        EXPECT_EQ(&PdfVandrelFindClass(StandardFonts[i].ClassName), before[i]) << StandardFonts[i].ClassName;
    }

    // After the registry has been released, registering brings every font back.
    PdfVandrelReleaseClasses();
    EXPECT_THROW(PdfVandrelFindClass("Arial"), EClassNotFound);
    PdfRegisterStandardFonts();
    // Builds a font instead of only finding its class, so the constructor in the new entry is
    // tried as well.
    EXPECT_NE(MakeFont(FXref, "Times-BoldItalic"), nullptr);
}

// One page that shows a line in each of the twelve fonts, built on the cross-reference table
// by hand, as the document will build it.
TEST_F(FontsTest, PageUsingEveryFontOpensInIndependentReaders)
{
    TPdfXref& xref = FXref;
    // These objects are registered before any of them is put into another, so each already has its
    // number and can be written as a reference. Page and page tree need this, since they point at
    // each other through Parent and Kids. Register hands back a plain pointer; the table keeps the
    // object.
    TPdfDictionary* catalog = xref.Register(TPdfDictionary::CreateDictionary(&xref));
    TPdfDictionary* pages = xref.Register(TPdfDictionary::CreateDictionary(&xref));
    TPdfDictionary* page = xref.Register(TPdfDictionary::CreateDictionary(&xref));
    TPdfStream* contents = xref.Register(TPdfStream::CreateStream(&xref));

    catalog->AddItem("Type", TPdfName::CreateName("Catalog"));
    catalog->AddItem("Pages", pages);
    pages->AddItem("Type", TPdfName::CreateName("Pages"));
    pages->AddItem("Kids", TPdfArray::CreateArray(&xref))->AddItem(page);
    pages->AddItem("Count", TPdfNumber::CreateNumber(1));
    page->AddItem("Type", TPdfName::CreateName("Page"));
    page->AddItem("Parent", pages);
    page->AddItem("MediaBox", TPdfArray::CreateNumArray(&xref, {0, 0, 595, 842}));
    auto* resources = page->AddItem("Resources", TPdfDictionary::CreateDictionary(&xref));
    auto* fontResources = resources->AddItem("Font", TPdfDictionary::CreateDictionary(&xref));
    page->AddItem("Contents", contents);

    std::vector<std::unique_ptr<TPdfType1Font>> fonts;
    std::string content;
    for (const StandardFont& standard : StandardFonts) {
        // The name is taken before the font is pushed and the line position after it. The first
        // font is F0 at height 800 - 20 * 1 = 780, the twelfth F11 at 560.
        const std::string resource = "F" + std::to_string(fonts.size());
        fonts.push_back(MakeFont(xref, standard.Alias));
        fonts.back()->Data()->AddItem("Name", TPdfName::CreateName(resource));
        // The key must equal the name used by the Tf operator in the content below, or a reader
        // cannot find the font.
        fontResources->AddItem(resource, fonts.back()->Data());
        content += "BT /" + resource + " 12 Tf 50 " + std::to_string(800 - 20 * int(fonts.size())) + " Td ("
                   + _EscapeText(std::string(standard.Alias) + " Año") + ") Tj ET\n";
    }
    _WriteString(content, contents->Stream());

    TPdfMemoryStream file;
    TPdfHeader().WriteToStream(file);
    // Entry 0 heads the list of free entries and has no object to write, so the numbers start at
    // 1.
    for (int number = 1; number < xref.GetItemCount(); ++number) {
        // The offset has to be read before the object is written, because writing moves the
        // position past it.
        xref.GetItem(number)->SetByteOffset(static_cast<std::int32_t>(file.Position()));
        xref.GetObject(number)->WriteValueToStream(file);
    }
    TPdfTrailer trailer(&xref);
    // Likewise taken before the table is written: the trailer must point at the start of the
    // table.
    trailer.SetXrefAddress(static_cast<std::int32_t>(file.Position()));
    xref.WriteToStream(file);
    // Size is the highest object number plus one. The item count is exactly that, since it
    // includes entry 0.
    trailer.Attributes()->PdfNumberByName("Size")->SetValue(xref.GetItemCount());
    trailer.Attributes()->AddItem("Root", catalog);
    trailer.WriteToStream(file);

    EXPECT_EQ(file.View().find("/Widths"), std::string_view::npos);

    std::filesystem::create_directories(ORVANTA_TEST_TMP);
    const std::string path = std::string(ORVANTA_TEST_TMP) + "/standard_fonts.pdf";
    // Binary mode keeps the bytes as they are, as any translated line end would shift the recorded
    // offsets. The stream is a temporary, so the file is closed before the tools open it.
    std::ofstream(path, std::ios::binary).write(file.Data(), static_cast<std::streamsize>(file.Size()));

    const ToolResult check = RunTool("qpdf --check '" + path + "'");
    // qpdf ends with a code other than 0 for warnings too, so a file it merely repaired does not
    // pass.
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
    const ToolResult info = RunTool("pdfinfo '" + path + "'");
    EXPECT_EQ(info.ExitCode, 0) << info.Output;
    EXPECT_NE(info.Output.find("Pages:           1"), std::string::npos) << info.Output;

    const ToolResult listed = RunTool("pdffonts '" + path + "'");
    EXPECT_EQ(listed.ExitCode, 0) << listed.Output;
    const ToolResult text = RunTool("pdftotext -layout '" + path + "' -");
    EXPECT_EQ(text.ExitCode, 0) << text.Output;
    for (const StandardFont& standard : StandardFonts) {
        // The space after the name keeps "Courier" from being satisfied by the line for
        // "Courier-Bold".
        EXPECT_NE(listed.Output.find(std::string(standard.BaseFont) + " "), std::string::npos) << listed.Output;
        EXPECT_NE(text.Output.find(std::string(standard.Alias) + " Año"), std::string::npos) << text.Output;
    }
    // Every font is a simple Type 1 font in WinAnsi, none embedded.
    int type1Lines = 0;
    // Each line of the listing adds one when all three marks are found. The space after "Type 1"
    // keeps out other types such as "Type 1C".
    std::istringstream lines(listed.Output);
    for (std::string line; std::getline(lines, line);)
        type1Lines += line.find("Type 1 ") != std::string::npos && line.find("WinAnsi") != std::string::npos
                      && line.find(" no ") != std::string::npos;
    EXPECT_EQ(type1Lines, 12) << listed.Output;
}

} // namespace
