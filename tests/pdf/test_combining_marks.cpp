// A letter with combining marks that Unicode has no single character for (Guaraní g̃, an "e"
// with five accents): the letter and its marks come from one font, and every mark's ink stands
// over its own letter. The places are read back from the saved file by mutool's trace of the
// glyphs drawn, and the ink of each glyph from the font file by FreeType.
#include "document_testing.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <map>
#include <regex>

using namespace document_testing;

namespace {

struct DrawnGlyph {
    std::string Font; // as the file names it, subset tag removed
    std::string Unicode;
    int Glyph = -1;   // -1: a standard font's glyph (named, not numbered)
    double X = 0;
    double Y = 0;
    double Advance = 0; // in points
};

// Every glyph the page draws, in drawing order, from `mutool trace`.
std::vector<DrawnGlyph> TraceGlyphs(const std::string& path, double size)
{
    const ToolResult trace = RunReader("mutool trace '" + path + "'");
    const std::regex span(R"re(<span font="(?:[A-Z]{6}\+)?([^"]+)")re");
    const std::regex glyph(R"re(<g unicode="([^"]*)"(?: glyph="([^"]*)")? x="([^"]+)" y="([^"]+)" adv="([^"]+)")re");
    std::vector<DrawnGlyph> glyphs;
    std::string font;
    std::istringstream lines(trace.Output);
    for (std::string line; std::getline(lines, line);) {
        std::smatch m;
        if (std::regex_search(line, m, span)) {
            font = m[1];
        } else if (std::regex_search(line, m, glyph)) {
            DrawnGlyph g;
            g.Font = font;
            g.Unicode = m[1];
            const std::string id = m[2];
            g.Glyph = !id.empty() && std::isdigit(static_cast<unsigned char>(id[0])) ? std::stoi(id) : -1;
            g.X = std::stod(m[3]);
            g.Y = std::stod(m[4]);
            g.Advance = std::stod(m[5]) * size;
            glyphs.push_back(g);
        }
    }
    return glyphs;
}

// The ink box of a glyph of the font file, in points at `size`, from the glyph's origin.
struct Ink {
    double Left = 0, Right = 0, Bottom = 0, Top = 0;
};

class FreeTypeFace {
public:
    explicit FreeTypeFace(const std::string& file)
    {
        FT_Init_FreeType(&FLibrary);
        if (FT_New_Face(FLibrary, file.c_str(), 0, &FFace) != 0)
            FFace = nullptr;
    }
    ~FreeTypeFace()
    {
        if (FFace)
            FT_Done_Face(FFace);
        FT_Done_FreeType(FLibrary);
    }
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    bool IsOpen() const { return FFace != nullptr; }
    Ink InkOf(int glyph, double size) const
    {
        Ink ink;
        if (!FFace || FT_Load_Glyph(FFace, static_cast<FT_UInt>(glyph), FT_LOAD_NO_SCALE) != 0)
            return ink;
        const FT_Glyph_Metrics& m = FFace->glyph->metrics;
        const double scale = size / FFace->units_per_EM;
        ink.Left = m.horiBearingX * scale;
        ink.Right = (m.horiBearingX + m.width) * scale;
        ink.Top = m.horiBearingY * scale;
        ink.Bottom = (m.horiBearingY - m.height) * scale;
        return ink;
    }

private:
    FT_Library FLibrary = nullptr;
    FT_Face FFace = nullptr;
};

constexpr double kSize = 20;
const char* const kGuarani = "Ka'ag\xCC\x83uy G\xCC\x83" "ar\xC3\xA1"; // Ka'ag̃uy G̃ará
const char* const kFiveMarks = "xe\xCC\x81\xCC\x82\xCC\x83\xCC\x84\xCC\x86z"; // x, e + ́ ̂ ̃ ̄ ̆, z

class CombiningMarksTest : public PageTest {
protected:
    // The line drawn alone on the page at 20 points, saved and traced.
    std::vector<DrawnGlyph> Drawn(const char* text, const std::string& name)
    {
        Canvas().SetFont("Arial", static_cast<float>(kSize));
        Canvas().BeginText();
        Canvas().MoveTextPoint(50, 700);
        Canvas().ShowText(text);
        Canvas().EndText();
        const std::string path = SaveFile(name);
        const ToolResult qpdf = RunTool("qpdf --check '" + path + "'");
        EXPECT_EQ(qpdf.ExitCode, 0) << qpdf.Output;
        return TraceGlyphs(path, kSize);
    }
};

} // namespace

TEST_F(CombiningMarksTest, AGuaraniLetterAndItsTildeComeFromOneFontAndTheTildeSitsOnIt)
{
    FreeTypeFace sans(RunTool("fc-match -f '%{file}' 'Liberation Sans'").Output);
    ASSERT_TRUE(sans.IsOpen());
    const std::vector<DrawnGlyph> glyphs = Drawn(kGuarani, "combining_guarani.pdf");
    // K a ' a g ~ u y space G ~ a r á: fourteen glyphs, the tildes at 5 and 10.
    ASSERT_EQ(glyphs.size(), 14u);
    for (const std::size_t mark : {std::size_t{5}, std::size_t{10}}) {
        SCOPED_TRACE("mark " + std::to_string(mark));
        const DrawnGlyph& letter = glyphs[mark - 1];
        const DrawnGlyph& tilde = glyphs[mark];
        EXPECT_EQ(letter.Font, "LiberationSans") << "the letter leaves Helvetica for the mark's font";
        EXPECT_EQ(tilde.Font, "LiberationSans");
        ASSERT_GE(tilde.Glyph, 0);
        const Ink ink = sans.InkOf(tilde.Glyph, kSize);
        const double centre = tilde.X + (ink.Left + ink.Right) / 2;
        EXPECT_GT(centre, letter.X) << "the tilde starts over its letter";
        EXPECT_LT(centre, letter.X + letter.Advance) << "the tilde ends before the next letter";
        EXPECT_GT(tilde.Y + ink.Bottom, letter.Y) << "above the baseline";
        const DrawnGlyph& next = glyphs[mark + 1];
        EXPECT_GE(next.X, letter.X + letter.Advance - 0.05) << "the next letter keeps its place";
    }
    EXPECT_EQ(glyphs[0].Font, "Helvetica") << "letters without marks stay in the standard font";
    EXPECT_EQ(glyphs[6].Font, "Helvetica");
    const ToolResult text = RunTool("pdftotext -enc UTF-8 '" + std::string(ORVANTA_TEST_TMP) + "/combining_guarani.pdf' -");
    EXPECT_THAT(text.Output, testing::HasSubstr("g\xCC\x83")) << "the copied text keeps letter and mark";
}

TEST_F(CombiningMarksTest, FiveMarksOnOneLetterStandOverItOneAboveAnother)
{
    FreeTypeFace sans(RunTool("fc-match -f '%{file}' 'Liberation Sans'").Output);
    ASSERT_TRUE(sans.IsOpen());
    const std::vector<DrawnGlyph> glyphs = Drawn(kFiveMarks, "combining_five.pdf");
    ASSERT_GE(glyphs.size(), 4u);
    const DrawnGlyph& letter = glyphs[1];
    EXPECT_EQ(letter.Unicode, "e");
    EXPECT_EQ(letter.Font, "LiberationSans");
    const DrawnGlyph& z = glyphs.back();
    EXPECT_EQ(z.Unicode, "z");
    EXPECT_NEAR(z.X, letter.X + letter.Advance, 0.05) << "the marks take no room of their own";

    // The font may draw two of the accents as one glyph; every glyph between e and z is a mark.
    std::vector<std::pair<double, double>> heights; // each mark's ink from bottom to top
    for (std::size_t i = 2; i + 1 < glyphs.size(); ++i) {
        const DrawnGlyph& mark = glyphs[i];
        if (mark.Glyph < 0)
            continue; // a further character of the glyph before
        SCOPED_TRACE("mark glyph " + std::to_string(mark.Glyph));
        EXPECT_EQ(mark.Font, "LiberationSans");
        const Ink ink = sans.InkOf(mark.Glyph, kSize);
        const double centre = mark.X + (ink.Left + ink.Right) / 2;
        EXPECT_GT(centre, letter.X);
        EXPECT_LT(centre, letter.X + letter.Advance) << "over the e, not over the z";
        heights.emplace_back(mark.Y + ink.Bottom, mark.Y + ink.Top);
    }
    ASSERT_GE(heights.size(), 4u) << "five marks, at most one pair drawn as one glyph";
    for (std::size_t i = 1; i < heights.size(); ++i)
        EXPECT_GT(heights[i].first, heights[i - 1].first + 1) << "mark " << i << " stands above the one before";
}
