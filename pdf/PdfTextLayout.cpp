// Measuring text with the font widths, placing and wrapping text in rectangles, rotated text and
// XObject placement. These run once per label and word of every printed page, so text is
// converted to WinAnsi at most once per call and plain ASCII is not converted at all.
#include "PdfCanvas.h"

#include "PdfDoc.h"
#include "PdfFallbackFonts.h"
#include "PdfFont.h"
#include "PdfUtf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

namespace {

bool IsAscii(std::string_view text) noexcept
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// Byte length of the UTF-8 text that _UTF8ToWinAnsi turns into its first `units` bytes. It
// must decode exactly as the conversion does, or a line cut to the width MeasureText found would
// show more or fewer characters than fit: a damaged sequence is one unit and ends at the first
// byte that does not continue it, and a character above U+FFFF is two units and never split.
std::size_t Utf8PrefixLength(std::string_view text, int units) noexcept
{
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (units > 0 && i < size) {
        const TUtf8Char c = DecodeUtf8Char(text, i);
        const int charUnits = c.Valid && c.Code >= 0x10000 ? 2 : 1;
        if (charUnits > units)
            break;
        i = c.Next;
        units -= charUnits;
    }
    return i;
}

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

// How many units the leading characters whose advances add up to at most `width` stand for.
template <class AdvanceAt, class UnitsAt>
int CountFitting(std::size_t count, float width, AdvanceAt&& advanceAt, UnitsAt&& unitsAt)
{
    float total = 0;
    int fitting = 0;
    for (std::size_t i = 0; i < count; ++i) {
        total += advanceAt(i);
        if (total > width)
            break;
        fitting += unitsAt(i);
    }
    return fitting;
}

// Nearest whole number, halves to the even neighbour (the default rounding mode).
double RoundHalfEven(double value) { return std::nearbyint(value); }

// How a word ends: with a blank, or with the CR LF of a line break. Asked twice per word.
bool EndsWithBlank(std::string_view text) noexcept
{
    return !text.empty() && text.back() == ' ';
}

bool EndsWithLineBreak(std::string_view text) noexcept
{
    return text.size() >= 2 && text[text.size() - 2] == '\r' && text.back() == '\n';
}

// GetNextWord as a view into S: the layout walks every word of a block, and a view costs no copy.
std::string_view NextWord(std::string_view S, int& Index) noexcept
{
    const auto length = static_cast<int>(S.size());
    if (Index < 1)
        Index = 1;
    if (Index > length)
        return {};
    int i = Index;
    while (true) {
        const char c = S[static_cast<std::size_t>(i - 1)];
        if (c == ' ' || (c == '\n' && i >= 2 && S[static_cast<std::size_t>(i - 2)] == '\r') || i == length)
            break;
        ++i;
    }
    const std::string_view word = S.substr(static_cast<std::size_t>(Index - 1), static_cast<std::size_t>(i - Index + 1));
    Index = i + 1;
    return word;
}

} // namespace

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
inline float TPdfCanvasAttribute::PieceAdvance(const std::vector<TPdfTextPiece>& Pieces, std::size_t Index) const
{
    const TPdfTextPiece& piece = Pieces[Index];
    if (piece.Face)
        return Advance(piece.Width, false, false);
    const auto code = static_cast<unsigned char>(piece.Code);
    return Advance(FType1Font->CharWidth(code), code == ' ', Index + 1 == Pieces.size());
}

void TPdfCanvasAttribute::SplitText(std::string_view Text, std::vector<TPdfTextPiece>& Pieces) const
{
    _SplitText(Text, FType1Font ? FType1Font->Fallback() : nullptr, Pieces);
}

template <class OnBytes, class OnPieces>
auto TPdfCanvasAttribute::Measured(std::string_view Text, OnBytes&& onBytes, OnPieces&& onPieces) const
{
    // ASCII is its own WinAnsi form; most other text converts whole.
    if (IsAscii(Text))
        return onBytes(Text);
    std::string winAnsi;
    if (_TryUTF8ToWinAnsi(Text, winAnsi))
        return onBytes(std::string_view(winAnsi));
    if (!FType1Font)
        return onBytes(std::string_view(_UTF8ToWinAnsi(Text, '?')));
    std::vector<TPdfTextPiece> pieces;
    SplitText(Text, pieces);
    return onPieces(pieces);
}

float TPdfCanvasAttribute::TextWidth(std::string_view Text) const
{
    RequireFont("TextWidth");
    return Measured(
        Text,
        [this](std::string_view bytes) {
            return AddAdvances(bytes.size(), FCharSpace, [&](std::size_t i) { return CharAdvance(bytes, i); });
        },
        [this](const std::vector<TPdfTextPiece>& pieces) {
            return AddAdvances(pieces.size(), FCharSpace, [&](std::size_t i) { return PieceAdvance(pieces, i); });
        });
}

int TPdfCanvasAttribute::MeasureText(std::string_view Text, float Width) const
{
    RequireFont("MeasureText");
    return Measured(
        Text,
        [this, Width](std::string_view bytes) {
            return CountFitting(
                bytes.size(), Width, [&](std::size_t i) { return CharAdvance(bytes, i); }, [](std::size_t) { return 1; });
        },
        [this, Width](const std::vector<TPdfTextPiece>& pieces) {
            return CountFitting(
                pieces.size(), Width, [&](std::size_t i) { return PieceAdvance(pieces, i); },
                [&](std::size_t i) { return static_cast<int>(pieces[i].Units); });
        });
}

std::string TPdfCanvasAttribute::ShownText(std::string_view Text) const
{
    if (IsAscii(Text))
        return std::string(Text);
    std::vector<TPdfTextPiece> pieces;
    SplitText(Text, pieces);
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

// ---------------------------------------------------------------------------------------------
// TPdfCanvas: words and text placement

std::string TPdfCanvas::GetNextWord(std::string_view S, int& Index)
{
    return std::string(NextWord(S, Index));
}

void TPdfCanvas::TextRect(const TPdfRect& ARect, std::string_view Text, TPdfAlignment Alignment, bool Clipping)
{
    const float textWidth = TextWidth(Text);
    const double rectWidth = static_cast<double>(ARect.Right) - ARect.Left;
    float xPos = 0;
    if (Alignment == paRightJustify)
        xPos = static_cast<float>(rectWidth - RoundHalfEven(textWidth));
    else if (Alignment == paCenter)
        xPos = static_cast<float>(RoundHalfEven((rectWidth - textWidth) * 0.5));

    if (Clipping) {
        GSave();
        MoveTo(ARect.Left, ARect.Top);
        LineTo(ARect.Left, ARect.Bottom);
        LineTo(ARect.Right, ARect.Bottom);
        LineTo(ARect.Right, ARect.Top);
        ClosePath();
        Clip();
        NewPath();
    }

    const float fontSize = FAttr->FFontSize;
    const auto yPos = static_cast<float>(ARect.Top - fontSize * 0.85);
    const float x = ARect.Left + xPos;
    BeginText();
    MoveTextPoint(x, yPos);
    ShowText(Text);
    EndText();

    if (FAttr->FFontUnderline) {
        const TPdfFont* font = FAttr->FFont;
        Rectangle(x, static_cast<float>(yPos + font->UnderlinePosition() / 1000.0 * fontSize), textWidth,
                  static_cast<float>(font->UnderlineThickness() / 1000.0 * fontSize));
        Fill();
    }

    if (Clipping)
        GRestore();
}

void TPdfCanvas::ShowTextCut(std::string_view Line, float AWidth)
{
    if (!FContents || FIsVirtual)
        return;
    const int fitting = MeasureText(Line, AWidth);
    ShowText(Line.substr(0, Utf8PrefixLength(Line, fitting)));
}

void TPdfCanvas::ShowTextWithFallback(std::string_view S)
{
    std::vector<TPdfTextPiece> pieces;
    FAttr->SplitText(S, pieces);
    const TPdfName* resourceName = FAttr->FFont->Data() ? FAttr->FFont->Data()->PdfNameByName("Name") : nullptr;
    if (!resourceName)
        throw EPdfInvalidOperation("ShowText --the font has no resource name.");
    const float size = FAttr->FFontSize;
    TPdfDictionary* pageFonts = nullptr;
    bool inFallback = false;
    FLine.clear();
    for (std::size_t start = 0; start < pieces.size();) {
        const TPdfFontFace* face = pieces[start].Face;
        std::size_t end = start + 1;
        while (end < pieces.size() && pieces[end].Face == face)
            ++end;
        if (face) {
            // A run of one fallback face: its glyph ids as two-byte codes.
            TPdfFallbackFont* font = GetDoc()->GetFallbackFont(*face);
            if (!pageFonts)
                pageFonts = _Page_GetResources(GetPage(), "Font");
            if (!pageFonts->ValueByName(font->ResourceName()))
                pageFonts->AddItem(font->ResourceName(), font->Data());
            AppendFontSelection(font->ResourceName(), size);
            FLine.push_back('<');
            for (std::size_t i = start; i < end; ++i) {
                static constexpr char hex[] = "0123456789ABCDEF";
                const std::uint16_t glyph = pieces[i].Code;
                for (const int shift : {12, 8, 4, 0})
                    FLine.push_back(hex[(glyph >> shift) & 0xF]);
                font->UseGlyph(glyph, pieces[i].Char);
            }
            FLine += "> Tj\n";
            inFallback = true;
        } else {
            // A run of the current font, written exactly as ShowText writes any WinAnsi text.
            if (inFallback)
                AppendFontSelection(resourceName->Value(), size);
            FLine.push_back('(');
            _AppendEscapedText(S.substr(pieces[start].Begin, pieces[end - 1].End - pieces[start].Begin), FLine);
            FLine += ") Tj\n";
            inFallback = false;
        }
        start = end;
    }
    // The text state goes on with the current font, as the canvas holds it.
    if (inFallback)
        AppendFontSelection(resourceName->Value(), size);
    WriteString(FLine);
}

void TPdfCanvas::MultilineTextRect(TPdfRect ARect, std::string_view Text, bool WordWrap)
{
    FAttr->RequireFont("MultilineTextRect");
    const float fontSize = FAttr->FFontSize;
    const float leading = FAttr->FLeading;
    const float wordSpace = FAttr->FWordSpace;
    const bool underline = FAttr->FFontUnderline;
    const float lineWidth = ARect.Right - ARect.Left;

    auto yPos = static_cast<float>(ARect.Top - fontSize * 0.85);
    float xPos = ARect.Left;
    float underlinePos = 0;
    float underlineWidth = 0;
    if (underline) {
        underlinePos = static_cast<float>(FAttr->FFont->UnderlinePosition() / 1000.0 * fontSize);
        underlineWidth = static_cast<float>(FAttr->FFont->UnderlineThickness() / 1000.0 * fontSize);
    } else {
        // Without underlines the whole block is one text object advanced by "T*".
        BeginText();
        MoveTextPoint(ARect.Left, yPos);
    }

    const auto writeLine = [&](std::string_view line) {
        if (!underline) {
            ShowTextCut(line, lineWidth);
            return;
        }
        // Each underlined line is its own text object at its own baseline.
        BeginText();
        MoveTextPoint(ARect.Left, yPos);
        ShowTextCut(line, lineWidth);
        EndText();
        Rectangle(ARect.Left, yPos + underlinePos, xPos - ARect.Left, underlineWidth);
        Fill();
    };

    // A line is always a run of whole consecutive words of Text, so it is kept as a view: start
    // and length, without copying a byte.
    const auto textLength = static_cast<int>(Text.size());
    int index = 1;
    std::size_t lineStart = 0;
    std::size_t lineSize = NextWord(Text, index).size();
    const auto line = [&] { return Text.substr(lineStart, lineSize); };
    xPos += TextWidth(line());
    if (EndsWithBlank(line()))
        xPos += wordSpace;

    while (index <= textLength) {
        bool forcedBreak = false;
        if (EndsWithLineBreak(line())) {
            lineSize -= 2;
            forcedBreak = true;
        }
        const auto wordStart = static_cast<std::size_t>(index - 1);
        const std::string_view word = NextWord(Text, index);
        const float wordWidth = TextWidth(word);
        if ((WordWrap && xPos + wordWidth > ARect.Right) || forcedBreak) {
            if (lineSize != 0)
                writeLine(line());
            lineStart = wordStart;
            lineSize = 0;
            if (!underline)
                MoveToNextLine();
            ARect.Top -= leading;
            yPos -= leading;
            // The next line would reach below the rectangle: the rest of the text is dropped.
            if (ARect.Top < ARect.Bottom + fontSize)
                break;
            xPos = ARect.Left;
        }
        xPos += wordWidth;
        if (EndsWithBlank(word))
            xPos += wordSpace;
        lineSize += word.size();
    }

    if (lineSize != 0)
        writeLine(line());
    if (!underline)
        EndText();
}

void TPdfCanvas::MultilineTextRect(TPdfRect ARect, std::string_view Text, bool WordWrap, TPdfTextBlockCache& ACache)
{
    // Only a standard font measures by its width table alone; any other font, a canvas that
    // writes nothing, or text that needs fallback fonts (whose glyphs each document records for
    // its own subsets) takes the plain way.
    const TPdfType1Font* font = FAttr->FType1Font;
    if (!font || !FContents || FIsVirtual || !_IsWinAnsiText(Text)) {
        MultilineTextRect(ARect, Text, WordWrap);
        return;
    }
    TPdfTextBlockCache::TKey key;
    key.Rect = {std::bit_cast<std::uint32_t>(ARect.Left), std::bit_cast<std::uint32_t>(ARect.Top),
                std::bit_cast<std::uint32_t>(ARect.Right), std::bit_cast<std::uint32_t>(ARect.Bottom)};
    key.FontSize = std::bit_cast<std::uint32_t>(FAttr->FFontSize);
    key.CharSpace = std::bit_cast<std::uint32_t>(FAttr->FCharSpace);
    key.WordSpace = std::bit_cast<std::uint32_t>(FAttr->FWordSpace);
    key.Leading = std::bit_cast<std::uint32_t>(FAttr->FLeading);
    key.HorizontalScaling = FAttr->FHorizontalScaling;
    key.WordWrap = WordWrap;
    key.Underline = FAttr->FFontUnderline;
    key.UnderlinePosition = font->UnderlinePosition();
    key.UnderlineThickness = font->UnderlineThickness();
    key.CharWidths = font->CharWidths();
    if (ACache.FValid && ACache.FText == Text && ACache.FKey == key) {
        WriteString(ACache.FBytes);
        return;
    }

    ACache.FValid = false;
    const TPdfMemoryStream& stream = FContents->Stream();
    const std::size_t start = stream.Position();
    MultilineTextRect(ARect, Text, WordWrap);
    ACache.FBytes.assign(stream.View().substr(start, stream.Position() - start));
    ACache.FText.assign(Text);
    ACache.FKey = key;
    ACache.FValid = true;
}

void TPdfCanvas::TextOutRotatedUp(float X, float Y, std::string_view Text)
{
    BeginText();
    SetTextMatrix(0, 1, -1, 0, X, Y);
    ShowText(Text);
    EndText();
}

// ---------------------------------------------------------------------------------------------
// XObject placement

void TPdfCanvas::PlaceXObject(const char* Operation, float X, float Y, float AWidth, float AHeight,
                              const std::array<float, 4>* AClip, const std::string& AXObjectName)
{
    TPdfXObject* xObject = FPdfDoc && FPdfDoc->HasDoc() ? FPdfDoc->GetXObject(AXObjectName) : nullptr;
    if (!xObject)
        throw EPdfInvalidValue(std::string(Operation) + " --XObject not found: " + AXObjectName);
    TPdfDictionary* resources = _Page_GetResources(GetPage(), "XObject");
    if (!resources->ValueByName(AXObjectName))
        resources->AddItem(AXObjectName, xObject);

    GSave();
    if (AClip) {
        const auto& [clipX, clipY, clipWidth, clipHeight] = *AClip;
        Rectangle(clipX, clipY, clipWidth, clipHeight);
        Clip();
        NewPath();
    }
    Concat(AWidth, 0, 0, AHeight, X, Y);
    const TPdfName* name = xObject->Attributes()->PdfNameByName("Name");
    ExecuteXObject(name ? std::string_view(name->Value()) : std::string_view(AXObjectName));
    GRestore();
}

void TPdfCanvas::DrawXObject(float X, float Y, float AWidth, float AHeight, const std::string& AXObjectName)
{
    PlaceXObject("DrawXObject", X, Y, AWidth, AHeight, nullptr, AXObjectName);
}

void TPdfCanvas::DrawXObjectEx(float X, float Y, float AWidth, float AHeight, float ClipX, float ClipY,
                               float ClipWidth, float ClipHeight, const std::string& AXObjectName)
{
    const std::array<float, 4> clip{ClipX, ClipY, ClipWidth, ClipHeight};
    PlaceXObject("DrawXObjectEx", X, Y, AWidth, AHeight, &clip, AXObjectName);
}
