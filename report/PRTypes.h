// Small shared vocabulary of the report widgets: enumerations stored in window descriptions,
// the integer rectangle of the report layout and the colour conversion for the screen preview.
#pragma once

#include <QColor>
#include <QObject>

#include <cstdint>

namespace PRTypes {
Q_NAMESPACE

// The enumerations have a fixed underlying type: a window description may hold any number, and
// the setters must be able to look at it before refusing it.

// Where a control sits inside its parent (the toolkit's alignment of a control).
enum TAlign : int { alNone, alTop, alBottom, alLeft, alRight, alClient };
Q_ENUM_NS(TAlign)

// Order in which the cells of a grid panel print.
enum TPrintDirection : int { pdHorz, pdVert };
Q_ENUM_NS(TPrintDirection)

// Font family of a text item.
enum TPRFontName : int { fnFixedWidth, fnArial, fnTimesRoman };
Q_ENUM_NS(TPRFontName)

// Horizontal alignment of a label; the ordinals match the PDF canvas's alignment.
enum TAlignment : int { taLeftJustify, taRightJustify, taCenter };
Q_ENUM_NS(TAlignment)

} // namespace PRTypes

using PRTypes::TAlign;
using PRTypes::TAlignment;
using PRTypes::TPrintDirection;
using PRTypes::TPRFontName;
using enum PRTypes::TAlign;
using enum PRTypes::TAlignment;
using enum PRTypes::TPrintDirection;
using enum PRTypes::TPRFontName;

// A rectangle of the report layout: Right = Left + width, Bottom = Top + height. Unlike QRect,
// Right and Bottom lie just outside the area, which keeps the page arithmetic free of -1s.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr TRect Offset(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

// The bounds of a widget relative to its parent.
TRect BoundsRect(const class QWidget* widget);

// A colour of the form 0x00BBGGRR (low byte red) as a screen colour.
inline QColor PRColor(std::uint32_t bgr)
{
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// Round half to even, as the layout rules use it.
int PRRound(double value);
