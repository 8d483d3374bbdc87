// Characters beyond Windows-1252: shown in embedded subsets of fallback fonts, measured with the
// widths of those fonts, and whatever no font has measured as the "?" that is written for it.
// Widths and glyph ids are checked against the font files themselves, read with FreeType.
#include "document_testing.h"
#include "font_file.h"

#include <gmock/gmock.h>

#include <map>
#include <regex>
#include <set>

using namespace document_testing;
using testing::HasSubstr;

namespace {

// Liberation Sans has all of these; Helvetica (Arial) has none of them.
constexpr const char* kPolishName = "\xC5\x81ucja Wi\xC5\x9Bniewska";            // Łucja Wiśniewska
constexpr const char* kGreekWord = "\xCE\x9F\xCE\xBB\xCF\x85\xCE\xBC\xCF\x80\xCE\xAF\xCE\xB1"; // Ολυμπία
constexpr const char* kUnassigned = "\xCD\xB8";                                  // U+0378: no font has it
constexpr const char* kPrivateUse = "\xF3\xB0\x80\x80";                          // U+F0000: nor this one

bool CjkFontInstalled() { return !RunTool("fc-list :lang=zh family").Output.empty(); }

// The stream data of object n of a saved file, inflated when it is compressed.
std::string StreamOf(const std::string& file, int n)
{
    const std::string object = ObjectText(file, n);
    const std::size_t begin = object.find("stream\r\n") + 8;
    const std::string data = object.substr(begin, object.rfind("\nendstream") - begin);
    return object.find("/FlateDecode") != std::string::npos ? Inflate(data) : data;
}

// The number after `key` in the text ("/FontFile2 9 0 R" gives 9); -1 when absent.
int NumberAfter(const std::string& text, const std::string& key)
{
    std::smatch match;
    return std::regex_search(text, match, std::regex(key + R"( ?(-?\d+))")) ? std::stoi(match[1]) : -1;
}

// The glyph ids of every hexadecimal string shown in the content.
std::vector<unsigned> ShownGlyphs(const std::string& content)
{
    std::vector<unsigned> glyphs;
    static const std::regex shown(R"(<([0-9A-F]*)> Tj)");
    for (auto it = std::sregex_iterator(content.begin(), content.end(), shown); it != std::sregex_iterator(); ++it)
        for (std::size_t i = 0; i + 4 <= (*it)[1].str().size(); i += 4)
            glyphs.push_back(std::stoul((*it)[1].str().substr(i, 4), nullptr, 16));
    return glyphs;
}

class FallbackFontsTest : public PageTest {};

} // namespace

TEST_F(FallbackFontsTest, WindowsAnsiTextIsWrittenAsBeforeAndOtherRunsInTheirFont)
{
    const FontFile sans("Liberation Sans");
    const auto hex = [&](char32_t c) {
        char digits[5];
        std::snprintf(digits, sizeof digits, "%04X", sans.Glyph(c));
        return std::string(digits);
    };
    Canvas().SetFont("Arial", 10);
    EXPECT_EQ(Written([](TPdfCanvas& c) { c.ShowText("Zo\xC3\xAB \xC3\x85ngstr\xC3\xB6m-\xC3\x91\xC3\xBA\xC3\xB1" "ez"); }),
              "(Zo\xEB \xC5ngstr\xF6m-\xD1\xFA\xF1" "ez) Tj\n");
    EXPECT_EQ(Doc.FallbackFontCount(), 0);

    // A run in the fallback font between a Tf of it and a Tf back to the current font.
    EXPECT_EQ(Written([](TPdfCanvas& c) { c.ShowText(kPolishName); }),
              "/FB0 10 Tf\n<" + hex(U'Ł') + "> Tj\n/F0 10 Tf\n(ucja Wi) Tj\n/FB0 10 Tf\n<" + hex(U'ś') +
                  "> Tj\n/F0 10 Tf\n(niewska) Tj\n");
    // Characters no font has stay "?" in the current font's string.
    EXPECT_EQ(Written([](TPdfCanvas& c) { c.ShowText(std::string("(") + kUnassigned + "\xC5\x81)"); }),
              "(\\(?) Tj\n/FB0 10 Tf\n<" + hex(U'Ł') + "> Tj\n/F0 10 Tf\n(\\)) Tj\n");
    EXPECT_EQ(Doc.FallbackFontCount(), 1);
    EXPECT_NE(_Page_GetResources(Canvas().GetPage(), "Font")->ValueByName("FB0"), nullptr);
}

TEST_F(FallbackFontsTest, OneSubsetPerFontHoldingTheGlyphsShownAndAgreeingWithTheContent)
{
    const FontFile sans("Liberation Sans");
    Canvas().SetFont("Arial", 12);
    Canvas().TextRect({40, 800, 400, 780}, kPolishName, paLeftJustify, false);
    Doc.AddPage(); // a second page uses the same subset
    Canvas().TextRect({40, 800, 400, 780}, kGreekWord, paCenter, false);
    const std::string file = Save();
    EXPECT_EQ(Save(), file) << "saving again gives the same bytes";
    ASSERT_EQ(Doc.FallbackFontCount(), 1);

    std::set<unsigned> expected{0};
    for (const char32_t c : std::u32string(U"ŁśΟλυμπία"))
        expected.insert(sans.Glyph(c));
    std::set<unsigned> shown;
    for (const int page : {NumberAfter(file, "/Contents"), NumberAfter(file.substr(file.find("/Contents") + 9), "/Contents")})
        for (const unsigned glyph : ShownGlyphs(StreamOf(file, page)))
            shown.insert(glyph);
    EXPECT_EQ(shown.size() + 1, expected.size());

    const int type0 = NumberAfter(file, "/FB0");
    const std::string font = ObjectText(file, type0);
    EXPECT_THAT(font, HasSubstr("/Subtype /Type0\r\n"));
    EXPECT_THAT(font, HasSubstr("/Encoding /Identity-H\r\n"));
    EXPECT_TRUE(std::regex_search(font, std::regex(R"(/BaseFont /[A-Z]{6}\+LiberationSans\r\n)"))) << font;
    const std::string cidFont = ObjectText(file, NumberAfter(font, "/DescendantFonts \\["));
    EXPECT_THAT(cidFont, HasSubstr("/Subtype /CIDFontType2\r\n"));
    EXPECT_THAT(cidFont, HasSubstr("/CIDToGIDMap /Identity\r\n"));

    // Widths: exactly the glyphs shown, each with the font's own advance.
    std::smatch w;
    ASSERT_TRUE(std::regex_search(cidFont, w, std::regex(R"(/W \[(.*)\]\r\n)"))) << cidFont;
    std::map<unsigned, int> widths;
    static const std::regex run(R"((\d+) \[([\d ]*)\])");
    const std::string list = w[1];
    for (auto it = std::sregex_iterator(list.begin(), list.end(), run); it != std::sregex_iterator(); ++it) {
        unsigned glyph = std::stoul((*it)[1]);
        std::istringstream values((*it)[2]);
        for (int value; values >> value;)
            widths[glyph++] = value;
    }
    std::map<unsigned, int> fontWidths;
    for (const unsigned glyph : shown)
        fontWidths[glyph] = sans.GlyphWidth(glyph);
    EXPECT_EQ(widths, fontWidths);

    // The Unicode map gives every shown glyph its character back.
    const std::string cmap = StreamOf(file, NumberAfter(font, "/ToUnicode"));
    EXPECT_THAT(cmap, HasSubstr("<" + std::string("0000") + "> <FFFF>"));
    EXPECT_THAT(cmap, HasSubstr(std::to_string(shown.size()) + " beginbfchar"));
    char entry[32];
    std::snprintf(entry, sizeof entry, "<%04X> <0141>", sans.Glyph(U'Ł'));
    EXPECT_THAT(cmap, HasSubstr(entry));
    std::snprintf(entry, sizeof entry, "<%04X> <03BB>", sans.Glyph(U'λ'));
    EXPECT_THAT(cmap, HasSubstr(entry));

    // The program: the glyphs under their own ids, nothing else drawn, much smaller than the font.
    const std::string descriptor = ObjectText(file, NumberAfter(cidFont, "/FontDescriptor"));
    const int fontFile = NumberAfter(descriptor, "/FontFile2");
    const std::string program = StreamOf(file, fontFile);
    EXPECT_EQ(NumberAfter(ObjectText(file, fontFile), "/Length1"), static_cast<int>(program.size()));
    EXPECT_LT(program.size(), std::filesystem::file_size(sans.Path()) / 4);
    const FontFile subset = FontFile::FromMemory(program);
    ASSERT_TRUE(subset.IsOpen());
    std::set<unsigned> kept; // the glyphs shown and the parts of those that are composites
    for (const unsigned glyph : shown)
        kept.merge(sans.WithParts(glyph));
    for (unsigned glyph = 1; glyph < static_cast<unsigned>(subset.GlyphCount()); ++glyph)
        EXPECT_EQ(subset.HasOutline(glyph), kept.count(glyph) == 1) << "glyph " << glyph;
    for (const unsigned glyph : shown)
        EXPECT_EQ(subset.GlyphWidth(glyph), sans.GlyphWidth(glyph)) << "glyph " << glyph;

    WriteFile(std::string(ORVANTA_TEST_TMP) + "/fallback_subset.pdf", file);
    const std::string path = std::string(ORVANTA_TEST_TMP) + "/fallback_subset.pdf";
    const ToolResult qpdf = RunTool("qpdf --check '" + path + "'");
    EXPECT_EQ(qpdf.ExitCode, 0) << qpdf.Output;
    const ToolResult text = RunTool("pdftotext -enc UTF-8 '" + path + "' -");
    EXPECT_THAT(text.Output, HasSubstr(kPolishName));
    EXPECT_THAT(text.Output, HasSubstr(kGreekWord));
}

TEST_F(FallbackFontsTest, MeasuringUsesTheWidthsOfTheFallbackFont)
{
    struct Case {
        const char* Font;
        const char* Pattern;
    };
    // Arial 10: "a" 5.56, space 2.78; the other letters come from the fallback font.
    for (const Case& c : {Case{"Arial", "Liberation Sans"}, Case{"Arial-Bold", "Liberation Sans:bold"},
                          Case{"Times-Italic", "Liberation Serif:italic"}, Case{"FixedWidth", "Liberation Mono"}}) {
        SCOPED_TRACE(c.Font);
        const FontFile font(c.Pattern);
        Canvas().SetFont(c.Font, 10);
        Canvas().SetCharSpace(1);
        Canvas().SetWordSpace(2);
        const TPdfFont* standard = Canvas().Attribute()->Font();
        const float a = standard->GetCharWidth("a", 1) / 100.0f;
        const float space = standard->GetCharWidth(" ", 1) / 100.0f;
        const float lambda = font.Width(U'λ') / 100.0f;
        const float ell = font.Width(U'Ł') / 100.0f;
        // a λ Ł, spacing after each character but the last, word spacing at the inner blank.
        EXPECT_NEAR(Canvas().TextWidth("a \xCE\xBB\xC5\x81"), a + space + lambda + ell + 3 * 1 + 2, 1e-3);
        // Counted in WinAnsi characters: "aλ" fits exactly, the Ł does not.
        EXPECT_EQ(Canvas().MeasureText("a\xCE\xBB\xC5\x81", a + 1 + lambda + 1), 2);
        Canvas().SetCharSpace(0);
        Canvas().SetWordSpace(0);
    }
}

TEST_F(FallbackFontsTest, WhatNoFontHasIsMeasuredAndCutAsTheQuestionMarksWritten)
{
    Canvas().SetFont("Arial", 10);
    std::string unassigned;
    for (int i = 0; i < 300; ++i)
        unassigned += kUnassigned;
    EXPECT_NEAR(Canvas().TextWidth(unassigned), 300 * 5.56, 1e-2);
    EXPECT_EQ(Canvas().ShownText("a" + std::string(kUnassigned) + kPrivateUse + "\xC5\x81"),
              "a??\xC5\x81"); // U+F0000 (no font has it) is one "?", as any other character
    // A line of them is cut at the right edge: 100 points hold 17 of 5.56.
    const std::string content = Written([&](TPdfCanvas& c) { c.MultilineTextRect({0, 800, 100, 700}, unassigned, true); });
    EXPECT_THAT(content, HasSubstr("(" + std::string(17, '?') + ") Tj"));

    if (!CjkFontInstalled())
        GTEST_SKIP() << "no CJK font installed";
    // 300 CJK characters of one em each: cut after the 10 that 100 points hold at size 10.
    std::string cjk;
    for (int i = 0; i < 300; ++i)
        cjk += "\xE6\x9D\x8E"; // 李
    EXPECT_NEAR(Canvas().TextWidth(cjk), 3000, 1e-2);
    const std::string cut = Written([&](TPdfCanvas& c) { c.MultilineTextRect({0, 800, 100, 700}, cjk, true); });
    EXPECT_EQ(ShownGlyphs(cut).size(), 10u) << cut;
}

TEST_F(FallbackFontsTest, WrapsAMixedScriptLineByTheWidthsOfTheFont)
{
    const FontFile sans("Liberation Sans");
    Canvas().SetFont("Arial", 10);
    Canvas().SetLeading(12);
    const std::string words[] = {std::string(kPolishName) + " ", "Ivanov ", kGreekWord};
    // Widths as the fonts give them: Helvetica's table for ASCII, the font file for the rest.
    const auto width = [&](std::u32string_view text) {
        float total = 0;
        for (const char32_t c : text)
            total += (c < 0x80 ? Canvas().Attribute()->Font()->GetCharWidth(std::string(1, static_cast<char>(c)), 1)
                               : sans.Width(c)) / 100.0f;
        return total;
    };
    const float firstLine = width(U"Łucja Wiśniewska Ivanov ");
    const float greek = width(U"Ολυμπία");
    for (const float slack : {-0.05f, 0.05f}) {
        // The Greek word fits after the first line exactly when the rectangle is that wide.
        const float right = firstLine + greek + slack;
        const std::string content = Written([&](TPdfCanvas& c) {
            c.MultilineTextRect({0, 800, right, 700}, words[0] + words[1] + words[2], true);
        });
        EXPECT_EQ(content.find("T*") != std::string::npos, slack < 0) << "right edge " << right << "\n" << content;
    }
}

TEST_F(FallbackFontsTest, ACachedBlockRecordsItsGlyphsInEveryDocument)
{
    TPdfTextBlockCache cache;
    for (int document = 0; document < 2; ++document) {
        SCOPED_TRACE(document);
        StartDocument();
        Canvas().SetFont("Arial", 12);
        Canvas().MultilineTextRect({40, 800, 400, 700}, kPolishName, false, cache);
        ASSERT_EQ(Doc.FallbackFontCount(), 1);
        EXPECT_EQ(Doc.FallbackFont(0)->Glyphs().size(), 2u); // Ł and ś
        EXPECT_THAT(Content(), HasSubstr("/FB0 12 Tf"));
    }
}
