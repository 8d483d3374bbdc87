// A QImage as the PDF writer's picture: the bridge between the toolkit and the image creators.
#pragma once

#include "PdfImages.h"

#include <QImage>

// Format_Mono and Format_MonoLSB pictures are palette-based with 1 bit per pixel, Format_Indexed8
// with 8 bits; every other format is direct colour. A palette with transparent entries is read
// as direct colour, so its transparency survives as a soft mask (an Indexed PDF image has none).
// The picture is copied (implicitly shared) and converted once for reading; rows are then read
// straight from its scan lines.
class TQtPicture : public TPdfPicture {
public:
    explicit TQtPicture(const QImage& image);

    int GetWidth() const override { return FImage.width(); }
    int GetHeight() const override { return FImage.height(); }
    TPdfPixelFormat GetPixelFormat() const override { return FFormat; }
    std::vector<TPdfRGB> GetPalette() const override { return FPalette; }
    // Raises EPdfInvalidOperation for a direct-colour picture.
    void ReadIndexRow(int y, std::uint8_t* indexes) const override;
    void ReadPixelRow(int y, TPdfPixel* pixels) const override;
    // Format_RGB888 rows are copied as they are.
    bool ReadOpaqueRGBRow(int y, std::uint8_t* samples) const override;

    // The picture as it is read: the original for palette pictures, otherwise converted to
    // Format_RGB888, Format_RGBA8888 or (for more than 8 bits per channel) Format_RGBA64.
    const QImage& Image() const noexcept { return FImage; }

private:
    QImage FImage;
    TPdfPixelFormat FFormat = pfDirect;
    std::vector<TPdfRGB> FPalette;
};
