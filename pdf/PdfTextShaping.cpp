// Lines beyond left-to-right text drawn one glyph per character: the runs of a fallback face in
// a script that needs shaping (Arabic joining, marks on their letters, Indic clusters) are shaped
// with HarfBuzz, and a line holding right-to-left text is put in its visual order by the Unicode
// Bidirectional Algorithm (GNU FriBidi), its direction taken from its first strong character.
// Lines of left-to-right text that need no shaping never come here.
#include "PdfFallbackFonts.h"

#include "PdfTypes.h"
#include "PdfUtf8.h"

#include <fribidi.h>

#include <algorithm>
#include <limits>

namespace {

bool IsRightToLeft(char32_t c) noexcept
{
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFF) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == 0x200F || c == 0x202B ||
           c == 0x202E || c == 0x2067 || c == 0x061C;
}

// Scripts whose characters a font shows one glyph each, in the order typed: Latin, Greek,
// Cyrillic and Armenian without combining marks, Georgian, Ethiopic and the syllabaries, the
// punctuation and symbol blocks, Kana, CJK and Hangul syllables. Everything else is shaped.
bool IsSimple(char32_t c) noexcept
{
    if (c < 0x0300)
        return true;
    if (c < 0x0370)
        return false; // combining diacritical marks
    if (c < 0x0590)
        return c < 0x0483 || c > 0x0489;
    if (c < 0x10A0)
        return false; // Hebrew, Arabic, Syriac, Thaana, N'Ko and the Indic scripts, Thai, Lao, Tibetan, Myanmar
    if (c < 0x1100)
        return true;
    if (c < 0x1200)
        return false; // conjoining Hangul jamo
    if (c < 0x1700)
        return true;
    if (c < 0x1D00)
        return false; // Philippine scripts, Khmer, Mongolian, Balinese, Javanese...
    if (c < 0x1DC0)
        return true;
    if (c < 0x1E00)
        return false;
    if (c < 0x2000)
        return true;
    if (c < 0x20D0)
        return !(c >= 0x200C && c <= 0x200F) && !(c >= 0x202A && c <= 0x202E) && !(c >= 0x2066 && c <= 0x2069);
    if (c < 0x2100)
        return false; // combining marks for symbols
    if (c < 0x2CF0)
        return true;
    if (c >= 0x2E00 && c < 0xA66F)
        return !(c >= 0x302A && c <= 0x302F) && c != 0x3099 && c != 0x309A;
    if (c >= 0xAC00 && c < 0xD7A4)
        return true;
    if (c >= 0xF900 && c < 0xFB00)
        return true;
    if (c >= 0xFF00 && c < 0xFFF0)
        return true;
    return c >= 0x20000 && c < 0x40000;
}

struct TRun {
    std::size_t Begin = 0; // pieces of the line, logical order
    std::size_t End = 0;
    FriBidiLevel Level = 0;
    std::vector<TPdfTextPiece> Shown; // its glyphs in the order they are shown
};

// Bidirectional embedding levels of the characters, by the paragraph rules with the direction
// of the first strong character (left to right when there is none).
std::vector<FriBidiLevel> BidiLevels(const std::vector<TPdfTextPiece>& pieces)
{
    const auto n = static_cast<FriBidiStrIndex>(pieces.size());
    std::vector<FriBidiChar> chars(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i)
        chars[i] = pieces[i].Char;
    std::vector<FriBidiCharType> types(pieces.size());
    std::vector<FriBidiBracketType> brackets(pieces.size());
    std::vector<FriBidiLevel> levels(pieces.size(), 0);
    fribidi_get_bidi_types(chars.data(), n, types.data());
    fribidi_get_bracket_types(chars.data(), n, types.data(), brackets.data());
    FriBidiParType direction = FRIBIDI_PAR_ON;
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &direction, levels.data()) == 0)
        std::fill(levels.begin(), levels.end(), FriBidiLevel{0});
    return levels;
}

// A character of the standard font in a right-to-left run shows its mirror image: "(" is ")".
void Mirror(TPdfTextPiece& piece)
{
    FriBidiChar mirrored = 0;
    if (piece.Face || !fribidi_get_mirror_char(piece.Char, &mirrored) || mirrored >= 0x10000)
        return;
    const char byte = CP1252(static_cast<char16_t>(mirrored), '\0');
    if (byte != '\0') {
        piece.Code = static_cast<unsigned char>(byte);
        piece.Char = mirrored;
    }
}

} // namespace

bool _NeedsShaping(const std::vector<TPdfTextPiece>& pieces) noexcept
{
    return std::any_of(pieces.begin(), pieces.end(), [](const TPdfTextPiece& piece) {
        return IsRightToLeft(piece.Char) || (piece.Face && !IsSimple(piece.Char));
    });
}

void _ShapeText(std::string_view text, std::vector<TPdfTextPiece>& pieces, bool visual)
{
    if (!_NeedsShaping(pieces))
        return;
    const bool rightToLeft =
        std::any_of(pieces.begin(), pieces.end(), [](const TPdfTextPiece& piece) { return IsRightToLeft(piece.Char); });

    // Measuring needs only each run's direction; showing needs the levels of the whole line.
    std::vector<FriBidiLevel> levels;
    if (rightToLeft && visual) {
        levels = BidiLevels(pieces);
    } else {
        levels.resize(pieces.size());
        for (std::size_t i = 0; i < pieces.size(); ++i)
            levels[i] = IsRightToLeft(pieces[i].Char) ? 1 : 0;
    }

    std::vector<TRun> runs;
    for (std::size_t begin = 0; begin < pieces.size();) {
        std::size_t end = begin + 1;
        while (end < pieces.size() && pieces[end].Face == pieces[begin].Face && levels[end] == levels[begin])
            ++end;
        TRun run{begin, end, levels[begin], {}};
        const TPdfFontFace* face = pieces[begin].Face;
        const bool odd = (run.Level & 1) != 0;
        const bool shape = face && std::any_of(pieces.begin() + static_cast<std::ptrdiff_t>(begin),
                                               pieces.begin() + static_cast<std::ptrdiff_t>(end),
                                               [](const TPdfTextPiece& p) { return !IsSimple(p.Char); });
        if (shape || (face && odd)) {
            face->Shape(text, pieces[begin].Begin, pieces[end - 1].End, odd, run.Shown);
        } else {
            run.Shown.assign(pieces.begin() + static_cast<std::ptrdiff_t>(begin),
                             pieces.begin() + static_cast<std::ptrdiff_t>(end));
            if (odd) {
                std::reverse(run.Shown.begin(), run.Shown.end());
                for (TPdfTextPiece& piece : run.Shown)
                    Mirror(piece);
            }
        }
        runs.push_back(std::move(run));
        begin = end;
    }

    if (visual && rightToLeft) {
        // Each run already shows its own characters in their order; what remains of reordering
        // is the order of the runs: from the highest level down to the lowest odd one, every
        // stretch of runs at that level or above is reversed.
        // (Levels are counted as int: FriBidiLevel is a signed char.)
        int highest = 0;
        int lowestOdd = std::numeric_limits<int>::max();
        for (const TRun& run : runs) {
            highest = std::max(highest, int{run.Level});
            if (run.Level & 1)
                lowestOdd = std::min(lowestOdd, int{run.Level});
        }
        for (int level = highest; level >= lowestOdd; --level) {
            for (std::size_t i = 0; i < runs.size();) {
                if (runs[i].Level < level) {
                    ++i;
                    continue;
                }
                std::size_t j = i;
                while (j < runs.size() && runs[j].Level >= level)
                    ++j;
                std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i), runs.begin() + static_cast<std::ptrdiff_t>(j));
                i = j;
            }
        }
    }

    pieces.clear();
    for (TRun& run : runs)
        pieces.insert(pieces.end(), run.Shown.begin(), run.Shown.end());
}
