/*
 * Builds the dictionary of a standard Type 1 font and serves character widths from it.
 * CreateStandardFont registers a dictionary, fills it from a metrics record and passes it to
 * SetData, which unpacks the widths into a table indexed by byte code. GetCharWidth then just
 * reads that table, so every width is 0 until SetData has run.
 */
#include "PdfFont.h"

#include "PdfFallbackFonts.h"
#include "PdfFontMetrics.h"

#include <algorithm>
#include <vector>

namespace {

// Every standard font is a simple Type 1 font in the WinAnsi encoding.
constexpr TPDF_STR_TBL Type1Entries[] = {
    {"Type", "Font"},
    {"Subtype", "Type1"},
    {"Encoding", "WinAnsiEncoding"},
};

} // namespace

void TPdfFont::Create(TPdfObjectMgr* /*xref*/, const std::string& name)
{
    FName = name;
    FUnderlinePosition = -150;
    FUnderlineThickness = 50;
}

int TPdfFont::GetCharWidth(std::string_view /*text*/, int /*position*/) const
{
    return 0;
}

void TPdfFont::AddStrElements(TPdfDictionary& dictionary, std::span<const TPDF_STR_TBL> rows)
{
    for (const TPDF_STR_TBL& row : rows)
        dictionary.AddItem(std::string(row.Key), TPdfName::CreateName(std::string(row.Val)));
}

void TPdfFont::AddIntElements(TPdfDictionary& dictionary, std::span<const TPDF_INT_TBL> rows)
{
    for (const TPDF_INT_TBL& row : rows)
        dictionary.AddItem(std::string(row.Key), TPdfNumber::CreateNumber(row.Val));
}

void TPdfType1Font::SetData(TPdfDictionary* value)
{
    TPdfFont::SetData(value);

    // Without a MissingWidth entry, codes that Widths does not cover measure 0.
    std::uint16_t missingWidth = 0;
    FFirstChar = 0;
    FLastChar = 0;
    if (value != nullptr) {
        if (const TPdfNumber* missing = value->PdfNumberByName("MissingWidth"))
            missingWidth = static_cast<std::uint16_t>(missing->Value());
        if (const TPdfNumber* first = value->PdfNumberByName("FirstChar"))
            FFirstChar = static_cast<std::uint8_t>(first->Value());
        if (const TPdfNumber* last = value->PdfNumberByName("LastChar"))
            FLastChar = static_cast<std::uint8_t>(last->Value());
    }
    // The fill comes before the null check, so a null dictionary also clears the widths of an
    // earlier one.
    FArray.fill(missingWidth);
    if (value == nullptr)
        return;

    const TPdfArray* widths = value->PdfArrayByName("Widths");
    if (widths == nullptr)
        return;
    // Widths that would fall beyond code 255 are dropped rather than wrapped around.
    const int count = std::min(widths->GetItemCount(), 256 - FFirstChar);
    // With FirstChar 32 and 224 widths, count is min(224, 256 - 32) = 224 and codes 32 to 255 are
    // set. An item that is not a number leaves its code at the missing width.
    for (int i = 0; i < count; ++i) {
        if (const auto* width = dynamic_cast<const TPdfNumber*>(widths->GetItems(i)))
            FArray[FFirstChar + i] = static_cast<std::uint16_t>(width->Value());
    }
}

int TPdfType1Font::GetCharWidth(std::string_view text, int position) const
{
    if (position < 1 || static_cast<std::size_t>(position) > text.size())
        return 0;
    // The cast keeps bytes from 128 up from becoming negative indexes where char is signed. For
    // "AB", position 2 reads text[1], the B.
    return FArray[static_cast<unsigned char>(text[position - 1])];
}

void TPdfType1Font::CreateStandardFont(TPdfObjectMgr* xref, const std::string& name,
                                       const TPdfFontMetrics& metrics)
{
    if (xref == nullptr)
        throw EPdfInvalidOperation("Create --object manager is null.");
    // The qualified call bypasses virtual dispatch. A plain Create would land in the concrete
    // font's override, which calls this method again without end.
    TPdfFont::Create(xref, name);

    // Registered before anything can refer to it, so every reference is written "n 0 R".
    TPdfDictionary* font = xref->Register(TPdfDictionary::CreateDictionary(xref));
    AddStrElements(*font, Type1Entries);
    const TPDF_INT_TBL range[] = {{"FirstChar", metrics.FirstChar}, {"LastChar", metrics.LastChar}};
    AddIntElements(*font, range);
    font->AddItem("BaseFont", TPdfName::CreateName(std::string(metrics.BaseFont)));
    // Viewers know the metrics of the standard fonts, so the table stays out of the file and
    // serves only our own measuring.
    const std::vector<int> widths(metrics.Widths.begin(), metrics.Widths.end());
    font->AddInternalItem("Widths", TPdfArray::CreateNumArray(xref, widths));

    // These replace the defaults that TPdfFont::Create stored above.
    FUnderlinePosition = metrics.UnderlinePosition;
    FUnderlineThickness = metrics.UnderlineThickness;
    FFallback = &TPdfFallbackFamily::ForBaseFont(metrics.BaseFont);
    // Comes last because SetData reads FirstChar, LastChar and Widths back from the finished
    // dictionary.
    SetData(font);
}
