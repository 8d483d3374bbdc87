// Metrics of the twelve standard Type 1 fonts. The tables live in PdfFontMetrics.cpp, generated
// from Adobe's AFM files by tools/gen_font_widths.py.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

struct TPdfFontMetrics {
    std::string_view BaseFont;           // PDF standard font name, written as BaseFont
    std::int32_t UnderlinePosition;      // thousandths of the font size, negative below the baseline
    std::int32_t UnderlineThickness;     // thousandths of the font size
    std::uint8_t FirstChar;
    std::uint8_t LastChar;
    std::array<std::uint16_t, 224> Widths;  // codes FirstChar..LastChar, thousandths of an em
};

extern const TPdfFontMetrics PdfCourierMetrics;
extern const TPdfFontMetrics PdfCourierBoldMetrics;
extern const TPdfFontMetrics PdfCourierObliqueMetrics;
extern const TPdfFontMetrics PdfCourierBoldObliqueMetrics;
extern const TPdfFontMetrics PdfHelveticaMetrics;
extern const TPdfFontMetrics PdfHelveticaBoldMetrics;
extern const TPdfFontMetrics PdfHelveticaObliqueMetrics;
extern const TPdfFontMetrics PdfHelveticaBoldObliqueMetrics;
extern const TPdfFontMetrics PdfTimesRomanMetrics;
extern const TPdfFontMetrics PdfTimesBoldMetrics;
extern const TPdfFontMetrics PdfTimesItalicMetrics;
extern const TPdfFontMetrics PdfTimesBoldItalicMetrics;
