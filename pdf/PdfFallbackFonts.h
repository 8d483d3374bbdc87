// Fonts for the characters that the standard fonts cannot show. A standard font reaches only
// Windows-1252; a character beyond it is shown in a TrueType font of the same kind (sans, serif
// or mono, bold and italic kept) found through fontconfig, measured with the widths FreeType reads
// from it, and embedded as a Type0 font whose program is an hb-subset of the glyphs the document
// used. Text that Windows-1252 holds never comes here.
#pragma once

#include "PdfTypes.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

struct TPdfTextPiece;

// One TrueType font file (or one face of a collection), open for the rest of the run once a
// character needed it. Widths and descriptor values are in thousandths of the font size, rounded
// as they are written, so that measuring adds up exactly what a reader advances by.
class TPdfFontFace {
public:
    struct TMetrics {
        int Ascent = 0;
        int Descent = 0;
        int CapHeight = 0;
        int ItalicAngle = 0;
        int StemV = 0;
        int Flags = 0;
        std::array<int, 4> BBox{};
    };

    // The face, or none when FreeType cannot open the file as a TrueType font with glyph
    // outlines and a Unicode character map.
    static std::unique_ptr<TPdfFontFace> Open(std::string path, int index);
    TPdfFontFace(const TPdfFontFace&) = delete;
    TPdfFontFace& operator=(const TPdfFontFace&) = delete;
    ~TPdfFontFace();

    // The glyph of the character, 0 when the font has none.
    std::uint16_t GlyphOf(char32_t c) const;
    int Width(std::uint16_t glyph) const;
    const std::string& PostScriptName() const noexcept { return FPostScriptName; }
    const TMetrics& Metrics() const noexcept { return FMetrics; }
    const std::string& Path() const noexcept { return FPath; }
    // The face's index in its file (a font collection holds several).
    int Index() const noexcept { return FIndex; }

    int GlyphCount() const noexcept;

    // A TrueType program holding the given glyphs (and glyph 0) under their own glyph ids,
    // with the characters mapped to them; hinting, layout tables and glyph names left out.
    std::string Subset(const std::vector<std::uint16_t>& glyphs, const std::u32string& chars) const;

    // The glyphs HarfBuzz shows for bytes Begin to End of the UTF-8 text (the rest of the text
    // is their context), in the order they are shown, with their advances and offsets.
    void Shape(std::string_view Text, std::uint32_t Begin, std::uint32_t End, bool RightToLeft,
               std::vector<TPdfTextPiece>& Glyphs) const;

private:
    TPdfFontFace(std::string path, int index);
    bool Load();

    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    std::string FPath;
    int FIndex;
    std::string FPostScriptName;
    TMetrics FMetrics;
    mutable std::unordered_map<std::uint16_t, std::uint16_t> FWidths;
};

// Where a character that Windows-1252 lacks is drawn from: the face and its glyph, or no face
// when no installed font has the character (it is then written as "?").
struct TPdfFallbackGlyph {
    const TPdfFontFace* Face = nullptr;
    std::uint16_t Glyph = 0;
    std::uint16_t Width = 0;
};

// The fonts that stand in for one standard font: the installed TrueType fonts in the order
// fontconfig ranks them for the family (Liberation first, then DejaVu, then whatever covers the
// rest, a CJK font among them) and the style. Process-wide, filled on the first character asked.
class TPdfFallbackFamily {
public:
    ~TPdfFallbackFamily();
    // The family for a standard font's BaseFont ("Helvetica-Bold", "Courier", "Times-Italic"...);
    // lives as long as the process.
    static TPdfFallbackFamily& ForBaseFont(std::string_view baseFont);

    // The first font of the family that has the character.
    TPdfFallbackGlyph Find(char32_t c);

private:
    struct TCandidate;
    TPdfFallbackFamily(std::vector<std::string> families, int weight, int slant);
    void LoadCandidates();

    std::vector<std::string> FFamilies;
    int FWeight;
    int FSlant;
    bool FLoaded = false;
    std::vector<TCandidate> FCandidates;
    std::unordered_map<char32_t, TPdfFallbackGlyph> FFound;
};

// One character of a text as it is measured and written: a WinAnsi byte of the standard font
// (one "?" for a character no font has), or a glyph of a fallback face; Begin and End are its
// bytes in the UTF-8 text.
// A shaped glyph has HarfBuzz's advance as its width, may be moved off its place (a mark on its
// letter), and belongs to the cluster of bytes Begin to End. The cluster's characters are shared
// out over its glyphs in the order they are read (TextBegin to TextEnd for this one), so that a
// reader taking the glyphs one after another gives back the characters in the order typed.
struct TPdfTextPiece {
    const TPdfFontFace* Face = nullptr;
    std::uint16_t Code = 0;
    std::uint16_t Width = 0;
    char32_t Char = 0;
    std::uint32_t Begin = 0;
    std::uint32_t End = 0;
    std::int16_t XOffset = 0;
    std::int16_t YOffset = 0;
    bool Shaped = false;
    std::uint32_t TextBegin = 0;
    std::uint32_t TextEnd = 0;
};

// True when every character of the UTF-8 text has a WinAnsi byte (damaged UTF-8 counts: it is
// written as "?").
bool _IsWinAnsiText(std::string_view text) noexcept;
// The WinAnsi bytes of the UTF-8 text (malformed input gives "?"), or false when some character
// has no WinAnsi byte and so needs a fallback font or a "?".
bool _TryUTF8ToWinAnsi(std::string_view text, std::string& winAnsi);
// The pieces of the UTF-8 text; characters without a WinAnsi byte are looked up in the family
// (none: every such character is "?").
void _SplitText(std::string_view text, TPdfFallbackFamily* family, std::vector<TPdfTextPiece>& pieces);
// Shapes the runs of fallback faces that need it, in place: their pieces become the shaped
// glyphs. With Visual, a line holding right-to-left text is also put in the order it is shown
// (paragraph direction from its first strong character); otherwise the runs keep the typed order,
// which is all that measuring needs. Left-to-right text needing no shaping is left as it is.
void _ShapeText(std::string_view text, std::vector<TPdfTextPiece>& pieces, bool visual);
// Whether the pieces hold right-to-left text or characters of a fallback face that need shaping:
// only such lines are changed by _ShapeText.
bool _NeedsShaping(const std::vector<TPdfTextPiece>& pieces) noexcept;

// What a code of an embedded fallback font shows: a glyph, and the characters it stands for in
// the text (several for a ligature or a cluster, none for the further glyphs of a cluster).
struct TPdfGlyphUse {
    std::uint16_t Glyph = 0;
    std::u32string Text;
};

// A fallback face embedded in one document: a Type0 font (Identity-H) over a CIDFontType2
// descendant whose CIDs are the face's glyph ids, with its widths, descriptor, font program and
// ToUnicode map. The objects are registered when the font is made; their contents are filled from
// the glyphs used when the document is saved.
class TPdfFallbackFont {
public:
    TPdfFallbackFont(TPdfObjectMgr* xref, const TPdfFontFace& face, std::string resourceName);

    const TPdfFontFace& Face() const noexcept { return *FFace; }
    TPdfDictionary* Data() const noexcept { return FType0; }
    const std::string& ResourceName() const noexcept { return FResourceName; }
    // The code to write for the glyph showing the text. A glyph's own id is its code the first
    // time; shown again for another text (a letter's contextual form, a ligature, the parts of a
    // cluster), it gets a code of its own beyond the font's glyphs, so that each code maps back to
    // exactly the text it stands for.
    std::uint16_t UseGlyph(std::uint16_t glyph, std::u32string_view text);
    std::uint16_t UseGlyph(std::uint16_t glyph, char32_t c) { return UseGlyph(glyph, std::u32string_view(&c, 1)); }
    // Code to glyph and text.
    const std::map<std::uint16_t, TPdfGlyphUse>& Glyphs() const noexcept { return FGlyphs; }

    // Subsets the font to the glyphs used and writes the widths, the Unicode map, the program
    // and the subset tag into the registered objects.
    void Finish();

private:
    TPdfObjectMgr* FXref;
    const TPdfFontFace* FFace;
    std::string FResourceName;
    std::map<std::uint16_t, TPdfGlyphUse> FGlyphs;
    std::map<std::pair<std::uint16_t, std::u32string>, std::uint16_t> FExtraCodes;
    int FNextCode = -1;
    TPdfDictionary* FType0 = nullptr;
    TPdfDictionary* FCIDFont = nullptr;
    TPdfDictionary* FDescriptor = nullptr;
    TPdfStream* FFontFile = nullptr;
    TPdfStream* FToUnicode = nullptr;
};
