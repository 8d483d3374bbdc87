/*
 * Binds twelve font classes to their metrics and makes them available by alias through the class
 * registry. PdfRegisterStandardFonts pairs each alias with a factory that default-constructs the
 * class. Create must then run on the new instance; it hands the matching metrics to
 * CreateStandardFont, which does the actual building.
 */
#include "PdfFonts.h"

#include "PdfFontMetrics.h"

#include <memory>

// The FixedWidth classes are built from the Courier metrics; their italic styles use the oblique
// tables.
void TPdfFixedWidth::Create(TPdfObjectMgr* xref, const std::string& name)
{
    CreateStandardFont(xref, name, PdfCourierMetrics);
}

void TPdfFixedWidthBold::Create(TPdfObjectMgr* xref, const std::string& name)
{
    CreateStandardFont(xref, name, PdfCourierBoldMetrics);
}

void TPdfFixedWidthItalic::Create(TPdfObjectMgr* xref, const std::string& name)
{
    CreateStandardFont(xref, name, PdfCourierObliqueMetrics);
}

void TPdfFixedWidthBoldItalic::Create(TPdfObjectMgr* xref, const std::string& name)
{
    CreateStandardFont(xref, name, PdfCourierBoldObliqueMetrics);
}

// The Arial classes take the Helvetica metrics, so the BaseFont written to the file comes from
// that record and not from the alias.
void TPdfArial::Create(TPdfObjectMgr* xref, const std::string& name)
{
    CreateStandardFont(xref, name, PdfHelveticaMetrics);
}

void TPdfArialBold::Create(TPdfObjectMgr* xref, const std::string& name)
{
    CreateStandardFont(xref, name, PdfHelveticaBoldMetrics);
}

void TPdfArialItalic::Create(TPdfObjectMgr* xref, const std::string& name)
{
    CreateStandardFont(xref, name, PdfHelveticaObliqueMetrics);
}

void TPdfArialBoldItalic::Create(TPdfObjectMgr* xref, const std::string& name)
{
    CreateStandardFont(xref, name, PdfHelveticaBoldObliqueMetrics);
}

void TPdfTimesRoman::Create(TPdfObjectMgr* xref, const std::string& name)
{
    CreateStandardFont(xref, name, PdfTimesRomanMetrics);
}

void TPdfTimesBold::Create(TPdfObjectMgr* xref, const std::string& name)
{
    CreateStandardFont(xref, name, PdfTimesBoldMetrics);
}

void TPdfTimesItalic::Create(TPdfObjectMgr* xref, const std::string& name)
{
    CreateStandardFont(xref, name, PdfTimesItalicMetrics);
}

void TPdfTimesBoldItalic::Create(TPdfObjectMgr* xref, const std::string& name)
{
    CreateStandardFont(xref, name, PdfTimesBoldItalicMetrics);
}

namespace {

// Pairs the class name with a factory. Each call of the factory gives a new instance owned by the
// caller, with an all-zero width table until its Create has run.
template <class TFont>
TPdfClass StandardFontClass(const char* className)
{
    return {className, [] { return std::unique_ptr<TPdfPersistent>(std::make_unique<TFont>()); }};
}

// True only when the alias resolves to this very class. An alias that leads to another class
// counts as not registered, so the caller registers it.
bool IsRegistered(const std::string& alias, const std::string& className)
{
    // The lookup reports an unknown name by throwing, which is the ordinary case on the first run,
    // so the exception is turned into a plain false.
    try {
        return PdfVandrelFindClass(alias).ClassName == className;
    } catch (const EClassNotFound&) {
        return false;
    }
}

} // namespace

void PdfRegisterStandardFonts()
{
    struct Registration {
        const char* Alias;
        TPdfClass Class;
    };
    const Registration fonts[] = {
        {"FixedWidth", StandardFontClass<TPdfFixedWidth>("TPdfFixedWidth")},
        {"FixedWidth-Bold", StandardFontClass<TPdfFixedWidthBold>("TPdfFixedWidthBold")},
        {"FixedWidth-BoldItalic", StandardFontClass<TPdfFixedWidthBoldItalic>("TPdfFixedWidthBoldItalic")},
        {"FixedWidth-Italic", StandardFontClass<TPdfFixedWidthItalic>("TPdfFixedWidthItalic")},
        {"Arial", StandardFontClass<TPdfArial>("TPdfArial")},
        {"Arial-Bold", StandardFontClass<TPdfArialBold>("TPdfArialBold")},
        {"Arial-BoldItalic", StandardFontClass<TPdfArialBoldItalic>("TPdfArialBoldItalic")},
        {"Arial-Italic", StandardFontClass<TPdfArialItalic>("TPdfArialItalic")},
        {"Times-Roman", StandardFontClass<TPdfTimesRoman>("TPdfTimesRoman")},
        {"Times-Bold", StandardFontClass<TPdfTimesBold>("TPdfTimesBold")},
        {"Times-Italic", StandardFontClass<TPdfTimesItalic>("TPdfTimesItalic")},
        {"Times-BoldItalic", StandardFontClass<TPdfTimesBoldItalic>("TPdfTimesBoldItalic")},
    };
    // The registry itself is asked for each font, with no flag kept here, so a partly filled
    // registry gets just the fonts it lacks.
    for (const Registration& font : fonts) {
        if (!IsRegistered(font.Alias, font.Class.ClassName))
            PdfVandrelRegisterClassAlias(font.Class, font.Alias);
    }
}
