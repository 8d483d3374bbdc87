// The page canvas: its page and size, the output, the path and colour operators and XObject
// placement. The text operators are in PdfCanvasText.cpp, measuring in PdfCanvasAttribute.cpp
// and the composite text operations in PdfTextLayout.cpp.
#include "PdfCanvas.h"

#include "PdfDoc.h"
#include "PdfFallbackFonts.h"
#include "PdfFont.h"

#include <array>
#include <cmath>

namespace {

// Internal entries of a page dictionary that keep the canvas's text state while it is away.
constexpr const char* kFontKey = "_Font";
constexpr const char* kFontSizeKey = "_Font_Size";
constexpr const char* kWordSpaceKey = "_Word_Space";
constexpr const char* kCharSpaceKey = "_Char_Space";
constexpr const char* kHScalingKey = "_HScalling";
constexpr const char* kLeadingKey = "_Leading";

// The three channels of a colour as GetColorStr writes them, appended to the operator buffer.
void AppendColor(std::string& line, TPdfColor color)
{
    const std::uint32_t value = color > 0 ? static_cast<std::uint32_t>(color) : 0;
    for (const int shift : {0, 8, 16}) {
        if (shift != 0)
            line.push_back(' ');
        line += _FloatToStrR(((value >> shift) & 0xFFu) / 255.0L);
    }
}

// A saved real or number as a float; absent or of another class reads as 0.
float SavedReal(const TPdfDictionary& page, const char* key)
{
    if (const TPdfReal* real = page.PdfRealByName(key))
        return static_cast<float>(real->Value());
    if (const TPdfNumber* number = page.PdfNumberByName(key))
        return static_cast<float>(number->Value());
    return 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TPdfCanvas: life and page

TPdfCanvas::TPdfCanvas(TPdfDoc* APdfDoc) : FPdfDoc(APdfDoc), FAttr(std::make_unique<TPdfCanvasAttribute>())
{
    FLine.reserve(128);
}

TPdfCanvas::~TPdfCanvas() = default;

TPdfDictionary* TPdfCanvas::GetPage() const
{
    if (!FPage)
        throw EPdfInvalidOperation("GetPage --the Page is nil");
    return FPage;
}

TPdfDoc* TPdfCanvas::GetDoc() const
{
    if (!FPdfDoc)
        throw EPdfInvalidOperation("ERROR: GetDoc documant is nil.");
    return FPdfDoc;
}

void TPdfCanvas::Detach() noexcept
{
    FPage = nullptr;
    FContents = nullptr;
    FPageXObjects.clear();
    // The fonts go with the document: measuring now raises as it does before the first page,
    // and the next document's first SetFont cannot mistake a new font for the freed one.
    FAttr->SelectFont(nullptr);
}

void TPdfCanvas::SetPage(TPdfDictionary* APage)
{
    if (FPage)
        StoreTextState();
    FPage = APage;
    FContents = APage ? dynamic_cast<TPdfStream*>(APage->ValueByName("Contents")) : nullptr;
    FPageXObjects.clear();
    if (const TPdfDictionary* resources = APage ? APage->PdfDictionaryByName("Resources") : nullptr)
        if (const TPdfDictionary* xObjects = resources->PdfDictionaryByName("XObject"))
            for (int i = 0; i < xObjects->GetItemCount(); ++i)
                FPageXObjects.insert(xObjects->GetItems(i)->GetKey());
    if (APage)
        RestoreTextState();
}

void TPdfCanvas::StoreTextState()
{
    if (FAttr->FFont)
        FPage->AddInternalItem(kFontKey, TPdfName::CreateName(FAttr->FFont->Name()));
    FPage->AddInternalItem(kFontSizeKey, TPdfReal::CreateReal(FAttr->FFontSize));
    FPage->AddInternalItem(kWordSpaceKey, TPdfReal::CreateReal(FAttr->FWordSpace));
    FPage->AddInternalItem(kCharSpaceKey, TPdfReal::CreateReal(FAttr->FCharSpace));
    FPage->AddInternalItem(kHScalingKey, TPdfNumber::CreateNumber(FAttr->FHorizontalScaling));
    FPage->AddInternalItem(kLeadingKey, TPdfReal::CreateReal(FAttr->FLeading));
}

void TPdfCanvas::RestoreTextState()
{
    if (const TPdfName* font = FPage->PdfNameByName(kFontKey)) {
        // A page seen before: its state comes back without any operator, since the content
        // stream already holds the operators that set it.
        FAttr->SelectFont(GetDoc()->GetFont(font->Value()));
        FAttr->SetFontSize(SavedReal(*FPage, kFontSizeKey));
        FAttr->SetWordSpace(SavedReal(*FPage, kWordSpaceKey));
        FAttr->SetCharSpace(SavedReal(*FPage, kCharSpaceKey));
        const TPdfNumber* scaling = FPage->PdfNumberByName(kHScalingKey);
        FAttr->SetHorizontalScaling(static_cast<std::uint16_t>(scaling ? scaling->Value() : 100));
        FAttr->SetLeading(SavedReal(*FPage, kLeadingKey));
        return;
    }
    // A new page starts with the values of a fresh PDF page and the default font.
    FAttr->SelectFont(nullptr);
    SetFont("Arial", 10);
    FAttr->SetCharSpace(0);
    FAttr->SetWordSpace(0);
    FAttr->SetHorizontalScaling(100);
    FAttr->SetLeading(0);
}

TPdfArray* TPdfCanvas::MediaBox() const
{
    TPdfArray* box = GetPage()->PdfArrayByName("MediaBox");
    return box && box->GetItemCount() >= 4 ? box : nullptr;
}

int TPdfCanvas::GetPageWidth() const
{
    const TPdfArray* box = MediaBox();
    const auto* width = box ? dynamic_cast<const TPdfNumber*>(box->GetItems(2)) : nullptr;
    return width ? width->Value() : GetDoc()->DefaultPageWidth();
}

int TPdfCanvas::GetPageHeight() const
{
    const TPdfArray* box = MediaBox();
    const auto* height = box ? dynamic_cast<const TPdfNumber*>(box->GetItems(3)) : nullptr;
    return height ? height->Value() : GetDoc()->DefaultPageHeight();
}

void TPdfCanvas::SetPageWidth(int AValue)
{
    TPdfArray* box = MediaBox();
    auto* width = box ? dynamic_cast<TPdfNumber*>(box->GetItems(2)) : nullptr;
    if (!width)
        throw EPdfInvalidOperation("Can not chenge width of this page..");
    width->SetValue(AValue);
}

void TPdfCanvas::SetPageHeight(int AValue)
{
    TPdfArray* box = MediaBox();
    auto* height = box ? dynamic_cast<TPdfNumber*>(box->GetItems(3)) : nullptr;
    if (!height)
        throw EPdfInvalidOperation("SetPageHeight --can not change height of this page.");
    height->SetValue(AValue);
}

// ---------------------------------------------------------------------------------------------
// Output and operators

void TPdfCanvas::WriteString(std::string_view S)
{
    if (FContents && !FIsVirtual)
        FContents->Stream().Write(S);
}

bool TPdfCanvas::Writing() const noexcept
{
    return FContents && !FIsVirtual;
}

void TPdfCanvas::EmitOperator(std::string_view Keyword, std::initializer_list<float> Operands)
{
    EmitOperator(Keyword, [Operands](std::string& line) {
        for (const float operand : Operands)
            AppendReal(line, operand);
    });
}

void TPdfCanvas::GSave() { EmitOperator("q", {}); }
void TPdfCanvas::GRestore() { EmitOperator("Q", {}); }
void TPdfCanvas::ClosePath() { EmitOperator("h", {}); }
void TPdfCanvas::NewPath() { EmitOperator("n", {}); }
void TPdfCanvas::Fill() { EmitOperator("f", {}); }
void TPdfCanvas::Clip() { EmitOperator("W", {}); }
void TPdfCanvas::Stroke() { EmitOperator("S", {}); }
void TPdfCanvas::BeginText() { EmitOperator("BT", {}); }
void TPdfCanvas::EndText() { EmitOperator("ET", {}); }
void TPdfCanvas::MoveToNextLine() { EmitOperator("T*", {}); }

void TPdfCanvas::Concat(float A, float B, float C, float D, float E, float F) { EmitOperator("cm", {A, B, C, D, E, F}); }
void TPdfCanvas::MoveTo(float X, float Y) { EmitOperator("m", {X, Y}); }
void TPdfCanvas::LineTo(float X, float Y) { EmitOperator("l", {X, Y}); }
void TPdfCanvas::Rectangle(float X, float Y, float Width, float Height) { EmitOperator("re", {X, Y, Width, Height}); }
void TPdfCanvas::SetLineWidth(float Width) { EmitOperator("w", {Width}); }
void TPdfCanvas::MoveTextPoint(float TX, float TY) { EmitOperator("Td", {TX, TY}); }
void TPdfCanvas::SetTextMatrix(float A, float B, float C, float D, float X, float Y) { EmitOperator("Tm", {A, B, C, D, X, Y}); }

void TPdfCanvas::SetDash(std::initializer_list<float> Pattern, float Phase)
{
    EmitOperator("d", [Pattern, Phase](std::string& line) {
        line.push_back('[');
        for (const float length : Pattern)
            AppendReal(line, length);
        if (Pattern.size() != 0)
            line.pop_back();
        line += "] ";
        AppendReal(line, Phase);
    });
}

void TPdfCanvas::ExecuteXObject(std::string_view XObject)
{
    EmitOperator("Do", [XObject](std::string& line) {
        line.push_back('/');
        // The same escapes as the resource key it refers to, or a reader could not find it.
        line += TPdfName::EscapeName(XObject);
        line.push_back(' ');
    });
}

std::string TPdfCanvas::GetColorStr(TPdfColor Color)
{
    std::string text;
    AppendColor(text, Color);
    return text;
}

void TPdfCanvas::SetRGBFillColor(TPdfColor Value)
{
    EmitOperator("rg", [Value](std::string& line) {
        AppendColor(line, Value);
        line.push_back(' ');
    });
}

void TPdfCanvas::SetRGBStrokeColor(TPdfColor Value)
{
    EmitOperator("RG", [Value](std::string& line) {
        AppendColor(line, Value);
        line.push_back(' ');
    });
}

// ---------------------------------------------------------------------------------------------
// XObject placement

void TPdfCanvas::PlaceXObject(const char* Operation, float X, float Y, float AWidth, float AHeight,
                              const std::array<float, 4>* AClip, const std::string& AXObjectName)
{
    // By number: a streamed document may have written the XObject already.
    const int number = FPdfDoc && FPdfDoc->HasDoc() ? FPdfDoc->XObjectNumber(AXObjectName) : 0;
    if (number <= 0)
        throw EPdfInvalidValue(std::string(Operation) + " --XObject not found: " + AXObjectName);
    TPdfDictionary* page = GetPage();
    if (!FPageXObjects.contains(AXObjectName)) {
        _Page_GetResources(page, "XObject")->AddNewItem(AXObjectName, TPdfVirtualObject::CreateVirtual(number));
        FPageXObjects.insert(AXObjectName);
    }

    GSave();
    if (AClip) {
        const auto& [clipX, clipY, clipWidth, clipHeight] = *AClip;
        Rectangle(clipX, clipY, clipWidth, clipHeight);
        Clip();
        NewPath();
    }
    Concat(AWidth, 0, 0, AHeight, X, Y);
    // The registry's name is the XObject's Name, under which the page lists it.
    ExecuteXObject(AXObjectName);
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
