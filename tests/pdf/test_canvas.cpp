// The page canvas: operator text, colours, text state with its range checks, font selection,
// page size and the saved text state of a page.
#include "document_testing.h"

#include <gmock/gmock.h>

#include <functional>
#include <limits>

using namespace document_testing;

namespace {

// Every test starts with a page that already holds "/F0 10 Tf\n", the font selection made when the
// page is added. Expected texts therefore come either from Written, which cuts off what was there
// before, or from a copy of Content() taken earlier in the test.
class CanvasTest : public DocumentTest {
protected:
    void SetUp() override
    {
        // The standard fonts are registered here, before StartDocument adds a page, because a new
        // page selects Arial at once.
        DocumentTest::SetUp();
        StartDocument();
    }
};

// Runs the call and checks both the error's type and its exact text. E can't be deduced and must
// be named at each use. An exception of another type isn't caught here: it leaves the helper and
// fails the whole test.
template <class E>
void ExpectError(const std::function<void()>& call, const char* message)
{
    try {
        call();
        // A non-fatal failure, so the checks after this one in the same test still run.
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const E& error) {
        EXPECT_STREQ(error.what(), message);
    }
}

} // namespace

TEST_F(CanvasTest, OperatorsAreWrittenWithTheirOperandsAndOneLineFeed)
{
    struct Case {
        std::function<void(TPdfCanvas&)> Draw;
        const char* Expected;
    };
    // Numbers are written with at most two decimals and no trailing zeros: 30.004 gives 30. Halves
    // go up, so 0.125 gives 0.13 and -20.125 gives -20.12. In shown text the parentheses and the
    // backslash are escaped, and each character becomes one byte: ñ is F1 and € is 80.
    const Case cases[] = {
        {[](TPdfCanvas& c) { c.GSave(); }, "q\n"},
        {[](TPdfCanvas& c) { c.GRestore(); }, "Q\n"},
        {[](TPdfCanvas& c) { c.Concat(1, 0, 0, 1.5f, -20.125f, 595.28f); }, "1 0 0 1.5 -20.12 595.28 cm\n"},
        {[](TPdfCanvas& c) { c.MoveTo(0.125f, 12); }, "0.13 12 m\n"},
        {[](TPdfCanvas& c) { c.LineTo(-1, 2.5f); }, "-1 2.5 l\n"},
        {[](TPdfCanvas& c) { c.Rectangle(10, 20, 30.004f, 40); }, "10 20 30 40 re\n"},
        {[](TPdfCanvas& c) { c.ClosePath(); }, "h\n"},
        {[](TPdfCanvas& c) { c.NewPath(); }, "n\n"},
        {[](TPdfCanvas& c) { c.Fill(); }, "f\n"},
        {[](TPdfCanvas& c) { c.Clip(); }, "W\n"},
        {[](TPdfCanvas& c) { c.Stroke(); }, "S\n"},
        {[](TPdfCanvas& c) { c.SetLineWidth(0.75f); }, "0.75 w\n"},
        {[](TPdfCanvas& c) { c.SetDash({3, 1.5f}, 0); }, "[3 1.5] 0 d\n"},
        {[](TPdfCanvas& c) { c.SetDash({}, 0); }, "[] 0 d\n"},
        {[](TPdfCanvas& c) { c.SetRGBStrokeColor(0x0000FF00); }, "0 1 0 RG\n"},
        {[](TPdfCanvas& c) { c.SetFontAndSize("/F3", 9.5f); }, "/F3 9.5 Tf\n"},
        {[](TPdfCanvas& c) { c.BeginText(); }, "BT\n"},
        {[](TPdfCanvas& c) { c.EndText(); }, "ET\n"},
        {[](TPdfCanvas& c) { c.MoveTextPoint(72, 770.5f); }, "72 770.5 Td\n"},
        {[](TPdfCanvas& c) { c.SetTextMatrix(0, 1, -1, 0, 10, 20); }, "0 1 -1 0 10 20 Tm\n"},
        {[](TPdfCanvas& c) { c.MoveToNextLine(); }, "T*\n"},
        {[](TPdfCanvas& c) { c.ShowText("a(b)\\c"); }, "(a\\(b\\)\\\\c) Tj\n"},
        {[](TPdfCanvas& c) { c.ShowText("año €"); }, "(a\xF1o \x80) Tj\n"},
        {[](TPdfCanvas& c) { c.ExecuteXObject("Logo"); }, "/Logo Do\n"},
        {[](TPdfCanvas& c) { c.SetRGBFillColor(0x00FF0000); }, "0 0 1 rg\n"},
        {[](TPdfCanvas& c) { c.SetCharSpace(1.5f); }, "1.5 Tc\n"},
        {[](TPdfCanvas& c) { c.SetWordSpace(2); }, "2 Tw\n"},
        {[](TPdfCanvas& c) { c.SetLeading(14.4f); }, "14.4 TL\n"},
    };
    // The cases run in order on one canvas, so its state carries over from one to the next. A
    // spacing case has to ask for a value other than the current one (0 on a new page), or its
    // setter would write nothing.
    for (const Case& c : cases)
        EXPECT_EQ(Written(c.Draw), c.Expected);
}

// Each component is its byte divided by 255: 0x80 is 128/255 = 0.502, written 0.5.
TEST(CanvasColor, ColourTextTakesRedFromTheLowestByte)
{
    struct Case {
        TPdfColor Color;
        const char* Expected;
    };
    // In a value that isn't negative the top byte is ignored, so 0x7F00FF00 is plain green. A
    // negative value is black whatever its lower bytes say: 0x80000005 would otherwise give a red
    // of 5/255, written 0.02.
    for (const Case& c : {Case{-1, "0 0 0"}, Case{0, "0 0 0"}, Case{255, "1 0 0"}, Case{0x808080, "0.5 0.5 0.5"},
                          Case{0xFF0000, "0 0 1"}, Case{0x7F00FF00, "0 1 0"},
                          Case{static_cast<TPdfColor>(0x80000005), "0 0 0"}})
        EXPECT_EQ(TPdfCanvas::GetColorStr(c.Color), c.Expected) << std::hex << c.Color;
}

TEST_F(CanvasTest, NewPageSelectsArialTenAndListsItInTheResources)
{
    EXPECT_EQ(Content(), "/F0 10 Tf\n");
    const TPdfCanvasAttribute& attr = *Doc.GetCanvas()->Attribute();
    EXPECT_EQ(attr.Font(), Doc.GetFont("Arial"));
    EXPECT_EQ(attr.FontSize(), 10);
    EXPECT_EQ(attr.HorizontalScaling(), 100);
    EXPECT_EQ(attr.CharSpace(), 0);
    EXPECT_EQ(attr.WordSpace(), 0);
    EXPECT_EQ(attr.Leading(), 0);
    // Compares pointers: the page's resources refer to the font's own dictionary, not to a copy of
    // it.
    EXPECT_EQ(_Page_GetResources(Doc.GetCanvas()->GetPage(), "Font")->ValueByName("F0"), Doc.GetFont("Arial")->Data());
}

TEST_F(CanvasTest, SetFontWritesOnlyOnAChangeAndListsEachFontOnce)
{
    // Arial 10 is already selected on a new page, so the first call writes nothing, and neither
    // does the repeated Times-Italic 10. A change of size alone does write, under the same name
    // F1, and going back to Arial uses F0 again.
    EXPECT_EQ(Written([](TPdfCanvas& c) {
                  c.SetFont("Arial", 10);
                  c.SetFont("Times-Italic", 10);
                  c.SetFont("Times-Italic", 10);
                  c.SetFont("Times-Italic", 12);
                  c.SetFont("Arial", 10);
              }),
              "/F1 10 Tf\n/F1 12 Tf\n/F0 10 Tf\n");
    const TPdfDictionary* fonts = _Page_GetResources(Doc.GetCanvas()->GetPage(), "Font");
    // F0 and F1, although Times-Italic was written at two sizes and Arial was selected again at
    // the end.
    EXPECT_EQ(fonts->GetItemCount(), 2);
}

TEST_F(CanvasTest, SpacingSettersWriteOnlyOnAChange)
{
    // Both spacings start at 0 on a new page, so setting 0 counts as no change even on the first
    // call.
    EXPECT_EQ(Written([](TPdfCanvas& c) {
                  c.SetCharSpace(0);
                  c.SetCharSpace(2);
                  c.SetCharSpace(2);
                  c.SetWordSpace(0);
                  c.SetLeading(12);
                  c.SetLeading(12);
              }),
              "2 Tc\n12 TL\n");
}

TEST_F(CanvasTest, RefusedValuesWriteNothingAndKeepTheOldValue)
{
    TPdfCanvas& canvas = *Doc.GetCanvas();
    // A value other than the default 0, so that the last check can tell a kept value from a reset
    // one.
    canvas.SetCharSpace(1);
    const std::string before = Content();
    // Character spacing may be negative, down to -30, while word spacing and leading start at 0.
    // The values tried here lie just outside those limits.
    ExpectError<EPdfInvalidValue>([&] { canvas.SetCharSpace(-30.5f); }, "SetCharSpace --invalid char space");
    ExpectError<EPdfInvalidValue>([&] { canvas.SetCharSpace(300.5f); }, "SetCharSpace --invalid char space");
    ExpectError<EPdfInvalidValue>([&] { canvas.SetWordSpace(-0.5f); }, "SetWordSpace --invalid word space");
    EXPECT_THROW(canvas.SetLeading(301), EPdfInvalidValue);
    EXPECT_THROW(canvas.SetLeading(-1), EPdfInvalidValue);
    EXPECT_EQ(Content(), before);
    EXPECT_EQ(canvas.Attribute()->CharSpace(), 1);

    // The size and the scaling are tried on the attribute itself: through the canvas, SetFont
    // writes its operator before an out-of-range size is refused.
    TPdfCanvasAttribute& attr = *canvas.Attribute();
    EXPECT_THROW(attr.SetFontSize(-0.1f), EPdfInvalidValue);
    EXPECT_THROW(attr.SetFontSize(300.1f), EPdfInvalidValue);
    EXPECT_THROW(attr.SetHorizontalScaling(9), EPdfInvalidValue);
    EXPECT_THROW(attr.SetHorizontalScaling(301), EPdfInvalidValue);
    EXPECT_EQ(attr.HorizontalScaling(), 100);
    EXPECT_EQ(attr.FontSize(), 10);
}

TEST_F(CanvasTest, NotANumberAndInfinitiesAreRefusedByEveryNumericSetter)
{
    TPdfCanvas& canvas = *Doc.GetCanvas();
    TPdfCanvasAttribute& attr = *canvas.Attribute();
    const std::string before = Content();
    // NaN needs its own case because every comparison with it is false: a check written as "below
    // the minimum or above the maximum" would let it through.
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()}) {
        EXPECT_THROW(canvas.SetCharSpace(value), EPdfInvalidValue) << value;
        EXPECT_THROW(canvas.SetWordSpace(value), EPdfInvalidValue) << value;
        EXPECT_THROW(canvas.SetLeading(value), EPdfInvalidValue) << value;
        EXPECT_THROW(attr.SetFontSize(value), EPdfInvalidValue) << value;
        // Unlike a size out of range, no number at all has a form to write: nothing is written
        // and the font stays.
        ExpectError<EPdfInvalidValue>([&] { canvas.SetFont("Times-Bold", value); }, "SetFontSize --invalid font size");
    }
    // Fifteen refused calls later, the page still holds just its first font selection.
    EXPECT_EQ(Content(), before);
    EXPECT_EQ(attr.Font(), Doc.GetFont("Arial"));
    EXPECT_EQ(attr.FontSize(), 10);
    EXPECT_EQ(attr.CharSpace(), 0);
    EXPECT_EQ(attr.WordSpace(), 0);
    EXPECT_EQ(attr.Leading(), 0);
}

TEST_F(CanvasTest, RangeBoundsAreAccepted)
{
    // The limits themselves belong to the range. Together with the refused values this pins
    // character spacing to -30..300, font size, leading and word spacing to 0..300, and horizontal
    // scaling to 10..300.
    TPdfCanvasAttribute& attr = *Doc.GetCanvas()->Attribute();
    for (const float value : {-30.0f, 300.0f})
        EXPECT_NO_THROW(attr.SetCharSpace(value));
    for (const float value : {0.0f, 300.0f}) {
        EXPECT_NO_THROW(attr.SetFontSize(value));
        EXPECT_NO_THROW(attr.SetLeading(value));
        EXPECT_NO_THROW(attr.SetWordSpace(value));
    }
    for (const std::uint16_t value : {10, 300})
        EXPECT_NO_THROW(attr.SetHorizontalScaling(value));
}

TEST_F(CanvasTest, RefusedFontSizeLeavesTheOperatorWrittenAndTheFontSwitched)
{
    TPdfCanvas& canvas = *Doc.GetCanvas();
    // SetFont writes the operator and switches the font first, and the attribute's range check
    // throws after that. The content then says 301 while the attribute still holds 10. A caller
    // that catches the error can't take the page as unchanged.
    EXPECT_EQ(Written([](TPdfCanvas& c) { EXPECT_THROW(c.SetFont("Times-Bold", 301), EPdfInvalidValue); }),
              "/F1 301 Tf\n");
    EXPECT_EQ(canvas.Attribute()->Font(), Doc.GetFont("Times-Bold"));
    EXPECT_EQ(canvas.Attribute()->FontSize(), 10);
}

TEST_F(CanvasTest, ReturningToAPageRestoresItsTextStateSilently)
{
    TPdfCanvas& canvas = *Doc.GetCanvas();
    // Kept before the second page is added, since AddPage moves the canvas to the new page.
    TPdfDictionary* first = canvas.GetPage();
    canvas.SetFont("Times-Roman", 12.5f);
    canvas.SetCharSpace(1.25f);
    canvas.SetWordSpace(3);
    canvas.SetLeading(14);
    canvas.Attribute()->SetHorizontalScaling(90);
    const std::string firstContent = Content();

    Doc.AddPage();
    TPdfDictionary* second = canvas.GetPage();
    EXPECT_EQ(Content(), "/F0 10 Tf\n");
    EXPECT_EQ(canvas.Attribute()->CharSpace(), 0);
    canvas.SetFont("FixedWidth", 8);

    // Going back writes no operators: the first page's stream already contains those that set this
    // state, and only the attributes have to match it again.
    canvas.SetPage(first);
    const TPdfCanvasAttribute& attr = *canvas.Attribute();
    EXPECT_EQ(attr.Font(), Doc.GetFont("Times-Roman"));
    EXPECT_EQ(attr.FontSize(), 12.5f);
    EXPECT_EQ(attr.CharSpace(), 1.25f);
    EXPECT_EQ(attr.WordSpace(), 3);
    EXPECT_EQ(attr.Leading(), 14);
    EXPECT_EQ(attr.HorizontalScaling(), 90);
    EXPECT_EQ(Content(), firstContent);

    // The state kept in the page is internal: it never reaches the file.
    EXPECT_NE(first->ValueByName("_Font_Size"), nullptr);
    // The state is restored in the other direction too. The reference attr, taken before this
    // switch, shows the second page's values because the canvas keeps the same attribute object.
    canvas.SetPage(second);
    EXPECT_EQ(attr.Font(), Doc.GetFont("FixedWidth"));
    EXPECT_EQ(attr.FontSize(), 8);
    const std::string file = Save();
    // The prefix is enough to find _Font_Size and any other key that starts with _Font, anywhere
    // in the saved file.
    EXPECT_EQ(file.find("_Font"), std::string::npos);
    EXPECT_EQ(file.find("_HScalling"), std::string::npos);
}

TEST_F(CanvasTest, PageSizeLivesInTheMediaBox)
{
    TPdfCanvas& canvas = *Doc.GetCanvas();
    EXPECT_EQ(canvas.GetPageHeight(), 842);
    canvas.SetPageHeight(842);
    canvas.SetPageWidth(760);
    EXPECT_EQ(canvas.GetPageWidth(), 760);
    // The box is left, bottom, right, top, so the width set above is its third number and the
    // height its fourth.
    TPdfArray* box = canvas.GetPage()->PdfArrayByName("MediaBox");
    TPdfMemoryStream written;
    box->WriteToStream(written);
    EXPECT_EQ(written.View(), "[0 0 760 842 ]");

    // Without a MediaBox the height can still be read, as 842, but there is nothing to store a new
    // size in, so both setters throw.
    canvas.GetPage()->RemoveItem("MediaBox");
    EXPECT_EQ(canvas.GetPageHeight(), 842);
    ExpectError<EPdfInvalidOperation>([&] { canvas.SetPageWidth(100); }, "Can not chenge width of this page..");
    EXPECT_THROW(canvas.SetPageHeight(100), EPdfInvalidOperation);
}

TEST_F(CanvasTest, DetachedCanvasDropsOperatorsAndRefusesPageOperations)
{
    TPdfCanvas& canvas = *Doc.GetCanvas();
    // Taken while the canvas is still attached, to look at the stream after Detach.
    TPdfStream* contents = canvas.Contents();
    canvas.Detach();
    canvas.GSave();
    canvas.ShowText("lost");
    EXPECT_EQ(contents->Stream().View(), "/F0 10 Tf\n");
    // Drawing operators are dropped silently, but these four need the page and all fail with
    // GetPage's message. The list names std::function because each lambda has a type of its own.
    for (const auto& call : std::initializer_list<std::function<void()>>{
             [&] { canvas.GetPage(); }, [&] { canvas.SetFont("Arial", 12); }, [&] { canvas.GetPageHeight(); },
             [&] { canvas.SetPageWidth(10); }})
        ExpectError<EPdfInvalidOperation>(call, "GetPage --the Page is nil");

    // A canvas can be built without a document; the error comes when the document is asked for.
    TPdfCanvas orphan(nullptr);
    ExpectError<EPdfInvalidOperation>([&] { orphan.GetDoc(); }, "ERROR: GetDoc documant is nil.");
}
