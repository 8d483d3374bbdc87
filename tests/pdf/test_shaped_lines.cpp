// Right-to-left lines as they are shown: the words in their visual order, each word's glyphs and
// their places exactly as HarfBuzz shapes the word in the same font file, and the characters of
// the standard font (blanks, a hyphen, a date) between them at their Helvetica widths.
#include "document_testing.h"

#include <gmock/gmock.h>
#include <hb.h>

using namespace document_testing;

namespace {

struct ShownWord {
    std::vector<unsigned> Glyphs;
    std::vector<double> X; // where each glyph is drawn, from the word's start, in points
    double Width = 0;
};

// HarfBuzz's own shaping of `word` in face `index` of the font file, at `size` points.
ShownWord HarfBuzzShaping(const std::string& file, int index, const std::string& word, double size)
{
    hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
    hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(index));
    hb_font_t* font = hb_font_create(face);
    const double scale = size / hb_face_get_upem(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, word.data(), static_cast<int>(word.size()), 0, static_cast<int>(word.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    ShownWord shown;
    for (unsigned i = 0; i < count; ++i) {
        shown.Glyphs.push_back(infos[i].codepoint);
        shown.X.push_back(shown.Width + positions[i].x_offset * scale);
        shown.Width += positions[i].x_advance * scale;
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return shown;
}

class ShapedLinesTest : public PageTest {};

} // namespace

TEST_F(ShapedLinesTest, RightToLeftLinesShowTheirWordsInVisualOrderAsHarfBuzzShapesThem)
{
    // Pieces in the order shown from the left: a word of the fallback font, or characters of
    // Helvetica with their widths in thousandths ("-" and brackets 333, " " 278, digits 556, "/" 278).
    struct Piece {
        const char* Text;
        bool Standard;
    };
    struct Case {
        const char* Label;
        const char* Typed;
        const char* Language;
        std::vector<Piece> Shown;
    };
    const char* const david = "\xD7\x93\xD7\x95\xD7\x93";                               // דוד
    const char* const ben = "\xD7\x91\xD7\x9F";                                         // בן
    const char* const gurion = "\xD7\x92\xD7\x95\xD7\xA8\xD7\x99\xD7\x95\xD7\x9F";     // גוריון
    const char* const cohen = "\xD7\x9B\xD7\x94\xD7\x9F";                               // כהן
    const char* const muhammad = "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF";                    // محمد
    const char* const abd = "\xD8\xB9\xD8\xA8\xD8\xAF";                                 // عبد
    const char* const allah = "\xD8\xA7\xD9\x84\xD9\x84\xD9\x87";                       // الله
    const Case cases[] = {
        {"hebrew", "\xD7\x93\xD7\x95\xD7\x93 \xD7\x91\xD7\x9F-\xD7\x92\xD7\x95\xD7\xA8\xD7\x99\xD7\x95\xD7\x9F", "he",
         {{gurion, false}, {"-", true}, {ben, false}, {" ", true}, {david, false}}},
        {"arabic", "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF \xD8\xB9\xD8\xA8\xD8\xAF \xD8\xA7\xD9\x84\xD9\x84\xD9\x87", "ar",
         {{allah, false}, {" ", true}, {abd, false}, {" ", true}, {muhammad, false}}},
        {"hebrew with a date", "\xD7\x93\xD7\x95\xD7\x93 \xD7\x9B\xD7\x94\xD7\x9F 15/12/2026", "he",
         {{"15/12/2026", true}, {" ", true}, {cohen, false}, {" ", true}, {david, false}}},
        // The brackets take the name's direction: the run " (" of Helvetica is shown reversed,
        // and each bracket as its mirror image, so the second name stands between "(" and ")".
        {"hebrew with brackets", "\xD7\x93\xD7\x95\xD7\x93 (\xD7\x9B\xD7\x94\xD7\x9F)", "he",
         {{"(", true}, {cohen, false}, {")", true}, {" ", true}, {david, false}}},
    };
    constexpr double size = 12;
    const auto helvetica = [](char c) {
        return (c == '-' || c == '(' || c == ')' ? 333 : c == ' ' || c == '/' ? 278 : 556) * size / 1000;
    };
    Canvas().SetFont("Arial", static_cast<float>(size));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        if (!FontInstalledFor(c.Language))
            continue;
        const std::vector<TPdfShownGlyph> glyphs = Canvas().ShownGlyphs(c.Typed);
        std::size_t next = 0;
        double pen = 0;
        for (const Piece& piece : c.Shown) {
            SCOPED_TRACE(piece.Text);
            if (piece.Standard) {
                for (const char ch : std::string(piece.Text)) {
                    ASSERT_LT(next, glyphs.size());
                    EXPECT_EQ(glyphs[next].FontFile, "");
                    EXPECT_EQ(glyphs[next].Char, char32_t(ch));
                    EXPECT_NEAR(glyphs[next].X, pen, 0.05);
                    pen += helvetica(ch);
                    ++next;
                }
                continue;
            }
            ASSERT_LT(next, glyphs.size());
            ASSERT_NE(glyphs[next].FontFile, "");
            const ShownWord expected = HarfBuzzShaping(glyphs[next].FontFile, glyphs[next].FaceIndex, piece.Text, size);
            ASSERT_LE(next + expected.Glyphs.size(), glyphs.size());
            for (std::size_t i = 0; i < expected.Glyphs.size(); ++i, ++next) {
                EXPECT_EQ(glyphs[next].Glyph, expected.Glyphs[i]) << "glyph " << i;
                // Widths are kept in thousandths of the size: a few hundredths of a point over a word.
                EXPECT_NEAR(glyphs[next].X, pen + expected.X[i], 0.05) << "glyph " << i;
                EXPECT_EQ(glyphs[next].Rise, 0);
            }
            pen += expected.Width;
        }
        EXPECT_EQ(next, glyphs.size());
    }
}

TEST_F(ShapedLinesTest, LeftToRightLinesWithoutShapingAreLeftToTheCharacterPath)
{
    Canvas().SetFont("Arial", 12);
    EXPECT_THAT(Canvas().ShownGlyphs("Jos\xC3\xA9 Mu\xC3\xB1oz"), testing::IsEmpty());
    EXPECT_THAT(Canvas().ShownGlyphs("\xC5\x81ucja \xCE\x9F\xCE\xBB\xCF\x85\xCE\xBC\xCF\x80\xCE\xAF\xCE\xB1"),
                testing::IsEmpty());
    EXPECT_THAT(Canvas().ShownGlyphs("Ana"), testing::IsEmpty());
}
