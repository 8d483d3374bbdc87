// The text state of the page canvas and the measuring of text with it: widths, fitting and the
// glyphs a line shows, the same figures for the page and for the screen preview.
#pragma once

#include "PdfTypes.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TPdfFont;
class TPdfType1Font;
struct TPdfTextPiece;

// One glyph of a line as the page shows it: a character of the standard font (FontFile empty; a
// character that no font has is the "?" written for it), or glyph Glyph of a TrueType font file
// (face FaceIndex of a collection). X is where the glyph is drawn, from the start of the line,
// and Rise how far it is raised off the baseline (a mark on its letter), both in points.
struct TPdfShownGlyph {
    std::string FontFile;
    int FaceIndex = 0;
    std::uint16_t Glyph = 0;
    char32_t Char = 0;
    float X = 0;
    float Rise = 0;
};

// The text state of the canvas. Every setter checks its range and keeps the old value when it
// refuses one.
class TPdfCanvasAttribute {
public:
    void SetWordSpace(float Value);
    void SetCharSpace(float Value);
    void SetFontSize(float Value);
    void SetHorizontalScaling(std::uint16_t Value);
    void SetLeading(float Value);

    float WordSpace() const noexcept { return FWordSpace; }
    float CharSpace() const noexcept { return FCharSpace; }
    float FontSize() const noexcept { return FFontSize; }
    float Leading() const noexcept { return FLeading; }
    std::uint16_t HorizontalScaling() const noexcept { return FHorizontalScaling; }
    TPdfFont* Font() const noexcept { return FFont; }
    bool FontUnderline() const noexcept { return FFontUnderline; }

    // Width in points of the UTF-8 text with the current font, size, spacing and scaling. The
    // spacing after the last character does not count, so the empty text measures -CharSpace.
    // A character beyond Windows-1252 is measured with the fallback font that shows it, or as
    // the "?" written for it when no font has it. Throws EPdfInvalidOperation while no font is
    // selected.
    // A tab reaches the next tab stop, one every four widths of the font's space from the start
    // of the line.
    float TextWidth(std::string_view Text) const;
    // The same width for text that starts Start points after the start of its line, which is
    // where its tabs count their stops from.
    float TextWidthAt(std::string_view Text, float Start) const;
    // Number of leading characters of the UTF-8 text whose widths add up to at most Width. A
    // character above U+FFFF counts as one, as does a damaged UTF-8 sequence.
    int MeasureText(std::string_view Text, float Width) const;
    // How far a reader moves after each character of the UTF-8 line (word spacing after every
    // blank, tabs to their stops): where the screen preview puts each glyph.
    std::vector<float> CharAdvances(std::string_view Text) const;
    // The UTF-8 text as it is shown: each character that no font has becomes the "?" written for
    // it. The screen preview draws this.
    std::string ShownText(std::string_view Text) const;
    // The glyphs of a UTF-8 line that holds right-to-left text or text that needs shaping, in the
    // order they are shown from the left, placed as the page places them: what the screen preview
    // draws for such a line. Empty for any other line, whose characters go one after another in
    // the order typed (ShownText and CharAdvances).
    std::vector<TPdfShownGlyph> ShownGlyphs(std::string_view Text) const;

    // Underline the text of the rectangle operations; report items set it directly before
    // drawing.
    bool FFontUnderline = false;

private:
    friend class TPdfCanvas;

    // Makes AFont the current font; a standard font's width table is then read directly.
    void SelectFont(TPdfFont* AFont);
    // Width and fit add up the same advance of each character: its width at the font size and
    // scaling, the character spacing and, for a blank that is not last, the word spacing.
    float Advance(int CharWidth, bool Blank, bool Last) const;
    float CharAdvance(std::string_view WinAnsi, std::size_t Index) const;
    // LastBlankSpaced: a blank at the end gets its word spacing too, as a reader gives it.
    float PieceAdvance(const std::vector<TPdfTextPiece>& Pieces, std::size_t Index, bool LastBlankSpaced) const;
    float TabAdvance(float X) const;
    // The advance of every piece of a line, tabs to their stops from Start.
    void PieceAdvances(const std::vector<TPdfTextPiece>& Pieces, float Start, bool LastBlankSpaced,
                       std::vector<float>& Advances) const;
    // Calls OnBytes with the WinAnsi bytes of the text, or OnPieces with its pieces when a
    // character has no WinAnsi byte.
    template <class OnBytes, class OnPieces>
    auto Measured(std::string_view Text, OnBytes&& onBytes, OnPieces&& onPieces) const;
    // The pieces of the text in the current font and its fallback fonts: as typed, shaped in
    // the order typed (for measuring), or shaped in the order shown (for writing and drawing).
    enum class TShaping { None, Measured, Shown };
    void SplitText(std::string_view Text, std::vector<TPdfTextPiece>& Pieces, TShaping Shaping) const;
    void RequireFont(const char* Operation) const;

    float FWordSpace = 0;
    float FCharSpace = 0;
    float FFontSize = 0;
    TPdfFont* FFont = nullptr; // owned by the document
    // FFont when it is a standard font, found once when the font is selected rather than once
    // per measured word.
    const TPdfType1Font* FType1Font = nullptr;
    float FLeading = 0;
    std::uint16_t FHorizontalScaling = 0;
};
