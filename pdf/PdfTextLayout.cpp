// Measuring text with the font widths, placing and wrapping text in rectangles, rotated text and
// XObject placement. These run once per label and word of every printed page, so text is
// converted to WinAnsi at most once per call and plain ASCII is not converted at all.
#include "PdfCanvas.h"

#include "PdfDoc.h"
#include "PdfFallbackFonts.h"
#include "PdfFont.h"
#include "PdfUtf8.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>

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
    FAttr->SplitText(S, pieces, TPdfCanvasAttribute::TShaping::Shown);
    const TPdfName* resourceName = FAttr->FFont->Data() ? FAttr->FFont->Data()->PdfNameByName("Name") : nullptr;
    if (!resourceName)
        throw EPdfInvalidOperation("ShowText --the font has no resource name.");
    const float size = FAttr->FFontSize;
    // A tab is no glyph but a gap up to the next stop, written as a TJ adjustment in
    // thousandths of the scaled font size (negative: to the right).
    std::vector<float> advances;
    const bool tabs = std::any_of(pieces.begin(), pieces.end(), IsTab);
    if (tabs)
        FAttr->PieceAdvances(pieces, 0, true, advances);
    const double unit = static_cast<double>(size) * FAttr->FHorizontalScaling / 100.0 / 1000.0;
    TPdfDictionary* pageFonts = nullptr;
    bool inFallback = false;
    std::string bytes;
    FLine.clear();
    for (std::size_t start = 0; start < pieces.size();) {
        const TPdfTextPiece& first = pieces[start];
        const TPdfFontFace* face = first.Face;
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
            AppendFallbackRun(*font, S, pieces.data() + start, pieces.data() + end);
            inFallback = true;
        } else {
            // A run of the current font, written exactly as ShowText writes any WinAnsi text.
            if (inFallback)
                AppendFontSelection(resourceName->Value(), size);
            const bool runTabs = tabs && std::any_of(pieces.begin() + start, pieces.begin() + end, IsTab);
            if (runTabs)
                FLine.push_back('[');
            bytes.clear();
            const auto flush = [&] {
                if (bytes.empty())
                    return;
                FLine.push_back('(');
                _AppendEscapedBytes(bytes, FLine);
                FLine.push_back(')');
                bytes.clear();
            };
            for (std::size_t i = start; i < end; ++i) {
                if (!IsTab(pieces[i])) {
                    bytes.push_back(static_cast<char>(pieces[i].Code));
                    continue;
                }
                flush();
                if (unit > 0) {
                    if (FLine.back() != '[' && FLine.back() != ' ')
                        FLine.push_back(' ');
                    FLine += _FloatToStrR(-advances[i] / unit);
                    FLine.push_back(' ');
                }
            }
            flush();
            if (runTabs) {
                if (FLine.back() == ' ')
                    FLine.pop_back();
                FLine += "] TJ\n";
            } else {
                FLine += " Tj\n";
            }
            inFallback = false;
        }
        start = end;
    }
    // The text state goes on with the current font, as the canvas holds it.
    if (inFallback)
        AppendFontSelection(resourceName->Value(), size);
    WriteString(FLine);
}

void TPdfCanvas::AppendFallbackRun(TPdfFallbackFont& AFont, std::string_view S, const TPdfTextPiece* First,
                                   const TPdfTextPiece* Last)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    const auto appendCode = [this](std::uint16_t code) {
        for (const int shift : {12, 8, 4, 0})
            FLine.push_back(hex[(code >> shift) & 0xF]);
    };
    const TPdfFontFace& face = AFont.Face();
    // A glyph shown where the font's own width would not put the next one, or moved off its
    // place, needs a TJ array: the numbers move the pen in thousandths of the font size.
    const bool placed = std::any_of(First, Last, [&face](const TPdfTextPiece& p) {
        return p.XOffset != 0 || p.YOffset != 0 || (p.Shaped && p.Width != face.Width(p.Code));
    });
    const auto codeOf = [&](const TPdfTextPiece& p) {
        if (!p.Shaped)
            return AFont.UseGlyph(p.Code, p.Char);
        std::u32string text;
        for (std::size_t i = p.TextBegin; i < p.TextEnd && i < S.size();) {
            const TUtf8Char c = DecodeUtf8Char(S, i);
            text.push_back(c.Valid ? static_cast<char32_t>(c.Code) : U'?');
            i = c.Next;
        }
        return AFont.UseGlyph(p.Code, text);
    };
    if (!placed) {
        FLine.push_back('<');
        for (const TPdfTextPiece* p = First; p != Last; ++p)
            appendCode(codeOf(*p));
        FLine += "> Tj\n";
        return;
    }
    const float size = FAttr->FFontSize;
    int rise = 0;
    bool open = false;
    const auto number = [this](int thousandths) {
        if (thousandths == 0)
            return;
        if (FLine.back() != '[' && FLine.back() != ' ')
            FLine.push_back(' ');
        FLine += std::to_string(thousandths);
        FLine.push_back(' ');
    };
    for (const TPdfTextPiece* p = First; p != Last; ++p) {
        if (p->YOffset != rise) {
            // A mark raised or lowered onto its letter: the text rise, in points.
            if (open) {
                if (FLine.back() == ' ')
                    FLine.pop_back();
                FLine += "] TJ\n";
                open = false;
            }
            rise = p->YOffset;
            FLine += _FloatToStrR(rise * static_cast<double>(size) / 1000.0);
            FLine += " Ts\n";
        }
        if (!open) {
            FLine.push_back('[');
            open = true;
        }
        number(-p->XOffset);
        FLine.push_back('<');
        appendCode(codeOf(*p));
        FLine.push_back('>');
        number(face.Width(p->Code) + p->XOffset - p->Width);
    }
    if (FLine.back() == ' ')
        FLine.pop_back();
    FLine += "] TJ\n";
    if (rise != 0)
        FLine += "0 Ts\n";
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
