// The page canvas's text operators: the text state, font selection and shown text, with the runs
// of fallback fonts placed where shaping put their glyphs.
#include "PdfCanvas.h"

#include "PdfDoc.h"
#include "PdfFallbackFonts.h"
#include "PdfFont.h"
#include "PdfUtf8.h"

#include <algorithm>
#include <cmath>

namespace {

bool IsTab(const TPdfTextPiece& piece) noexcept { return !piece.Face && piece.Code == '\t'; }

} // namespace

void TPdfCanvas::SetFontAndSize(std::string_view FontName, float Size)
{
    EmitOperator("Tf", [FontName, Size](std::string& line) {
        line += FontName;
        line.push_back(' ');
        AppendReal(line, Size);
    });
}

void TPdfCanvas::AppendFontSelection(std::string_view ResourceName, float Size)
{
    FLine.push_back('/');
    FLine += ResourceName;
    FLine.push_back(' ');
    AppendReal(FLine, Size);
    FLine += "Tf\n";
}

void TPdfCanvas::ShowText(std::string_view S)
{
    if (!Writing())
        return;
    // Tabs are gaps to their stops, not glyphs: such a line is written piece by piece too.
    if (FAttr->FType1Font && (!_IsWinAnsiText(S) || S.find('\t') != std::string_view::npos)) {
        ShowTextWithFallback(S);
        return;
    }
    EmitOperator("Tj", [S](std::string& line) {
        line.push_back('(');
        _AppendEscapedText(S, line);
        line += ") ";
    });
}

// ---------------------------------------------------------------------------------------------
// Text state

// The spacing setters write only on a change, and only once the attribute has taken the value,
// so the content stream and the attribute always agree.
void TPdfCanvas::SetCharSpace(float CharSpace)
{
    if (CharSpace == FAttr->FCharSpace)
        return;
    FAttr->SetCharSpace(CharSpace);
    EmitOperator("Tc", {CharSpace});
}

void TPdfCanvas::SetWordSpace(float WordSpace)
{
    if (WordSpace == FAttr->FWordSpace)
        return;
    FAttr->SetWordSpace(WordSpace);
    EmitOperator("Tw", {WordSpace});
}

void TPdfCanvas::SetLeading(float Leading)
{
    if (Leading == FAttr->FLeading)
        return;
    FAttr->SetLeading(Leading);
    EmitOperator("TL", {Leading});
}

void TPdfCanvas::SetFont(const std::string& AName, float ASize)
{
    // A size out of range is refused only after its operator (see below); one that is not a
    // number at all could only be written as something it is not, so nothing is written.
    if (!std::isfinite(ASize))
        throw EPdfInvalidValue("SetFontSize --invalid font size");
    TPdfFont* font = GetDoc()->GetFont(AName);
    if (font == FAttr->FFont && ASize == FAttr->FFontSize)
        return;
    TPdfDictionary* page = GetPage();
    const TPdfName* resourceName = font->Data() ? font->Data()->PdfNameByName("Name") : nullptr;
    if (!resourceName)
        throw EPdfInvalidOperation("SetFont --the font has no resource name.");
    TPdfDictionary* fonts = _Page_GetResources(page, "Font");
    if (!fonts->ValueByName(resourceName->Value()))
        fonts->AddItem(resourceName->Value(), font->Data());
    EmitOperator("Tf", [&](std::string& line) {
        line.push_back('/');
        line += resourceName->Value();
        line.push_back(' ');
        AppendReal(line, ASize);
    });
    FAttr->SelectFont(font);
    // Checked only now: a refused size leaves the operator written and the font switched.
    FAttr->SetFontSize(ASize);
}

// ---------------------------------------------------------------------------------------------
// Text in fallback fonts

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
