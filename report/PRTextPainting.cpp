// How the labels and text blocks draw their lines on the screen: each glyph where the page puts
// it, measured with the PDF's metrics, so that the preview breaks and aligns exactly like the
// printed page.
#include "PRItems.h"

#include "PdfCanvas.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>

#include <map>
#include <numeric>

std::vector<double> TPRCustomLabel::GlyphPositions(TPdfCanvas* APdfCanvas, const QString& S, int X, double AMaxX)
{
    // Each character moves on as far as a reader moves after it: its width with the spacing,
    // a tab up to its stop.
    const std::vector<float> advances = APdfCanvas->CharAdvances(S.toStdString());
    std::vector<double> positions;
    double pos = X;
    for (const float advance : advances) {
        if (pos > AMaxX)
            break;
        positions.push_back(pos);
        pos += advance;
    }
    positions.push_back(pos);
    return positions;
}

namespace {

// The fonts of the page's fallback glyphs, opened once per file for the screen.
QRawFont ScreenFont(const std::string& file, double pixelSize)
{
    static std::map<std::string, QRawFont> opened;
    auto found = opened.find(file);
    if (found == opened.end())
        found = opened.emplace(file, QRawFont(QString::fromStdString(file), 12)).first;
    QRawFont font = found->second;
    if (font.isValid())
        font.setPixelSize(pixelSize);
    return font;
}

// Draws a line's glyphs where the page shows them (a right-to-left line in its visual order, an
// Arabic word joined, an Indic cluster formed): the page's own glyphs of the same font files, and
// the characters of the standard font in the screen font. A glyph of a collection's further face,
// which the screen cannot open by itself, is drawn as its character.
void DrawShownGlyphs(QPainter& Canvas, const std::vector<TPdfShownGlyph>& glyphs, double X, double baseline,
                      double maxX, double pixelSize)
{
    for (std::size_t i = 0; i < glyphs.size();) {
        const TPdfShownGlyph& first = glyphs[i];
        std::size_t end = i + 1;
        while (end < glyphs.size() && glyphs[end].FontFile == first.FontFile && glyphs[end].FaceIndex == first.FaceIndex)
            ++end;
        QRawFont font;
        if (!first.FontFile.empty() && first.FaceIndex == 0)
            font = ScreenFont(first.FontFile, pixelSize);
        if (font.isValid()) {
            QList<quint32> indexes;
            QList<QPointF> positions;
            for (std::size_t k = i; k < end; ++k) {
                if (X + glyphs[k].X > maxX)
                    break;
                indexes.append(glyphs[k].Glyph);
                positions.append(QPointF(X + glyphs[k].X, baseline - glyphs[k].Rise));
            }
            QGlyphRun run;
            run.setRawFont(font);
            run.setGlyphIndexes(indexes);
            run.setPositions(positions);
            Canvas.drawGlyphRun(QPointF(0, 0), run);
        } else {
            for (std::size_t k = i; k < end; ++k)
                if (X + glyphs[k].X <= maxX && glyphs[k].Char != U'\t')
                    Canvas.drawText(QPointF(X + glyphs[k].X, baseline - glyphs[k].Rise),
                                    QString::fromUcs4(&glyphs[k].Char, 1));
        }
        i = end;
    }
}

} // namespace

float TPRCustomLabel::InternalTextOut(QPainter& Canvas, TPdfCanvas* APdfCanvas, const QString& S, int X, int Y,
                                      double AMaxX) const
{
    const int baseline = Y + Canvas.fontMetrics().ascent();
    const std::string utf8 = S.toStdString();
    const std::vector<TPdfShownGlyph> glyphs = APdfCanvas->ShownGlyphs(utf8);
    if (!glyphs.empty()) {
        DrawShownGlyphs(Canvas, glyphs, X, baseline, AMaxX, FontSize());
        const std::vector<float> advances = APdfCanvas->CharAdvances(utf8);
        return static_cast<float>(X + std::accumulate(advances.begin(), advances.end(), 0.0));
    }
    // The screen font only draws the glyphs; where each one goes is decided by the PDF metrics,
    // so the preview breaks and aligns exactly like the printed page. A character that no font
    // of the PDF has is shown as the "?" the page gets.
    const QString shown = QString::fromStdString(APdfCanvas->ShownText(S.toStdString()));
    const std::vector<double> positions = GlyphPositions(APdfCanvas, shown, X, AMaxX);
    const std::size_t count = positions.size() - 1;
    std::size_t index = 0;
    for (const char32_t c : shown.toUcs4()) {
        if (index == count)
            break;
        // Unrounded: on a printer a point is many dots, and the glyphs keep the PDF's spacing.
        const double x = positions[index++];
        if (c != U'\t')
            Canvas.drawText(QPointF(x, baseline), QString::fromUcs4(&c, 1));
    }
    return static_cast<float>(positions.back());
}

QFont TPRCustomLabel::PaintFont(const QPainter& Canvas) const
{
    // The glyphs are FontSize units of the painter high, as the PDF's are FontSize points: at 96
    // dots per inch that is FontSize x 0.75 points (not rounded, unlike the control's own font,
    // so that the printed preview has the PDF's proportions), and on a device of another
    // resolution the size that keeps the same proportion.
    QFont paintFont = font();
    const QPaintDevice* device = Canvas.device();
    const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    paintFont.setPointSizeF(static_cast<double>(FontSize()) * 0.75 * 96.0 / dpi);
    return paintFont;
}
