// The text block cache: a block copied from the cache writes exactly what laying it out again
// writes, and every input the bytes depend on makes the canvas lay the block out again.
#include "document_testing.h"

#include <functional>

using namespace document_testing;

namespace {

// Compares the bytes a canvas writes for a text block with and without a TPdfTextBlockCache. Plain
// lays the block out without a cache and gives the reference; Cached passes one, which may replay
// an earlier recording. The tests change one input at a time, carry a cache across documents, and
// offer it to a canvas that only measures. Font and leading belong to the canvas, so they are set
// again after each StartDocument before blocks are compared.
class TextBlockCacheTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        StartDocument();
        Canvas().SetFont("Arial", 12);
        Canvas().SetLeading(14);
    }
    TPdfCanvas& Canvas() { return *Doc.GetCanvas(); }

    struct Block {
        TPdfRect Rect{96, 714, 200, 640};
        std::string Text = "Estatura:   160 cms\r\nSexo:  Femenino   Complexión: Delgada\r\nProteinas: 15   ----  54,52";
        bool WordWrap = true;
    };

    std::string Plain(const Block& b)
    {
        return Written([&](TPdfCanvas& canvas) { canvas.MultilineTextRect(b.Rect, b.Text, b.WordWrap); });
    }
    std::string Cached(const Block& b, TPdfTextBlockCache& cache)
    {
        return Written([&](TPdfCanvas& canvas) { canvas.MultilineTextRect(b.Rect, b.Text, b.WordWrap, cache); });
    }
};

} // namespace

TEST_F(TextBlockCacheTest, AnyChangedInputLaysTheBlockOutAgain)
{
    // Change gets both the block and the canvas, because the written bytes depend on the canvas
    // state as well as on the arguments.
    struct Case {
        const char* Name;
        std::function<void(Block&, TPdfCanvas&)> Change;
    };
    // The "text" case turns "Estatura" into "EstaXura" at the same length, so comparing lengths
    // alone would not notice it.
    const Case cases[] = {
        {"nothing", [](Block&, TPdfCanvas&) {}},
        {"text", [](Block& b, TPdfCanvas&) { b.Text[4] = 'X'; }},
        {"one byte shorter", [](Block& b, TPdfCanvas&) { b.Text.pop_back(); }},
        {"left", [](Block& b, TPdfCanvas&) { b.Rect.Left = 97; }},
        {"top", [](Block& b, TPdfCanvas&) { b.Rect.Top = 700; }},
        {"right", [](Block& b, TPdfCanvas&) { b.Rect.Right = 150; }},
        {"bottom", [](Block& b, TPdfCanvas&) { b.Rect.Bottom = 690; }},
        {"word wrap", [](Block& b, TPdfCanvas&) { b.WordWrap = false; }},
        {"font size", [](Block&, TPdfCanvas& c) { c.SetFont("Arial", 10); }},
        {"font", [](Block&, TPdfCanvas& c) { c.SetFont("Times-Roman", 12); }},
        {"bold font", [](Block&, TPdfCanvas& c) { c.SetFont("Arial-Bold", 12); }},
        {"character spacing", [](Block&, TPdfCanvas& c) { c.SetCharSpace(1); }},
        {"word spacing", [](Block&, TPdfCanvas& c) { c.SetWordSpace(3); }},
        {"leading", [](Block&, TPdfCanvas& c) { c.SetLeading(20); }},
        {"horizontal scaling", [](Block&, TPdfCanvas& c) { c.Attribute()->SetHorizontalScaling(50); }},
        {"underline", [](Block&, TPdfCanvas& c) { c.Attribute()->FFontUnderline = true; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new document and an empty cache for each case keep settings such as spacing or
        // underline from reaching the next one.
        StartDocument();
        Canvas().SetFont("Arial", 12);
        Canvas().SetLeading(14);
        TPdfTextBlockCache cache;
        Block block;
        EXPECT_EQ(Cached(block, cache), Plain(block));
        c.Change(block, Canvas());
        // Taken without the cache after the change, so a stale replay of the first recording would
        // differ from it.
        const std::string expected = Plain(block);
        EXPECT_EQ(Cached(block, cache), expected);
        // And the newly recorded block replays as itself.
        EXPECT_EQ(Cached(block, cache), expected);
    }
}

TEST_F(TextBlockCacheTest, ACacheOutlivesItsDocument)
{
    TPdfTextBlockCache cache;
    const Block block;
    const std::string first = Cached(block, cache);
    // The next document's fonts are new objects, perhaps at the same addresses.
    StartDocument();
    Canvas().SetFont("Times-Roman", 12);
    Canvas().SetLeading(14);
    // Same rectangle, text, size and leading as the recording, but another font: replaying the
    // Arial block here would be wrong.
    EXPECT_EQ(Cached(block, cache), Plain(block));
    StartDocument();
    Canvas().SetFont("Arial", 12);
    Canvas().SetLeading(14);
    // Back to the first settings in a third document, the bytes must equal those of the first,
    // whether replayed or laid out again.
    EXPECT_EQ(Cached(block, cache), first);
}

TEST_F(TextBlockCacheTest, AMeasuringCanvasWritesNothingAndRecordsNothing)
{
    TPdfDoc measuring;
    PdfRegisterStandardFonts();
    measuring.SetVirtualMode();
    TPdfCanvas& canvas = *measuring.GetCanvas();
    canvas.SetFont("Arial", 12);
    canvas.SetLeading(14);
    TPdfTextBlockCache cache;
    const Block block;
    // Measured after the font and leading are set, so that anything those calls write is not
    // counted against the block.
    const std::size_t before = canvas.Contents()->Stream().Size();
    canvas.MultilineTextRect(block.Rect, block.Text, block.WordWrap, cache);
    EXPECT_EQ(canvas.Contents()->Stream().Size(), before);
    // Recorded nothing: a real page afterwards gets the whole block.
    EXPECT_EQ(Cached(block, cache), Plain(block));
}
