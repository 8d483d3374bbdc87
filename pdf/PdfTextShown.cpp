// What the screen preview draws for a line: the characters as written (a "?" for each that no
// font has) and, for a line with right-to-left text or shaped scripts, the glyphs in the order and
// at the places the page shows them.
#include "PdfCanvas.h"

#include "PdfFallbackFonts.h"
#include "PdfUtf8.h"

std::string TPdfCanvasAttribute::ShownText(std::string_view Text) const
{
    if (IsAscii(Text))
        return std::string(Text);
    std::vector<TPdfTextPiece> pieces;
    SplitText(Text, pieces, TShaping::None);
    std::string shown;
    shown.reserve(Text.size());
    for (const TPdfTextPiece& piece : pieces) {
        const std::string_view source = Text.substr(piece.Begin, piece.End - piece.Begin);
        // A "?" that stands for a character no font has (or for damaged UTF-8) is shown as one.
        if (!piece.Face && piece.Code == '?' && source != "?")
            shown.push_back('?');
        else
            shown += source;
    }
    return shown;
}

std::vector<TPdfShownGlyph> TPdfCanvasAttribute::ShownGlyphs(std::string_view Text) const
{
    RequireFont("ShownGlyphs");
    std::vector<TPdfShownGlyph> glyphs;
    if (!FType1Font || IsAscii(Text))
        return glyphs;
    std::vector<TPdfTextPiece> pieces;
    SplitText(Text, pieces, TShaping::None);
    if (!_NeedsShaping(pieces))
        return glyphs;
    _ShapeText(Text, pieces, true);
    std::vector<float> advances;
    PieceAdvances(pieces, 0, true, advances);
    // A glyph moved off its place moves by its offset at the font size and scaling, as the
    // numbers of the page's TJ array move it.
    const double unit = static_cast<double>(FFontSize) / 1000.0;
    const double scale = FHorizontalScaling / 100.0;
    glyphs.reserve(pieces.size());
    float x = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const TPdfTextPiece& piece = pieces[i];
        TPdfShownGlyph glyph;
        if (piece.Face) {
            glyph.FontFile = piece.Face->Path();
            glyph.FaceIndex = piece.Face->Index();
            glyph.Glyph = piece.Code;
            glyph.X = static_cast<float>(x + piece.XOffset * unit * scale);
            glyph.Rise = static_cast<float>(piece.YOffset * unit);
        } else {
            glyph.X = x;
        }
        glyph.Char = piece.Face || piece.Code != '?' ? piece.Char : U'?';
        glyphs.push_back(std::move(glyph));
        x += advances[i];
    }
    return glyphs;
}
