// The page canvas: turns drawing calls into the content-stream operators of the current page of
// a document, keeps the text state, selects fonts on the page, measures text with the font
// widths and lays text out in rectangles.
#pragma once

#include "PdfCanvasAttribute.h"
#include "PdfTypes.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

class TPdfDoc;
class TPdfFont;
struct TPdfTextPiece;

class TPdfFallbackFont;

// 0x00BBGGRR: the lowest byte is red; the top byte is ignored. Negative values (system colour
// codes of the widget toolkit) draw black.
using TPdfColor = std::int32_t;

// The operators one MultilineTextRect wrote, together with everything they depend on: the text,
// the rectangle, wrapping, the text state and the metrics of the font. A report printing the same
// block on many pages lays it out once and then only copies the bytes. Callers keep one per
// block; TPdfCanvas alone reads and fills it.
class TPdfTextBlockCache {
private:
    friend class TPdfCanvas;

    struct TKey {
        // Reals by their bit patterns, so that only identical inputs match.
        std::array<std::uint32_t, 4> Rect{};
        std::uint32_t FontSize = 0;
        std::uint32_t CharSpace = 0;
        std::uint32_t WordSpace = 0;
        std::uint32_t Leading = 0;
        std::uint16_t HorizontalScaling = 0;
        bool WordWrap = false;
        bool Underline = false;
        std::int32_t UnderlinePosition = 0;
        std::int32_t UnderlineThickness = 0;
        std::array<std::uint16_t, 256> CharWidths{};
        bool operator==(const TKey&) const = default;
    };

    bool FValid = false;
    TKey FKey;
    std::string FText;
    std::string FBytes;
};

// Writes the content stream of the page that its document added last. Operators end with LF;
// real operands are written with _FloatToStrR.
class TPdfCanvas {
public:
    explicit TPdfCanvas(TPdfDoc* APdfDoc);
    TPdfCanvas(const TPdfCanvas&) = delete;
    TPdfCanvas& operator=(const TPdfCanvas&) = delete;
    virtual ~TPdfCanvas();

    // --- page -----------------------------------------------------------------------------
    // Leaves the current page (its text state is kept in it) and attaches APage: a page seen
    // before gets its text state back silently, a new one starts with "Arial" 10.
    void SetPage(TPdfDictionary* APage);
    // Throws EPdfInvalidOperation "GetPage --the Page is nil" while detached.
    TPdfDictionary* GetPage() const;
    // The attached page, or none.
    TPdfDictionary* Page() const noexcept { return FPage; }
    TPdfDoc* GetDoc() const;
    int GetPageWidth() const;
    int GetPageHeight() const;
    void SetPageWidth(int AValue);
    void SetPageHeight(int AValue);
    // Forgets page, content stream and font without storing anything (the document is going
    // away, and its fonts with it).
    void Detach() noexcept;
    bool IsVirtual() const noexcept { return FIsVirtual; }
    // From now on every write is dropped; fonts and resources are still registered.
    void SetVirtual() noexcept { FIsVirtual = true; }
    const TPdfCanvasAttribute* Attribute() const noexcept { return FAttr.get(); }
    TPdfCanvasAttribute* Attribute() noexcept { return FAttr.get(); }
    TPdfStream* Contents() const noexcept { return FContents; }

    // --- output ---------------------------------------------------------------------------
    // Appends to the content stream; dropped while detached or virtual.
    void WriteString(std::string_view S);

    // --- graphics state and paths ---------------------------------------------------------
    void GSave();
    void GRestore();
    void Concat(float A, float B, float C, float D, float E, float F);
    void MoveTo(float X, float Y);
    void LineTo(float X, float Y);
    void Rectangle(float X, float Y, float Width, float Height);
    void ClosePath();
    void NewPath();
    void Fill();
    void Clip();
    void Stroke();
    // Line width and dash pattern of the strokes that follow; an empty pattern draws solid.
    void SetLineWidth(float Width);
    void SetDash(std::initializer_list<float> Pattern, float Phase);

    // --- text state -----------------------------------------------------------------------
    // Selects the document's font of that name on this page and writes "Tf" unless font and
    // size are already the current ones.
    void SetFont(const std::string& AName, float ASize);
    void SetFontAndSize(std::string_view FontName, float Size);
    // The three spacing setters write their operator only when the value changes.
    void SetCharSpace(float CharSpace);
    void SetWordSpace(float WordSpace);
    void SetLeading(float Leading);

    // --- text -----------------------------------------------------------------------------
    void BeginText();
    void EndText();
    void MoveTextPoint(float TX, float TY);
    void SetTextMatrix(float A, float B, float C, float D, float X, float Y);
    void MoveToNextLine();
    // The UTF-8 text as an escaped WinAnsi literal string. Runs of characters beyond
    // Windows-1252 are shown in their fallback fonts, each run between a "Tf" of its font and
    // a "Tf" back to the current font.
    void ShowText(std::string_view S);

    // --- colour and XObjects --------------------------------------------------------------
    void SetRGBFillColor(TPdfColor Value);
    void SetRGBStrokeColor(TPdfColor Value);
    static std::string GetColorStr(TPdfColor Color);
    void ExecuteXObject(std::string_view XObject);

    // --- measuring ------------------------------------------------------------------------
    float TextWidth(std::string_view Text) const { return FAttr->TextWidth(Text); }
    float TextWidthAt(std::string_view Text, float Start) const { return FAttr->TextWidthAt(Text, Start); }
    int MeasureText(std::string_view Text, float AWidth) const { return FAttr->MeasureText(Text, AWidth); }
    std::vector<float> CharAdvances(std::string_view Text) const { return FAttr->CharAdvances(Text); }
    std::string ShownText(std::string_view Text) const { return FAttr->ShownText(Text); }
    std::vector<TPdfShownGlyph> ShownGlyphs(std::string_view Text) const { return FAttr->ShownGlyphs(Text); }
    // The word of S that starts at the 1-based byte position Index, with its trailing space or
    // CR LF; Index moves past it. Empty (Index unchanged) once Index is past the end.
    static std::string GetNextWord(std::string_view S, int& Index);

    // --- composite ------------------------------------------------------------------------
    // One line in a rectangle: aligned, optionally clipped to it, optionally underlined.
    void TextRect(const TPdfRect& ARect, std::string_view Text, TPdfAlignment Alignment, bool Clipping);
    // A block laid out from the top of the rectangle one leading apart, breaking at CR LF and,
    // with WordWrap, before a word that would pass the right edge. Lines are cut at the right
    // edge; lines that would pass the bottom are dropped.
    void MultilineTextRect(TPdfRect ARect, std::string_view Text, bool WordWrap);
    // The same block, copied from ACache when it was laid out there with the same inputs, and
    // recorded into ACache otherwise. The bytes written are exactly those of the plain call.
    void MultilineTextRect(TPdfRect ARect, std::string_view Text, bool WordWrap, TPdfTextBlockCache& ACache);
    // Text running upwards from (X, Y).
    void TextOutRotatedUp(float X, float Y, std::string_view Text);
    // Draws the registered XObject scaled to AWidth x AHeight with its lower left at (X, Y).
    void DrawXObject(float X, float Y, float AWidth, float AHeight, const std::string& AXObjectName);
    // As DrawXObject, clipped to the clip rectangle.
    void DrawXObjectEx(float X, float Y, float AWidth, float AHeight, float ClipX, float ClipY, float ClipWidth,
                       float ClipHeight, const std::string& AXObjectName);

private:
    TPdfArray* MediaBox() const;
    // Operators are written only to an attached content stream of a canvas that is not virtual.
    bool Writing() const noexcept;
    // Writes one operator: the operands that Append adds to the line (each followed by a space),
    // then Keyword and LF. Nothing, not even the operands' formatting, happens unless Writing().
    template <class AppendOperands>
    void EmitOperator(std::string_view Keyword, AppendOperands&& Append)
    {
        if (!Writing())
            return;
        FLine.clear();
        Append(FLine);
        FLine += Keyword;
        FLine.push_back('\n');
        WriteString(FLine);
    }
    // A real operand and the space after it.
    static void AppendReal(std::string& line, float value)
    {
        line += _FloatToStrR(value);
        line.push_back(' ');
    }
    // The same with real operands written by _FloatToStrR.
    void EmitOperator(std::string_view Keyword, std::initializer_list<float> Operands);
    void PlaceXObject(const char* Operation, float X, float Y, float AWidth, float AHeight, const std::array<float, 4>* AClip,
                      const std::string& AXObjectName);
    void ShowTextCut(std::string_view Line, float AWidth);
    void ShowTextWithFallback(std::string_view S);
    // The glyphs of one run of a fallback font into FLine, placed where shaping put them.
    void AppendFallbackRun(TPdfFallbackFont& AFont, std::string_view S, const TPdfTextPiece* First,
                           const TPdfTextPiece* Last);
    // "/Name size Tf" into FLine.
    void AppendFontSelection(std::string_view ResourceName, float Size);
    void StoreTextState();
    void RestoreTextState();

    TPdfStream* FContents = nullptr;
    TPdfDictionary* FPage = nullptr;
    TPdfDoc* FPdfDoc;
    std::unique_ptr<TPdfCanvasAttribute> FAttr;
    bool FIsVirtual = false;
    // Reused by the operator writers so that writing an operator costs no allocation.
    std::string FLine;
    // The names in the attached page's XObject resources: a page drawing many pictures finds
    // each one in constant time.
    struct TNameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_set<std::string, TNameHash, std::equal_to<>> FPageXObjects;
};
