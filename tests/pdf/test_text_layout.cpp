// Measuring text, splitting it into words, placing it in rectangles (aligned, clipped,
// underlined, wrapped), rotated text and XObject placement.
#include "document_testing.h"

#include <gmock/gmock.h>

#include <functional>

using namespace document_testing;

namespace {

// Drives the canvas of a one-page document and compares either measured widths or the exact
// operators a drawing call adds to the page. The measuring tests come first, because alignment,
// cutting, wrapping and underlining depend on those widths. Settings such as font, spacing,
// leading and underline stay on the canvas between cases, so each loop sets the ones it varies
// before measuring or drawing. They are set outside the lambda given to Written, which keeps their
// own operators out of the expected text.
class TextLayoutTest : public PageTest {};

} // namespace

TEST_F(TextLayoutTest, TextWidthAddsSpacingAsTheFontSets)
{
    struct Case {
        const char* Text;
        float CharSpace;
        float WordSpace;
        std::uint16_t Scaling;
        float Expected;
    };
    // Arial 10: a = 5.56, space = 2.78, b = 5.56, n-tilde = 5.56, ? = 5.56.
    const Case cases[] = {
        {"", 1.5f, 0, 100, -1.5f},
        {"a b", 0, 2, 100, 15.9f},   // the space is not last: word spacing once
        {"a ", 0, 2, 100, 8.34f},    // a trailing space gets none
        {"ab", 1, 0, 100, 12.12f},   // spacing between the characters only
        {"ñ", 0, 0, 100, 5.56f},     // measured in WinAnsi
        {"a\xF3\xB0\x80\x80", 1, 0, 100, 12.12f}, // no font has U+F0000: measured as the one "?" written for it
        {"a", 0, 0, 50, 2.78f},
        {"a\r\nb", 0, 0, 100, 11.12f},
    };
    TPdfCanvasAttribute& attr = *Canvas().Attribute();
    for (const Case& c : cases) {
        // All three settings are written for every case because the attribute keeps the values of
        // the case before.
        attr.SetCharSpace(c.CharSpace);
        attr.SetWordSpace(c.WordSpace);
        attr.SetHorizontalScaling(c.Scaling);
        EXPECT_NEAR(Canvas().TextWidth(c.Text), c.Expected, 1e-4) << c.Text;
    }
}

TEST_F(TextLayoutTest, MeasureTextCountsTheCharactersThatFit)
{
    Canvas().SetFont("FixedWidth", 10); // every character 6 points
    struct Case {
        const char* Text;
        float CharSpace;
        float Width;
        int Expected;
    };
    // An exact fit counts: three characters of 6 fill 18, but 17.99 holds two. Unlike TextWidth,
    // the spacing after the last character counts too: with spacing 1, "abc" needs 3 * 7 = 21, so
    // a width of 20 takes only two. The last case holds two characters in 12 points although they
    // take four bytes.
    for (const Case& c : {Case{"abc", 0, 18, 3}, Case{"abc", 0, 17.99f, 2}, Case{"abc", 0, 0, 0}, Case{"", 0, 10, 0},
                          Case{"abc", 1, 20, 2}, Case{"ñññ", 0, 12, 2}})
    {
        Canvas().Attribute()->SetCharSpace(c.CharSpace);
        EXPECT_EQ(Canvas().MeasureText(c.Text, c.Width), c.Expected) << c.Text << " in " << c.Width;
    }
}

TEST_F(TextLayoutTest, MeasuringWithoutAFontIsAnOrderlyError)
{
    TPdfDoc doc;
    // The document is open but has no page yet, so its canvas has no font to measure with.
    doc.NewDoc();
    EXPECT_THROW(doc.GetCanvas()->TextWidth("a"), EPdfInvalidOperation);
    EXPECT_THROW(doc.GetCanvas()->MeasureText("a", 10), EPdfInvalidOperation);
    EXPECT_THROW(doc.GetCanvas()->MultilineTextRect({0, 100, 100, 0}, "a", true), EPdfInvalidOperation);
    // A canvas without a document must raise the same error instead of following a null pointer.
    // The message starts with the name of the method that was called.
    TPdfCanvas orphan(nullptr);
    try {
        orphan.TextWidth("a");
        FAIL();
    } catch (const EPdfInvalidOperation& error) {
        EXPECT_STREQ(error.what(), "TextWidth --no font is selected; add a page first.");
    }
}

TEST(NextWord, WordsKeepTheirSeparator)
{
    struct Case {
        const char* Text;
        int Index;
        const char* Word;
        int NextIndex;
    };
    // Positions are 1-based, and the one returned is where the next word starts. Past the end the
    // word is empty and the position stays put, so a caller's loop must stop there. A space or a
    // CR LF pair ends a word, while a lone CR or LF is an ordinary character. Starting at 2 in
    // "\r\nx" still ends after the LF, because the CR before the start is taken into account.
    const Case cases[] = {
        {"ab cd", 1, "ab ", 4},      {"ab cd", 4, "cd", 6},        {"ab cd", 6, "", 6},
        {"ab\r\ncd", 1, "ab\r\n", 5}, {"a\rb c", 1, "a\rb ", 5},   {"a\nb", 1, "a\nb", 4},
        {"  x", 1, " ", 2},          {"\r\nx", 2, "\n", 3},        {"", 1, "", 1},
    };
    for (const Case& c : cases) {
        // GetNextWord moves the index it is given, so it works on a copy and the table keeps the
        // starting value for the message.
        int index = c.Index;
        EXPECT_EQ(TPdfCanvas::GetNextWord(c.Text, index), c.Word) << c.Text << " at " << c.Index;
        EXPECT_EQ(index, c.NextIndex) << c.Text << " at " << c.Index;
    }
}

TEST_F(TextLayoutTest, TextRectOffsetsRoundHalvesToEven)
{
    Canvas().SetFont("FixedWidth", 10); // "xxxx xxx" is 48 points plus the word spacing
    struct Case {
        TPdfAlignment Alignment;
        float WordSpace;
        const char* Expected;
    };
    // The x position is the left edge, 10, plus the rounded offset. Halves in both directions are
    // needed to pin the rule: rounding 24.5 up would give 35, and rounding 25.5 down would give 35
    // as well. The baseline is 8.5 points below the top, 200 - 8.5 = 191.5.
    const Case cases[] = {
        {paLeftJustify, 3, "10 191.5 Td"},
        {paCenter, 3, "34 191.5 Td"},    // (100 - 51) / 2 = 24.5 -> 24
        {paCenter, 1, "36 191.5 Td"},    // (100 - 49) / 2 = 25.5 -> 26
        {paRightJustify, 2.5f, "60 191.5 Td"}, // 100 - round(50.5) = 100 - 50
        {paRightJustify, 1.5f, "60 191.5 Td"}, // 100 - round(49.5) = 100 - 50
        {paRightJustify, 3, "59 191.5 Td"},
    };
    for (const Case& c : cases) {
        Canvas().SetWordSpace(c.WordSpace);
        EXPECT_EQ(Written([&](TPdfCanvas& canvas) { canvas.TextRect({10, 200, 110, 180}, "xxxx xxx", c.Alignment, false); }),
                  std::string("BT\n") + c.Expected + "\n(xxxx xxx) Tj\nET\n");
    }
}

// The clip sits between q and Q, so it ends with this text. The underline is a filled rectangle
// drawn after ET, since a path may not be built inside a text object, and before Q, so it is
// clipped too. Its width is that of the text: 7.22 + 5.56 + 2.22 + 5.56 = 20.56.
TEST_F(TextLayoutTest, TextRectClipsAndUnderlines)
{
    Canvas().Attribute()->FFontUnderline = true;
    EXPECT_EQ(Written([](TPdfCanvas& c) { c.TextRect({10, 200, 110, 180}, "Hola", paLeftJustify, true); }),
              "q\n10 200 m\n10 180 l\n110 180 l\n110 200 l\nh\nW\nn\n"
              "BT\n10 191.5 Td\n(Hola) Tj\nET\n"
              "10 189.99 20.56 0.5 re\nf\n"
              "Q\n");
}

TEST_F(TextLayoutTest, MultilineTextRectOperatorSequences)
{
    struct Case {
        const char* Name;
        const char* Font;
        TPdfRect Rect;
        const char* Text;
        bool WordWrap;
        bool Underline;
        const char* Expected;
    };
    // In 30 points five FixedWidth characters fit. "ab cd " would need 36 with its trailing space,
    // so "cd" moves down although "ab cd" alone would fit. A word wider than the line loses its
    // tail, here "fgh", and the next word starts a new line. With a bottom of 70 the third
    // baseline, 67.5, falls below the rectangle, so "C" is dropped after its T* has been written.
    // The split literals around \xF1 keep the following "a" from being read as another hex digit.
    const Case cases[] = {
        {"line break without wrap", "Arial", {0, 100, 100, 0}, "A\r\nB", false, false,
         "BT\n0 91.5 Td\n(A) Tj\nT*\n(B) Tj\nET\n"},
        {"trailing space moves the word", "FixedWidth", {0, 100, 30, 0}, "ab cd x", true, false,
         "BT\n0 91.5 Td\n(ab ) Tj\nT*\n(cd x) Tj\nET\n"},
        {"wide word is cut, not carried", "FixedWidth", {0, 100, 30, 0}, "abcdefgh ij", true, false,
         "BT\n0 91.5 Td\n(abcde) Tj\nT*\n(ij) Tj\nET\n"},
        {"without wrap a line is cut", "FixedWidth", {0, 100, 30, 0}, "abcdefgh ij", false, false,
         "BT\n0 91.5 Td\n(abcde) Tj\nET\n"},
        {"cut counts characters, not bytes", "FixedWidth", {0, 100, 30, 0}, "ñañañaña", false, false,
         "BT\n0 91.5 Td\n(\xF1" "a\xF1" "a\xF1) Tj\nET\n"},
        {"rest dropped at the bottom", "Arial", {0, 100, 100, 70}, "A\r\nB\r\nC", false, false,
         "BT\n0 91.5 Td\n(A) Tj\nT*\n(B) Tj\nT*\nET\n"},
        {"underlined lines are separate text objects", "Arial", {0, 100, 100, 0}, "A\r\nB", false, true,
         "BT\n0 91.5 Td\n(A) Tj\nET\n0 89.99 6.67 0.5 re\nf\n"
         "BT\n0 79.5 Td\n(B) Tj\nET\n0 77.99 6.67 0.5 re\nf\n"},
        {"accents kept", "Arial", {0, 100, 300, 0}, "Evaluación nutricional", true, false,
         "BT\n0 91.5 Td\n(Evaluaci\xF3n nutricional) Tj\nET\n"},
        {"CR LF at the very end stays in the line", "Arial", {0, 100, 300, 0}, "Fin\r\n", true, false,
         "BT\n0 91.5 Td\n(Fin\\r\\n) Tj\nET\n"},
    };
    for (const Case& c : cases) {
        Canvas().SetFont(c.Font, 10);
        // T* moves down by the leading, so 12 puts the second baseline at 91.5 - 12 = 79.5.
        // Underlined lines are placed with their own Td but keep the same distance.
        Canvas().SetLeading(12);
        Canvas().Attribute()->FFontUnderline = c.Underline;
        EXPECT_EQ(Written([&](TPdfCanvas& canvas) { canvas.MultilineTextRect(c.Rect, c.Text, c.WordWrap); }), c.Expected)
            << c.Name;
    }
}

TEST_F(TextLayoutTest, RotatedTextRunsUpwards)
{
    // The matrix 0 1 -1 0 turns the text a quarter turn counterclockwise, and 10 20 is its
    // starting point. The accented letter is written as one WinAnsi byte.
    EXPECT_EQ(Written([](TPdfCanvas& c) { c.TextOutRotatedUp(10, 20, "Señal"); }),
              "BT\n0 1 -1 0 10 20 Tm\n(Se\xF1" "al) Tj\nET\n");
}

TEST_F(TextLayoutTest, XObjectsAreListedOncePerPageAndDrawnInTheirOwnGraphicsState)
{
    Doc.AddXObject("Logo", MakeImage(Doc));
    // Each drawing restores the graphics state. Without Q the second cm would multiply the first,
    // and the image would be scaled twice.
    EXPECT_EQ(Written([](TPdfCanvas& c) {
                  c.DrawXObject(10, 20, 100, 50, "Logo");
                  c.DrawXObject(10, 20, 100, 50, "Logo");
              }),
              "q\n100 0 0 50 10 20 cm\n/Logo Do\nQ\nq\n100 0 0 50 10 20 cm\n/Logo Do\nQ\n");
    // The clip rectangle comes before cm, so 5 6 70 80 is in page units and not in units of the
    // scaled image.
    EXPECT_EQ(Written([](TPdfCanvas& c) { c.DrawXObjectEx(10, 20, 100, 50, 5, 6, 70, 80, "Logo"); }),
              "q\n5 6 70 80 re\nW\nn\n100 0 0 50 10 20 cm\n/Logo Do\nQ\n");
    // Three drawings of the same name on this page must leave a single resource entry, pointing at
    // the document's own object.
    const TPdfDictionary* xObjects = _Page_GetResources(Canvas().GetPage(), "XObject");
    EXPECT_EQ(xObjects->GetItemCount(), 1);
    EXPECT_EQ(xObjects->ValueByName("Logo"), Doc.GetXObject("Logo"));

    // A later page lists it in its own resources.
    Doc.AddPage();
    Canvas().DrawXObject(0, 0, 1, 1, "Logo");
    EXPECT_NE(_Page_GetResources(Canvas().GetPage(), "XObject")->ValueByName("Logo"), nullptr);
}

TEST_F(TextLayoutTest, XObjectPlacementErrorsWriteNothing)
{
    struct Case {
        std::function<void(TPdfCanvas&)> Draw;
        const char* Message;
    };
    const Case unknown[] = {
        {[](TPdfCanvas& c) { c.DrawXObject(0, 0, 1, 1, "Nope"); }, "DrawXObject --XObject not found: Nope"},
        {[](TPdfCanvas& c) { c.DrawXObjectEx(0, 0, 1, 1, 0, 0, 1, 1, "Nope"); },
         "DrawXObjectEx --XObject not found: Nope"},
    };
    for (const Case& c : unknown) {
        try {
            // The exception leaves Written before the comparison is made, so the failure below is
            // reached only if nothing was thrown.
            EXPECT_EQ(Written([&](TPdfCanvas& canvas) { c.Draw(canvas); }), "");
            ADD_FAILURE() << "no error";
        } catch (const EPdfInvalidValue& error) {
            EXPECT_STREQ(error.what(), c.Message);
        }
    }
    // Only the font selection made at the start of the page remains. A q written before the name
    // was looked up would show here and leave the state unbalanced.
    EXPECT_EQ(Content(), "/F0 10 Tf\n");

    // The name is now known, so the missing page is the only thing left to fail on.
    Doc.AddXObject("Logo", MakeImage(Doc));
    Canvas().Detach();
    try {
        Canvas().DrawXObject(0, 0, 1, 1, "Logo");
        FAIL();
    } catch (const EPdfInvalidOperation& error) {
        EXPECT_STREQ(error.what(), "GetPage --the Page is nil");
    }
}
