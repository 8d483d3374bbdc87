// The text state's range-checked setters and the measuring of text with it. These run once per
// label and word of every printed page, so text is converted to WinAnsi at most once per call and
// plain ASCII is not converted at all.
#include "PdfCanvasAttribute.h"

#include "PdfFallbackFonts.h"
#include "PdfFont.h"
#include "PdfUtf8.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// The width of `count` characters: their advances added up, less the character spacing after the
// last one.
template <class AdvanceAt>
float AddAdvances(std::size_t count, float charSpace, AdvanceAt&& advanceAt)
{
    float total = 0;
    for (std::size_t i = 0; i < count; ++i)
        total += advanceAt(i);
    return total - charSpace;
}

// How many leading characters have advances that add up to at most `width`.
template <class AdvanceAt>
int CountFitting(std::size_t count, float width, AdvanceAt&& advanceAt)
{
    float total = 0;
    int fitting = 0;
    for (std::size_t i = 0; i < count; ++i) {
        total += advanceAt(i);
        if (total > width)
            break;
        ++fitting;
    }
    return fitting;
}

bool HasTab(std::string_view text) noexcept { return text.find('\t') != std::string_view::npos; }

bool IsTab(const TPdfTextPiece& piece) noexcept { return !piece.Face && piece.Code == '\t'; }

} // namespace

// ---------------------------------------------------------------------------------------------
// TPdfCanvasAttribute: range-checked setters

// NaN passes every comparison and an infinity has no written form: neither is a value.
void TPdfCanvasAttribute::SetWordSpace(float Value)
{
    if (!std::isfinite(Value) || Value < 0)
        throw EPdfInvalidValue("SetWordSpace --invalid word space");
    FWordSpace = Value;
}

void TPdfCanvasAttribute::SetCharSpace(float Value)
{
    if (!std::isfinite(Value) || Value < -30 || Value > 300)
        throw EPdfInvalidValue("SetCharSpace --invalid char space");
    FCharSpace = Value;
}

void TPdfCanvasAttribute::SetFontSize(float Value)
{
    if (!std::isfinite(Value) || Value < 0 || Value > 300)
        throw EPdfInvalidValue("SetFontSize --invalid font size");
    FFontSize = Value;
}

void TPdfCanvasAttribute::SetHorizontalScaling(std::uint16_t Value)
{
    if (Value < 10 || Value > 300)
        throw EPdfInvalidValue("SetHorizontalScaling --invalid horizontal scaling");
    FHorizontalScaling = Value;
}

void TPdfCanvasAttribute::SetLeading(float Value)
{
    if (!std::isfinite(Value) || Value < 0 || Value > 300)
        throw EPdfInvalidValue("SetLeading --invalid leading");
    FLeading = Value;
}

void TPdfCanvasAttribute::SelectFont(TPdfFont* AFont)
{
    FFont = AFont;
    FType1Font = dynamic_cast<const TPdfType1Font*>(AFont);
}

// ---------------------------------------------------------------------------------------------
// TPdfCanvasAttribute: measuring

void TPdfCanvasAttribute::RequireFont(const char* Operation) const
{
    if (!FFont)
        throw EPdfInvalidOperation(std::string(Operation) + " --no font is selected; add a page first.");
}

inline float TPdfCanvasAttribute::Advance(int CharWidth, bool Blank, bool Last) const
{
    float w = static_cast<float>(CharWidth * static_cast<double>(FFontSize) / 1000.0);
    if (FHorizontalScaling != 100)
        w = static_cast<float>(FHorizontalScaling * static_cast<double>(w) / 100.0);
    w = w > 0 ? w + FCharSpace : 0.0f;
    if (Blank && FWordSpace > 0 && !Last)
        w += FWordSpace;
    return w;
}

inline float TPdfCanvasAttribute::CharAdvance(std::string_view WinAnsi, std::size_t Index) const
{
    // The standard fonts answer from their table directly, without a virtual call per byte.
    const auto code = static_cast<unsigned char>(WinAnsi[Index]);
    const int charWidth =
        FType1Font ? FType1Font->CharWidth(code) : FFont->GetCharWidth(WinAnsi, static_cast<int>(Index) + 1);
    return Advance(charWidth, code == ' ', Index + 1 == WinAnsi.size());
}

// Pieces arise only with a standard font: the others never get a fallback family.
inline float TPdfCanvasAttribute::PieceAdvance(const std::vector<TPdfTextPiece>& Pieces, std::size_t Index,
                                               bool LastBlankSpaced) const
{
    const TPdfTextPiece& piece = Pieces[Index];
    if (piece.Face)
        return Advance(piece.Width, false, false);
    const auto code = static_cast<unsigned char>(piece.Code);
    return Advance(FType1Font->CharWidth(code), code == ' ', !LastBlankSpaced && Index + 1 == Pieces.size());
}

float TPdfCanvasAttribute::TabAdvance(float X) const
{
    // A stop every four widths of the font's space, counted from the start of the line; a tab
    // on a stop goes on to the next one.
    float space = static_cast<float>(FType1Font->CharWidth(' ') * static_cast<double>(FFontSize) / 1000.0);
    space = static_cast<float>(FHorizontalScaling * static_cast<double>(space) / 100.0);
    const float stop = 4 * space;
    if (!(stop > 0))
        return 0;
    const double next = (std::floor(X / static_cast<double>(stop) + 1e-4) + 1) * stop;
    return static_cast<float>(next - X);
}

void TPdfCanvasAttribute::PieceAdvances(const std::vector<TPdfTextPiece>& Pieces, float Start, bool LastBlankSpaced,
                                        std::vector<float>& Advances) const
{
    Advances.resize(Pieces.size());
    float x = Start;
    for (std::size_t i = 0; i < Pieces.size(); ++i) {
        Advances[i] = IsTab(Pieces[i]) ? TabAdvance(x) : PieceAdvance(Pieces, i, LastBlankSpaced);
        x += Advances[i];
    }
}

void TPdfCanvasAttribute::SplitText(std::string_view Text, std::vector<TPdfTextPiece>& Pieces, TShaping Shaping) const
{
    _SplitText(Text, FType1Font ? FType1Font->Fallback() : nullptr, Pieces);
    if (Shaping != TShaping::None)
        _ShapeText(Text, Pieces, Shaping == TShaping::Shown);
}

template <class OnBytes, class OnPieces>
auto TPdfCanvasAttribute::Measured(std::string_view Text, OnBytes&& onBytes, OnPieces&& onPieces) const
{
    // ASCII is its own WinAnsi form; most other text converts whole. A tab is a WinAnsi byte,
    // but its width depends on where it stands, so text holding one is measured piece by piece.
    const bool tab = FType1Font && HasTab(Text);
    if (!tab && IsAscii(Text))
        return onBytes(Text);
    std::string winAnsi;
    if (!tab && _TryUTF8ToWinAnsi(Text, winAnsi))
        return onBytes(std::string_view(winAnsi));
    if (!FType1Font)
        return onBytes(std::string_view(_UTF8ToWinAnsi(Text, '?')));
    std::vector<TPdfTextPiece> pieces;
    SplitText(Text, pieces, TShaping::Measured);
    return onPieces(pieces);
}

float TPdfCanvasAttribute::TextWidth(std::string_view Text) const { return TextWidthAt(Text, 0); }

float TPdfCanvasAttribute::TextWidthAt(std::string_view Text, float Start) const
{
    RequireFont("TextWidth");
    return Measured(
        Text,
        [this](std::string_view bytes) {
            return AddAdvances(bytes.size(), FCharSpace, [&](std::size_t i) { return CharAdvance(bytes, i); });
        },
        [this, Start](const std::vector<TPdfTextPiece>& pieces) {
            std::vector<float> advances;
            PieceAdvances(pieces, Start, false, advances);
            return AddAdvances(advances.size(), FCharSpace, [&](std::size_t i) { return advances[i]; });
        });
}

int TPdfCanvasAttribute::MeasureText(std::string_view Text, float Width) const
{
    RequireFont("MeasureText");
    return Measured(
        Text,
        [this, Width](std::string_view bytes) {
            return CountFitting(bytes.size(), Width, [&](std::size_t i) { return CharAdvance(bytes, i); });
        },
        [this, Width, Text](const std::vector<TPdfTextPiece>& pieces) {
            std::vector<float> advances;
            PieceAdvances(pieces, 0, false, advances);
            if (std::none_of(pieces.begin(), pieces.end(), [](const TPdfTextPiece& p) { return p.Shaped; }))
                return CountFitting(advances.size(), Width, [&](std::size_t i) { return advances[i]; });
            // Shaped text fits cluster by cluster in the order typed: a cluster's glyphs (a
            // letter with its marks, an Indic syllable) are kept or cut together.
            std::map<std::uint32_t, std::pair<std::uint32_t, float>> clusters;
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                auto& cluster = clusters[pieces[i].Begin];
                cluster.first = std::max(cluster.first, pieces[i].End);
                cluster.second += advances[i];
            }
            float total = 0;
            int fitting = 0;
            for (const auto& [begin, cluster] : clusters) {
                total += cluster.second;
                if (total > Width)
                    break;
                for (std::size_t i = begin; i < cluster.first && i < Text.size(); ++fitting)
                    i = DecodeUtf8Char(Text, i).Next;
            }
            return fitting;
        });
}

std::vector<float> TPdfCanvasAttribute::CharAdvances(std::string_view Text) const
{
    RequireFont("CharAdvances");
    std::vector<float> advances;
    Measured(
        Text,
        [&](std::string_view bytes) {
            advances.resize(bytes.size());
            for (std::size_t i = 0; i < bytes.size(); ++i) {
                const auto code = static_cast<unsigned char>(bytes[i]);
                const int charWidth =
                    FType1Font ? FType1Font->CharWidth(code) : FFont->GetCharWidth(bytes, static_cast<int>(i) + 1);
                advances[i] = Advance(charWidth, code == ' ', false);
            }
            return 0;
        },
        [&](const std::vector<TPdfTextPiece>& pieces) {
            PieceAdvances(pieces, 0, true, advances);
            return 0;
        });
    return advances;
}
