// Text split between a standard font and its fallback fonts, and the embedded Type0 font of a
// fallback face: widths, descriptor, subset program and ToUnicode map.
#include "PdfFallbackFonts.h"

#include "PdfUtf8.h"

#include <hb.h>

#include <cstdio>

// ---------------------------------------------------------------------------------------------
// Splitting text

namespace {

// Whether a character that decoded cleanly has a WinAnsi byte.
bool HasWinAnsiByte(char32_t code) noexcept
{
    return code == 0 || (code < 0x10000 && CP1252(static_cast<char16_t>(code), '\0') != '\0');
}

bool IsJoiner(char32_t c) noexcept
{
    return c == 0x200C || c == 0x200D || c == 0x034F || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF);
}

bool IsClusterContinuation(char32_t c) noexcept
{
    if (IsJoiner(c))
        return true;
    switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
        return true;
    default:
        return false;
    }
}

// The pieces from the last base character to the end, moved into `face` when it has every one of
// them; a tab, a control character or a character no font has stays where it is.
void MoveClusterTo(std::vector<TPdfTextPiece>& pieces, const TPdfFontFace& face)
{
    std::size_t base = pieces.size() - 1;
    while (base > 0 && IsClusterContinuation(pieces[base].Char))
        --base;
    std::vector<std::uint16_t> glyphs;
    for (std::size_t i = base; i < pieces.size(); ++i) {
        const TPdfTextPiece& piece = pieces[i];
        if (piece.Char < 0x20 || (!piece.Face && piece.Code == '?' && piece.Char != U'?'))
            return;
        const std::uint16_t glyph = face.GlyphOf(piece.Char);
        if (glyph == 0 && !IsJoiner(piece.Char))
            return;
        glyphs.push_back(glyph);
    }
    for (std::size_t i = base; i < pieces.size(); ++i) {
        const std::uint16_t glyph = glyphs[i - base];
        pieces[i].Face = &face;
        pieces[i].Code = glyph;
        pieces[i].Width = static_cast<std::uint16_t>(glyph ? face.Width(glyph) : 0);
    }
}

} // namespace

bool _IsWinAnsiText(std::string_view text) noexcept
{
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            ++i;
            continue;
        }
        const TUtf8Char c = DecodeUtf8Char(text, i);
        if (c.Valid && !HasWinAnsiByte(c.Code))
            return false;
        i = c.Next;
    }
    return true;
}

bool _TryUTF8ToWinAnsi(std::string_view text, std::string& winAnsi)
{
    winAnsi.clear();
    winAnsi.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const TUtf8Char c = DecodeUtf8Char(text, i);
        i = c.Next;
        if (!c.Valid) {
            winAnsi.push_back('?');
            continue;
        }
        if (!HasWinAnsiByte(c.Code))
            return false;
        winAnsi.push_back(CP1252(static_cast<char16_t>(c.Code)));
    }
    return true;
}

void _SplitText(std::string_view text, TPdfFallbackFamily* family, std::vector<TPdfTextPiece>& pieces)
{
    pieces.clear();
    for (std::size_t i = 0; i < text.size();) {
        const TUtf8Char c = DecodeUtf8Char(text, i);
        TPdfTextPiece piece;
        piece.Char = c.Valid ? c.Code : U'?';
        piece.Begin = static_cast<std::uint32_t>(i);
        piece.End = static_cast<std::uint32_t>(c.Next);
        i = c.Next;
        if (!c.Valid) {
            piece.Code = '?';
            pieces.push_back(piece);
            continue;
        }
        if (HasWinAnsiByte(c.Code)) {
            piece.Code = static_cast<unsigned char>(CP1252(static_cast<char16_t>(c.Code)));
            pieces.push_back(piece);
            continue;
        }
        TPdfFallbackGlyph glyph = family ? family->Find(c.Code) : TPdfFallbackGlyph{};
        // A mark or a joiner stays in the font of the letter before it when that font has it (or
        // it is a joiner, which shaping hides), so that shaping sees the cluster whole.
        if (!pieces.empty() && pieces.back().Face && pieces.back().Face != glyph.Face && IsClusterContinuation(c.Code)) {
            const TPdfFontFace* face = pieces.back().Face;
            const std::uint16_t own = face->GlyphOf(c.Code);
            if (own != 0 || IsJoiner(c.Code))
                glyph = {face, own, static_cast<std::uint16_t>(own ? face->Width(own) : 0)};
        }
        // A mark whose font is not its letter's takes the letter (and the marks before it) into
        // its own font when that font has them all: one font shapes the cluster, so the marks
        // sit on their letter instead of after it (g and a combining tilde, which Unicode has
        // no single character for).
        if (glyph.Face && !pieces.empty() && pieces.back().Face != glyph.Face && IsClusterContinuation(c.Code) &&
            !IsJoiner(c.Code))
            MoveClusterTo(pieces, *glyph.Face);
        if (glyph.Face) {
            piece.Face = glyph.Face;
            piece.Code = glyph.Glyph;
            piece.Width = glyph.Width;
        } else {
            // No font has it: one "?" of the current font, whatever its UTF-16 length.
            piece.Code = '?';
        }
        pieces.push_back(piece);
    }
}

// ---------------------------------------------------------------------------------------------
// TPdfFallbackFont

namespace {

void AppendHex4(std::string& target, unsigned value)
{
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04X", value & 0xFFFFu);
    target.append(digits, 4);
}

// The character as UTF-16BE hexadecimal, a surrogate pair above U+FFFF.
void AppendUtf16Hex(std::string& target, char32_t c)
{
    if (c >= 0x10000) {
        const char32_t code = c - 0x10000;
        AppendHex4(target, 0xD800 + (code >> 10));
        AppendHex4(target, 0xDC00 + (code & 0x3FF));
    } else {
        AppendHex4(target, c);
    }
}

// A map from the two-byte codes to the characters they show, so that search and copy give the
// text back. A code standing for no character (a further glyph of a cluster) maps to the empty
// string, so that readers add nothing for it.
std::string ToUnicodeCMap(const std::map<std::uint16_t, TPdfGlyphUse>& glyphs)
{
    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n"
        "12 dict begin\n"
        "begincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n"
        "/CMapType 2 def\n"
        "1 begincodespacerange\n"
        "<0000> <FFFF>\n"
        "endcodespacerange\n";
    // At most 100 entries per block.
    auto it = glyphs.begin();
    while (it != glyphs.end()) {
        std::size_t count = 0;
        std::string block;
        for (; it != glyphs.end() && count < 100; ++it) {
            block.push_back('<');
            AppendHex4(block, it->first);
            block += "> <";
            for (const char32_t c : it->second.Text)
                AppendUtf16Hex(block, c);
            block += ">\n";
            ++count;
        }
        if (count != 0)
            cmap += std::to_string(count) + " beginbfchar\n" + block + "endbfchar\n";
    }
    cmap +=
        "endcmap\n"
        "CMapName currentdict /CMap defineresource pop\n"
        "end\n"
        "end\n";
    return cmap;
}

// Six capital letters naming this subset, the same for the same glyphs of the same font.
std::string SubsetTag(const std::string& postScriptName, const std::map<std::uint16_t, TPdfGlyphUse>& glyphs)
{
    std::uint64_t hash = 14695981039346656037ull;
    const auto mix = [&hash](std::uint64_t value) {
        hash ^= value;
        hash *= 1099511628211ull;
    };
    for (const char c : postScriptName)
        mix(static_cast<unsigned char>(c));
    for (const auto& [code, use] : glyphs) {
        mix(code);
        mix(use.Glyph);
    }
    std::string tag;
    for (int i = 0; i < 6; ++i) {
        tag.push_back(static_cast<char>('A' + hash % 26));
        hash /= 26;
    }
    return tag;
}

std::unique_ptr<TPdfStream> CompressedStream(TPdfObjectMgr* xref)
{
    auto stream = TPdfStream::CreateStream(xref);
    stream->Attributes()->PdfArrayByName("Filter")->AddItem(TPdfName::CreateName("FlateDecode"));
    return stream;
}

} // namespace

TPdfFallbackFont::TPdfFallbackFont(TPdfObjectMgr* xref, const TPdfFontFace& face, std::string resourceName)
    : FXref(xref), FFace(&face), FResourceName(std::move(resourceName))
{
    if (xref == nullptr)
        throw EPdfInvalidOperation("TPdfFallbackFont --object manager is null.");
    // Everything is registered before anything refers to it; the contents follow at saving.
    FType0 = xref->Register(TPdfDictionary::CreateDictionary(xref));
    FCIDFont = xref->Register(TPdfDictionary::CreateDictionary(xref));
    FDescriptor = xref->Register(TPdfDictionary::CreateDictionary(xref));
    FFontFile = xref->Register(CompressedStream(xref));
    FToUnicode = xref->Register(CompressedStream(xref));
    const std::string& baseFont = face.PostScriptName();
    const TPdfFontFace::TMetrics& metrics = face.Metrics();

    FType0->AddItem("Type", TPdfName::CreateName("Font"));
    FType0->AddItem("Subtype", TPdfName::CreateName("Type0"));
    FType0->AddItem("BaseFont", TPdfName::CreateName(baseFont));
    FType0->AddItem("Encoding", TPdfName::CreateName("Identity-H"));
    TPdfArray* descendants = FType0->AddItem("DescendantFonts", TPdfArray::CreateArray(xref));
    descendants->AddItem(FCIDFont);
    FType0->AddItem("ToUnicode", FToUnicode);

    FCIDFont->AddItem("Type", TPdfName::CreateName("Font"));
    FCIDFont->AddItem("Subtype", TPdfName::CreateName("CIDFontType2"));
    FCIDFont->AddItem("BaseFont", TPdfName::CreateName(baseFont));
    TPdfDictionary* systemInfo = FCIDFont->AddItem("CIDSystemInfo", TPdfDictionary::CreateDictionary(xref));
    systemInfo->AddItem("Registry", TPdfText::CreateText("Adobe"));
    systemInfo->AddItem("Ordering", TPdfText::CreateText("Identity"));
    systemInfo->AddItem("Supplement", TPdfNumber::CreateNumber(0));
    FCIDFont->AddItem("FontDescriptor", FDescriptor);
    FCIDFont->AddItem("CIDToGIDMap", TPdfName::CreateName("Identity"));

    FDescriptor->AddItem("Type", TPdfName::CreateName("FontDescriptor"));
    FDescriptor->AddItem("FontName", TPdfName::CreateName(baseFont));
    FDescriptor->AddItem("Flags", TPdfNumber::CreateNumber(metrics.Flags));
    FDescriptor->AddItem("FontBBox", TPdfArray::CreateNumArray(xref, {metrics.BBox.begin(), metrics.BBox.end()}));
    FDescriptor->AddItem("ItalicAngle", TPdfNumber::CreateNumber(metrics.ItalicAngle));
    FDescriptor->AddItem("Ascent", TPdfNumber::CreateNumber(metrics.Ascent));
    FDescriptor->AddItem("Descent", TPdfNumber::CreateNumber(metrics.Descent));
    FDescriptor->AddItem("CapHeight", TPdfNumber::CreateNumber(metrics.CapHeight));
    FDescriptor->AddItem("StemV", TPdfNumber::CreateNumber(metrics.StemV));
    FDescriptor->AddItem("FontFile2", FFontFile);

    FFontFile->Attributes()->AddItem("Length1", TPdfNumber::CreateNumber(0));
}

std::uint16_t TPdfFallbackFont::UseGlyph(std::uint16_t glyph, std::u32string_view text)
{
    const auto found = FGlyphs.find(glyph);
    if (found == FGlyphs.end()) {
        FGlyphs.emplace(glyph, TPdfGlyphUse{glyph, std::u32string(text)});
        return glyph;
    }
    if (found->second.Glyph == glyph && found->second.Text == text)
        return glyph;
    std::pair<std::uint16_t, std::u32string> key{glyph, std::u32string(text)};
    if (const auto extra = FExtraCodes.find(key); extra != FExtraCodes.end())
        return extra->second;
    if (FNextCode < 0)
        FNextCode = FFace->GlyphCount();
    // Past the last two-byte code the glyph's first text stands for every later one.
    if (FNextCode > 0xFFFF)
        return glyph;
    const auto code = static_cast<std::uint16_t>(FNextCode++);
    FGlyphs.emplace(code, TPdfGlyphUse{glyph, std::move(key.second)});
    FExtraCodes.emplace(std::pair<std::uint16_t, std::u32string>{glyph, std::u32string(text)}, code);
    return code;
}

void TPdfFallbackFont::Finish()
{
    const std::string name = SubsetTag(FFace->PostScriptName(), FGlyphs) + "+" + FFace->PostScriptName();
    FType0->PdfNameByName("BaseFont")->SetValue(name);
    FCIDFont->PdfNameByName("BaseFont")->SetValue(name);
    FDescriptor->PdfNameByName("FontName")->SetValue(name);

    // Runs of consecutive glyph ids share one list: "first [w1 w2 ...]".
    auto widths = TPdfArray::CreateArray(FXref);
    TPdfArray* run = nullptr;
    int previous = -2;
    std::vector<std::uint16_t> glyphs;
    std::u32string chars;
    for (const auto& [code, use] : FGlyphs) {
        if (code != previous + 1) {
            widths->AddItem(TPdfNumber::CreateNumber(code));
            run = widths->AddItem(TPdfArray::CreateArray(FXref));
        }
        run->AddItem(TPdfNumber::CreateNumber(FFace->Width(use.Glyph)));
        previous = code;
        glyphs.push_back(use.Glyph);
        chars += use.Text;
    }
    FCIDFont->AddItem("W", std::move(widths));

    // Codes beyond the font's glyphs name their glyph through a map; glyph ids name themselves.
    if (!FExtraCodes.empty()) {
        const int last = FGlyphs.rbegin()->first;
        std::string map(static_cast<std::size_t>(last + 1) * 2, '\0');
        for (int code = 0; code <= last && code < FFace->GlyphCount(); ++code) {
            map[static_cast<std::size_t>(code) * 2] = static_cast<char>(code >> 8);
            map[static_cast<std::size_t>(code) * 2 + 1] = static_cast<char>(code & 0xFF);
        }
        for (const auto& [code, use] : FGlyphs) {
            map[static_cast<std::size_t>(code) * 2] = static_cast<char>(use.Glyph >> 8);
            map[static_cast<std::size_t>(code) * 2 + 1] = static_cast<char>(use.Glyph & 0xFF);
        }
        auto stream = CompressedStream(FXref);
        stream->Stream().Write(map);
        FCIDFont->AddItem("CIDToGIDMap", FXref->Register(std::move(stream)));
    }

    const std::string program = FFace->Subset(glyphs, chars);
    FFontFile->Stream().Clear();
    FFontFile->Stream().Write(program);
    FFontFile->Attributes()->PdfNumberByName("Length1")->SetValue(static_cast<std::int32_t>(program.size()));

    FToUnicode->Stream().Clear();
    FToUnicode->Stream().Write(ToUnicodeCMap(FGlyphs));
}
