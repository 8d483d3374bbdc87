// Finding and reading the fallback fonts: fontconfig ranks the installed fonts for each standard
// font, FreeType reads glyphs, widths and metrics, hb-subset cuts the program down to the glyphs a
// document used. All of it is opened on the first character that needs it and kept for the run.
#include "PdfFallbackFonts.h"

#include "PdfUtf8.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>

struct TPdfFallbackFamily::TCandidate {
    std::string Path;
    int Index = 0;
    FcCharSet* Chars = nullptr; // owned
    const TPdfFontFace* Face = nullptr;
    bool Broken = false; // FreeType could not use it
};

namespace {

// The process-wide state: FreeType, the faces opened so far and the families. Faces go before the
// library that made them.
struct TFontRegistry {
    std::map<std::string, std::unique_ptr<TPdfFontFace>> Faces;
    std::map<std::string, std::unique_ptr<TPdfFallbackFamily>, std::less<>> Families;

    // Started on the first face opened: text that Windows-1252 holds never touches FreeType.
    FT_Library Library()
    {
        if (!FLibraryTried) {
            FLibraryTried = true;
            if (FT_Init_FreeType(&FLibrary) != 0)
                FLibrary = nullptr;
        }
        return FLibrary;
    }

    // A configuration of our own rather than fontconfig's current one, which would stay behind
    // at exit (and whose set-up leaks); loaded on the first character that needs a font.
    FcConfig* Config()
    {
        if (!FConfigTried) {
            FConfigTried = true;
            FConfig = FcInitLoadConfigAndFonts();
        }
        return FConfig;
    }

    ~TFontRegistry()
    {
        // The families hold character sets of the configuration's fonts.
        Families.clear();
        Faces.clear();
        if (FConfig)
            FcConfigDestroy(FConfig);
        if (FLibrary)
            FT_Done_FreeType(FLibrary);
    }

private:
    FT_Library FLibrary = nullptr;
    bool FLibraryTried = false;
    FcConfig* FConfig = nullptr;
    bool FConfigTried = false;
};

TFontRegistry& Registry()
{
    static TFontRegistry registry;
    return registry;
}

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

} // namespace

// ---------------------------------------------------------------------------------------------
// TPdfFontFace

struct TPdfFontFace::TImpl {
    FT_Face Face = nullptr;
    hb_face_t* HbFace = nullptr;
    hb_font_t* HbFont = nullptr; // for shaping, made on the first run shaped
    int UnitsPerEm = 1000;

    ~TImpl()
    {
        if (HbFont)
            hb_font_destroy(HbFont);
        if (HbFace)
            hb_face_destroy(HbFace);
        if (Face)
            FT_Done_Face(Face);
    }

    // Font units to thousandths of the font size, rounded as written into the file.
    int Scale(long value) const { return static_cast<int>(std::lround(static_cast<double>(value) * 1000.0 / UnitsPerEm)); }
};

TPdfFontFace::TPdfFontFace(std::string path, int index)
    : FImpl(std::make_unique<TImpl>()), FPath(std::move(path)), FIndex(index)
{
}

std::unique_ptr<TPdfFontFace> TPdfFontFace::Open(std::string path, int index)
{
    std::unique_ptr<TPdfFontFace> face(new TPdfFontFace(std::move(path), index));
    if (!face->Load())
        face.reset();
    return face;
}

bool TPdfFontFace::Load()
{
    FT_Library library = Registry().Library();
    if (!library || FT_New_Face(library, FPath.c_str(), FIndex, &FImpl->Face) != 0)
        return false;
    FT_Face face = FImpl->Face;
    // Only glyph outlines can go into a CIDFontType2 program.
    FT_ULong glyfLength = 0;
    if (!FT_IS_SFNT(face) || FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &glyfLength) != 0 || glyfLength == 0)
        return false;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0)
        return false;
    FImpl->UnitsPerEm = face->units_per_EM > 0 ? face->units_per_EM : 1000;

    if (const char* name = FT_Get_Postscript_Name(face))
        FPostScriptName = name;
    if (FPostScriptName.empty())
        FPostScriptName = "Font";

    FMetrics.Ascent = FImpl->Scale(face->ascender);
    FMetrics.Descent = FImpl->Scale(face->descender);
    FMetrics.BBox = {FImpl->Scale(face->bbox.xMin), FImpl->Scale(face->bbox.yMin), FImpl->Scale(face->bbox.xMax),
                     FImpl->Scale(face->bbox.yMax)};
    FMetrics.CapHeight = FMetrics.Ascent;
    int weight = 400;
    bool serif = false;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        if (os2->version >= 2 && os2->sCapHeight > 0)
            FMetrics.CapHeight = FImpl->Scale(os2->sCapHeight);
        weight = os2->usWeightClass;
        const int familyClass = os2->sFamilyClass >> 8;
        serif = familyClass >= 1 && familyClass <= 7;
    }
    if (const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST)))
        FMetrics.ItalicAngle = static_cast<int>(std::lround(static_cast<double>(post->italicAngle) / 65536.0));
    // No font states its stem width; the usual estimate from the weight class.
    FMetrics.StemV = weight >= 600 ? 120 : 80;
    // Symbolic: the glyphs are reached by glyph id, not through a standard Latin encoding.
    FMetrics.Flags = 4;
    if (FT_IS_FIXED_WIDTH(face))
        FMetrics.Flags |= 1;
    if (serif)
        FMetrics.Flags |= 2;
    if (face->style_flags & FT_STYLE_FLAG_ITALIC)
        FMetrics.Flags |= 64;

    hb_blob_t* blob = hb_blob_create_from_file_or_fail(FPath.c_str());
    if (!blob)
        return false;
    FImpl->HbFace = hb_face_create(blob, static_cast<unsigned>(FIndex));
    hb_blob_destroy(blob);
    return true;
}

TPdfFontFace::~TPdfFontFace() = default;

std::uint16_t TPdfFontFace::GlyphOf(char32_t c) const
{
    const FT_UInt glyph = FT_Get_Char_Index(FImpl->Face, c);
    return glyph <= 0xFFFF ? static_cast<std::uint16_t>(glyph) : 0;
}

int TPdfFontFace::Width(std::uint16_t glyph) const
{
    if (const auto found = FWidths.find(glyph); found != FWidths.end())
        return found->second;
    FT_Fixed advance = 0;
    if (FT_Get_Advance(FImpl->Face, glyph, FT_LOAD_NO_SCALE, &advance) != 0)
        advance = 0;
    const auto width = static_cast<std::uint16_t>(std::max(0, FImpl->Scale(advance)));
    FWidths.emplace(glyph, width);
    return width;
}

int TPdfFontFace::GlyphCount() const noexcept { return static_cast<int>(FImpl->Face->num_glyphs); }

std::string TPdfFontFace::Subset(const std::vector<std::uint16_t>& glyphs, const std::u32string& chars) const
{
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    if (!input)
        throw EPdfInvalidOperation("Subset --out of memory.");
    hb_set_t* glyphSet = hb_subset_input_glyph_set(input);
    hb_set_t* unicodes = hb_subset_input_unicode_set(input);
    for (const std::uint16_t glyph : glyphs)
        hb_set_add(glyphSet, glyph);
    for (const char32_t c : chars)
        hb_set_add(unicodes, c);
    // The content addresses glyphs by their ids, so the ids stay; a page shows the glyphs as
    // they are, so neither hinting nor the layout tables are of any use to a reader.
    hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
    hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (const char* tag : {"GSUB", "GPOS", "GDEF", "BASE", "JSTF", "kern", "morx", "mort", "DSIG", "gasp", "hdmx",
                            "LTSH", "VDMX"})
        hb_set_add(dropped, hb_tag_from_string(tag, 4));

    hb_face_t* subset = hb_subset_or_fail(FImpl->HbFace, input);
    hb_subset_input_destroy(input);
    if (!subset)
        throw EPdfInvalidOperation("Subset --the font " + FPath + " could not be subset.");
    hb_blob_t* blob = hb_face_reference_blob(subset);
    unsigned length = 0;
    const char* data = hb_blob_get_data(blob, &length);
    std::string bytes(data ? data : "", data ? length : 0);
    hb_blob_destroy(blob);
    hb_face_destroy(subset);
    if (bytes.empty())
        throw EPdfInvalidOperation("Subset --the font " + FPath + " could not be subset.");
    return bytes;
}

namespace {

// Marks the font leaves where they fall (no anchor for them, as for the third mark over one
// letter in many fonts) are put on their letter as a font with anchors would: centred over the
// letter's ink, each above the one before (below, for a mark drawn under the baseline), so that
// they never land on the next letter. Marks the font placed itself keep their places.
void StackMarks(hb_font_t* font, const hb_glyph_info_t* infos, hb_glyph_position_t* positions, unsigned count)
{
    int upem = 1000;
    hb_font_get_scale(font, &upem, nullptr);
    const int gap = upem / 25;
    bool haveBase = false;
    std::uint32_t cluster = 0;
    hb_position_t baseCentre = 0;
    hb_position_t top = 0, bottom = 0;
    hb_position_t pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        hb_glyph_extents_t ink{};
        const bool inked = hb_font_get_glyph_extents(font, infos[i].codepoint, &ink) && ink.width > 0;
        hb_glyph_position_t& at = positions[i];
        if (at.x_advance != 0 || !haveBase || infos[i].cluster != cluster) {
            // A letter: the marks after it in its cluster go on it.
            haveBase = inked;
            cluster = infos[i].cluster;
            baseCentre = pen + at.x_offset + ink.x_bearing + ink.width / 2;
            top = at.y_offset + ink.y_bearing;
            bottom = at.y_offset + ink.y_bearing + ink.height;
        } else if (inked) {
            const hb_position_t inkTop = ink.y_bearing;
            const hb_position_t inkBottom = ink.y_bearing + ink.height;
            if (at.x_offset == 0 && at.y_offset == 0 && (inkBottom >= 0 || inkTop <= 0)) {
                at.x_offset = baseCentre - (pen + ink.x_bearing + ink.width / 2);
                at.y_offset = inkBottom >= 0 ? top + gap - inkBottom : bottom - gap - inkTop;
            }
            top = std::max(top, at.y_offset + inkTop);
            bottom = std::min(bottom, at.y_offset + inkBottom);
        }
        pen += at.x_advance;
    }
}

} // namespace

void TPdfFontFace::Shape(std::string_view Text, std::uint32_t Begin, std::uint32_t End, bool RightToLeft,
                         std::vector<TPdfTextPiece>& Glyphs) const
{
    if (!FImpl->HbFont)
        FImpl->HbFont = hb_font_create(FImpl->HbFace); // scaled in font units
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, Text.data(), static_cast<int>(Text.size()), Begin, static_cast<int>(End - Begin));
    hb_buffer_set_direction(buffer, RightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(FImpl->HbFont, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    // Only the alphabets whose fonts draw accents from a set of their own; the fonts of other
    // scripts place every mark they have.
    const hb_script_t script = hb_buffer_get_script(buffer);
    if (!RightToLeft && (script == HB_SCRIPT_LATIN || script == HB_SCRIPT_GREEK || script == HB_SCRIPT_CYRILLIC ||
                         script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED))
        StackMarks(FImpl->HbFont, infos, positions, count);
    // A cluster runs from its first byte to the first byte of the next cluster in the text.
    std::vector<std::uint32_t> starts(count);
    for (unsigned i = 0; i < count; ++i)
        starts[i] = infos[i].cluster;
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    const auto clamp16 = [](int value) { return static_cast<std::int16_t>(std::clamp(value, -32768, 32767)); };
    for (unsigned i = 0; i < count; ++i) {
        const auto found = std::lower_bound(starts.begin(), starts.end(), infos[i].cluster);
        const auto index = static_cast<std::size_t>(found - starts.begin());
        TPdfTextPiece piece;
        piece.Face = this;
        piece.Code = infos[i].codepoint <= 0xFFFF ? static_cast<std::uint16_t>(infos[i].codepoint) : 0;
        piece.Width = static_cast<std::uint16_t>(std::clamp(FImpl->Scale(positions[i].x_advance), 0, 0xFFFF));
        piece.XOffset = clamp16(FImpl->Scale(positions[i].x_offset));
        piece.YOffset = clamp16(FImpl->Scale(positions[i].y_offset));
        piece.Begin = infos[i].cluster;
        piece.End = index + 1 < starts.size() ? starts[index + 1] : End;
        const TUtf8Char c = DecodeUtf8Char(Text, piece.Begin);
        piece.Char = c.Valid ? c.Code : U'?';
        piece.Shaped = true;
        Glyphs.push_back(piece);
    }
    hb_buffer_destroy(buffer);

    // Each cluster's characters go to its glyphs in reading order (for a right-to-left run the
    // glyphs come out shown from the right, so backwards): one each, the last glyph taking what
    // is left; glyphs beyond the characters stand for none.
    const std::size_t first = Glyphs.size() - count;
    std::vector<std::vector<std::size_t>> members(starts.size());
    for (std::size_t i = first; i < Glyphs.size(); ++i) {
        const auto index = static_cast<std::size_t>(
            std::lower_bound(starts.begin(), starts.end(), Glyphs[i].Begin) - starts.begin());
        members[index].push_back(i);
    }
    for (std::vector<std::size_t>& glyphs : members) {
        if (glyphs.empty())
            continue;
        if (RightToLeft)
            std::reverse(glyphs.begin(), glyphs.end());
        const TPdfTextPiece& cluster = Glyphs[glyphs.front()];
        std::uint32_t at = cluster.Begin;
        for (std::size_t k = 0; k < glyphs.size(); ++k) {
            TPdfTextPiece& glyph = Glyphs[glyphs[k]];
            glyph.TextBegin = at;
            if (k + 1 == glyphs.size())
                at = cluster.End;
            else if (at < cluster.End)
                at = static_cast<std::uint32_t>(DecodeUtf8Char(Text, at).Next);
            glyph.TextEnd = std::min(at, cluster.End);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// TPdfFallbackFamily

TPdfFallbackFamily::TPdfFallbackFamily(std::vector<std::string> families, int weight, int slant)
    : FFamilies(std::move(families)), FWeight(weight), FSlant(slant)
{
}

TPdfFallbackFamily::~TPdfFallbackFamily()
{
    for (TCandidate& candidate : FCandidates)
        FcCharSetDestroy(candidate.Chars);
}

TPdfFallbackFamily& TPdfFallbackFamily::ForBaseFont(std::string_view baseFont)
{
    auto& families = Registry().Families;
    if (const auto found = families.find(baseFont); found != families.end())
        return *found->second;
    // The metric-compatible Liberation family first, DejaVu for what it lacks, then the generic
    // family, behind which fontconfig ranks every other font (a CJK one among them).
    std::vector<std::string> names;
    if (baseFont.starts_with("Courier"))
        names = {"Liberation Mono", "DejaVu Sans Mono", "monospace"};
    else if (baseFont.starts_with("Times"))
        names = {"Liberation Serif", "DejaVu Serif", "serif"};
    else
        names = {"Liberation Sans", "DejaVu Sans", "sans-serif"};
    const int weight = Contains(baseFont, "Bold") ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    const int slant = Contains(baseFont, "Italic") || Contains(baseFont, "Oblique") ? FC_SLANT_ITALIC : FC_SLANT_ROMAN;
    std::unique_ptr<TPdfFallbackFamily> family(new TPdfFallbackFamily(std::move(names), weight, slant));
    return *families.emplace(std::string(baseFont), std::move(family)).first->second;
}

void TPdfFallbackFamily::LoadCandidates()
{
    FLoaded = true;
    FcConfig* config = Registry().Config();
    if (!config)
        return;
    FcPattern* pattern = FcPatternCreate();
    for (const std::string& name : FFamilies)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FWeight);
    FcPatternAddInteger(pattern, FC_SLANT, FSlant);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultMatch;
    // Untrimmed: a font that adds nothing to those before it may still be the first usable one.
    FcFontSet* fonts = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    if (!fonts)
        return;
    for (int i = 0; i < fonts->nfont; ++i) {
        const FcPattern* font = fonts->fonts[i];
        FcChar8* format = nullptr;
        FcChar8* file = nullptr;
        FcCharSet* chars = nullptr;
        int index = 0;
        FcBool variable = FcFalse;
        if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
            std::strcmp(reinterpret_cast<const char*>(format), "TrueType") != 0)
            continue;
        if (FcPatternGetBool(font, FC_VARIABLE, 0, &variable) == FcResultMatch && variable)
            continue;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch ||
            FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch)
            continue;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        TCandidate candidate;
        candidate.Path = reinterpret_cast<const char*>(file);
        candidate.Index = index;
        candidate.Chars = FcCharSetCopy(chars);
        FCandidates.push_back(std::move(candidate));
    }
    FcFontSetDestroy(fonts);
}

TPdfFallbackGlyph TPdfFallbackFamily::Find(char32_t c)
{
    if (const auto found = FFound.find(c); found != FFound.end())
        return found->second;
    if (!FLoaded)
        LoadCandidates();
    TPdfFallbackGlyph result;
    for (TCandidate& candidate : FCandidates) {
        if (candidate.Broken || !FcCharSetHasChar(candidate.Chars, c))
            continue;
        if (!candidate.Face) {
            // Families share faces; a file that cannot be embedded is remembered as none, and
            // the next font of the ranking is asked instead.
            const std::string key = candidate.Path + "#" + std::to_string(candidate.Index);
            auto& faces = Registry().Faces;
            auto found = faces.find(key);
            if (found == faces.end())
                found = faces.emplace(key, TPdfFontFace::Open(candidate.Path, candidate.Index)).first;
            candidate.Face = found->second.get();
            candidate.Broken = candidate.Face == nullptr;
            if (candidate.Broken)
                continue;
        }
        if (const std::uint16_t glyph = candidate.Face->GlyphOf(c); glyph != 0) {
            result = {candidate.Face, glyph, static_cast<std::uint16_t>(candidate.Face->Width(glyph))};
            break;
        }
    }
    FFound.emplace(c, result);
    return result;
}
