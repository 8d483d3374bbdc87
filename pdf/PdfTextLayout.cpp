// Placing and wrapping text in rectangles and rotated text. These run once per label and word of
// every printed page, so a block is measured word by word and plain ASCII is not converted at all.
#include "PdfCanvas.h"

#include "PdfDoc.h"
#include "PdfFallbackFonts.h"
#include "PdfFont.h"
#include "PdfUtf8.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// Byte length of the first `count` characters of the UTF-8 text, as MeasureText counts them. It
// must decode exactly as measuring does, or a line cut to the width MeasureText found would show
// more or fewer characters than fit: a damaged sequence is one character and ends at the first
// byte that does not continue it, and a character above U+FFFF is one character too.
std::size_t Utf8PrefixLength(std::string_view text, int count) noexcept
{
    const std::size_t size = text.size();
    std::size_t i = 0;
    for (; count > 0 && i < size; --count)
        i = DecodeUtf8Char(text, i).Next;
    return i;
}

bool HasTab(std::string_view text) noexcept { return text.find('\t') != std::string_view::npos; }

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
        // A tab in the word reaches its stop from where the word starts in the line.
        float wordWidth = FAttr->TextWidthAt(word, xPos - ARect.Left);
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
            if (HasTab(word))
                wordWidth = TextWidth(word);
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
