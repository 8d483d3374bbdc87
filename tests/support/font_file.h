// For the fallback font tests: an installed font file opened straight with FreeType, apart from
// the writer, so that widths and glyph ids the writer uses can be checked against the font itself.
#pragma once

#include "pdf_tools.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>
#include <string>

class FontFile {
public:
    // The file fontconfig names for the pattern (for example "Liberation Sans:bold"), or bytes of
    // a font program held in memory.
    explicit FontFile(const std::string& pattern)
    {
        FPath = RunTool("fc-match -f '%{file}' '" + pattern + "'").Output;
        Open(FT_New_Face(Library(), FPath.c_str(), 0, &FFace));
    }
    static FontFile FromMemory(const std::string& bytes) { return FontFile(bytes, 0); }
    FontFile(const FontFile&) = delete;
    FontFile(FontFile&& other) noexcept : FPath(std::move(other.FPath)), FBytes(std::move(other.FBytes)), FFace(other.FFace)
    {
        other.FFace = nullptr;
    }
    ~FontFile()
    {
        if (FFace)
            FT_Done_Face(FFace);
    }

    const std::string& Path() const { return FPath; }
    bool IsOpen() const { return FFace != nullptr; }
    unsigned Glyph(char32_t c) const { return FFace ? FT_Get_Char_Index(FFace, c) : 0; }
    // Advance width in thousandths of the em, rounded as a PDF width is written.
    int Width(char32_t c) const { return GlyphWidth(Glyph(c)); }
    int GlyphWidth(unsigned glyph) const
    {
        if (!FFace || FT_Load_Glyph(FFace, glyph, FT_LOAD_NO_SCALE) != 0)
            return -1;
        return static_cast<int>(std::lround(FFace->glyph->metrics.horiAdvance * 1000.0 / FFace->units_per_EM));
    }
    long GlyphCount() const { return FFace ? FFace->num_glyphs : 0; }
    // The glyph and, for a composite glyph, the glyphs it is built of, recursively.
    std::set<unsigned> WithParts(unsigned glyph) const
    {
        std::set<unsigned> glyphs{glyph};
        if (!FFace || FT_Load_Glyph(FFace, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_RECURSE) != 0 ||
            FFace->glyph->format != FT_GLYPH_FORMAT_COMPOSITE)
            return glyphs;
        const FT_UInt count = FFace->glyph->num_subglyphs;
        std::vector<unsigned> parts;
        for (FT_UInt i = 0; i < count; ++i) {
            FT_Int index = 0, arg1 = 0, arg2 = 0;
            FT_UInt flags = 0;
            FT_Matrix transform{};
            if (FT_Get_SubGlyph_Info(FFace->glyph, i, &index, &flags, &arg1, &arg2, &transform) == 0)
                parts.push_back(static_cast<unsigned>(index));
        }
        for (const unsigned part : parts)
            glyphs.merge(WithParts(part));
        return glyphs;
    }
    // Whether the glyph has an outline (a composite's parts count as outline too).
    bool HasOutline(unsigned glyph) const
    {
        return FFace && FT_Load_Glyph(FFace, glyph, FT_LOAD_NO_SCALE) == 0 && FFace->glyph->outline.n_points > 0;
    }

private:
    FontFile(const std::string& bytes, int) : FBytes(bytes)
    {
        Open(FT_New_Memory_Face(Library(), reinterpret_cast<const FT_Byte*>(FBytes.data()),
                                static_cast<FT_Long>(FBytes.size()), 0, &FFace));
    }
    void Open(FT_Error error)
    {
        if (error != 0) {
            FFace = nullptr;
            ADD_FAILURE() << "FreeType cannot open the font " << FPath;
        }
    }
    static FT_Library Library()
    {
        static FT_Library library = [] {
            FT_Library made = nullptr;
            FT_Init_FreeType(&made);
            return made;
        }();
        return library;
    }

    std::string FPath;
    std::string FBytes;
    FT_Face FFace = nullptr;
};
