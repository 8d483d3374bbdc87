// Font objects of the PDF writer: the font base (dictionary, name, underline metrics, character
// widths) and the Type 1 font with its table of 256 byte-code widths. The twelve standard fonts
// themselves are in PdfFonts.h.
#pragma once

#include "PdfCatalog.h"
#include "PdfTypes.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct TPdfFontMetrics;
class TPdfFallbackFamily;

// Rows used to fill a font dictionary with names and with numbers.
struct TPDF_STR_TBL {
    std::string_view Key;
    std::string_view Val;
};

struct TPDF_INT_TBL {
    std::string_view Key;
    std::int32_t Val;
};

class TPdfFont : public TPdfDictionaryWrapper {
public:
    // The constructor proper, run on an instance that the class registry made. It stores the
    // name and the default underline metrics; the concrete fonts build and register the
    // dictionary on the object manager.
    virtual void Create(TPdfObjectMgr* xref, const std::string& name);
    // Width of the byte at the 1-based position of a WinAnsi text, in thousandths of the font
    // size. The base font has no metrics and answers 0.
    virtual int GetCharWidth(std::string_view text, int position) const;

    // Adds each row as a name entry, in order.
    static void AddStrElements(TPdfDictionary& dictionary, std::span<const TPDF_STR_TBL> rows);
    // Adds each row as a number entry, in order.
    static void AddIntElements(TPdfDictionary& dictionary, std::span<const TPDF_INT_TBL> rows);

    const std::string& Name() const noexcept { return FName; }
    // Thousandths of the font size; a negative position lies below the baseline.
    std::int32_t UnderlinePosition() const noexcept { return FUnderlinePosition; }
    std::int32_t UnderlineThickness() const noexcept { return FUnderlineThickness; }

protected:
    std::string FName;
    std::int32_t FUnderlinePosition = 0;
    std::int32_t FUnderlineThickness = 0;
};

class TPdfType1Font : public TPdfFont {
public:
    // Stores the dictionary and takes the width table from its MissingWidth, FirstChar,
    // LastChar and Widths entries. Later changes to the dictionary do not reach the table.
    void SetData(TPdfDictionary* value) override;
    // A position outside the text (callers never pass one) answers 0.
    int GetCharWidth(std::string_view text, int position) const override;

    // The table entry of one byte code, for measuring loops that already hold the byte.
    int CharWidth(unsigned char code) const noexcept { return FArray[code]; }
    // The whole table: all that measuring with this font depends on.
    const std::array<std::uint16_t, 256>& CharWidths() const noexcept { return FArray; }
    std::uint8_t FirstChar() const noexcept { return FFirstChar; }
    std::uint8_t LastChar() const noexcept { return FLastChar; }
    // The fonts that show what Windows-1252 lacks in this font's style; none for a font not
    // built from standard metrics.
    TPdfFallbackFamily* Fallback() const noexcept { return FFallback; }

protected:
    // Builds a standard font: an indirect font dictionary (Type, Subtype, Encoding, FirstChar,
    // LastChar, BaseFont, and Widths as an internal entry), the underline metrics, the table.
    void CreateStandardFont(TPdfObjectMgr* xref, const std::string& name, const TPdfFontMetrics& metrics);

    std::uint8_t FFirstChar = 0;
    std::uint8_t FLastChar = 0;
    std::array<std::uint16_t, 256> FArray{};
    TPdfFallbackFamily* FFallback = nullptr; // process-wide
};
