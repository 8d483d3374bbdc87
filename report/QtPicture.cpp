/*
 * Sorts a QImage into palette or direct colour once, at construction, then serves rows from the
 * stored image. The constructor sets FFormat, FPalette and the layout of FImage together, and the
 * row readers depend on that agreement. Palette pictures go through ReadIndexRow, which
 * ReadPixelRow also uses before looking up colours; direct pictures are unpacked according to the
 * format chosen at construction.
 */
#include "QtPicture.h"

#include "PdfErrors.h"

#include <algorithm>

namespace {

// False for an empty table too, so an indexed image without colours is converted to direct colour.
bool HasOpaquePalette(const QImage& image)
{
    const QList<QRgb> table = image.colorTable();
    return !table.isEmpty() && std::all_of(table.begin(), table.end(), [](QRgb c) { return qAlpha(c) == 255; });
}

// Grayscale16 is named separately because its 16 bits per pixel would pass as narrow and lose the
// low byte.
bool HasWideChannels(const QImage& image)
{
    return image.pixelFormat().bitsPerPixel() > 32 || image.format() == QImage::Format_Grayscale16;
}

std::uint16_t Widen(uchar value)
{
    return std::uint16_t(value * 257); // 0xAB becomes 0xABAB, so 255 is exactly opaque
}

} // namespace

TQtPicture::TQtPicture(const QImage& image)
{
    const QImage::Format format = image.format();
    const bool mono = format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
    if ((mono || format == QImage::Format_Indexed8) && HasOpaquePalette(image)) {
        FImage = image;
        FFormat = mono ? pf1bit : pf8bit;
        const QList<QRgb> table = image.colorTable();
        // Indexes are read as bytes, so entries past 256 could not be reached.
        const qsizetype count = std::min<qsizetype>(table.size(), 256);
        FPalette.reserve(std::size_t(count));
        for (qsizetype i = 0; i < count; ++i)
            FPalette.push_back(TPdfRGB{uchar(qRed(table[i])), uchar(qGreen(table[i])), uchar(qBlue(table[i]))});
        return;
    }
    FFormat = pfDirect;
    if (image.isNull())
        FImage = image;
    else if (HasWideChannels(image))
        FImage = image.convertToFormat(QImage::Format_RGBA64);
    else if (image.hasAlphaChannel())
        FImage = image.convertToFormat(QImage::Format_RGBA8888);
    else
        FImage = image.convertToFormat(QImage::Format_RGB888);
}

void TQtPicture::ReadIndexRow(int y, std::uint8_t* indexes) const
{
    const uchar* line = FImage.constScanLine(y);
    const int width = FImage.width();
    switch (FImage.format()) {
    case QImage::Format_Indexed8:
        std::copy(line, line + width, indexes);
        return;
    case QImage::Format_Mono:
        // The leftmost pixel is the highest bit: x = 10 reads byte 1, bit 5. In Format_MonoLSB it
        // would be bit 2.
        for (int x = 0; x < width; ++x)
            indexes[x] = (line[x >> 3] >> (7 - (x & 7))) & 1;
        return;
    case QImage::Format_MonoLSB:
        for (int x = 0; x < width; ++x)
            indexes[x] = (line[x >> 3] >> (x & 7)) & 1;
        return;
    default:
        throw EPdfInvalidOperation("ReadIndexRow --the picture has no palette.");
    }
}

bool TQtPicture::ReadOpaqueRGBRow(int y, std::uint8_t* samples) const
{
    if (FFormat != pfDirect || FImage.format() != QImage::Format_RGB888)
        return false;
    // Copies width * 3 bytes and not the whole scan line, which QImage pads to a multiple of four:
    // 5 pixels give 15 bytes of 16.
    const uchar* line = FImage.constScanLine(y);
    std::copy(line, line + std::size_t(FImage.width()) * 3, samples);
    return true;
}

void TQtPicture::ReadPixelRow(int y, TPdfPixel* pixels) const
{
    const int width = FImage.width();
    if (FFormat != pfDirect) {
        std::vector<std::uint8_t> indexes(static_cast<std::size_t>(width));
        ReadIndexRow(y, indexes.data());
        for (int x = 0; x < width; ++x) {
            // An index beyond the palette yields a default TPdfRGB instead of reading past the
            // vector. Full alpha is right below because the constructor keeps a palette only if
            // its entries are opaque.
            const TPdfRGB colour = indexes[std::size_t(x)] < FPalette.size() ? FPalette[indexes[std::size_t(x)]] : TPdfRGB{};
            pixels[x] = TPdfPixel{Widen(colour.Red), Widen(colour.Green), Widen(colour.Blue), 0xFFFF};
        }
        return;
    }
    const uchar* line = FImage.constScanLine(y);
    switch (FImage.format()) {
    case QImage::Format_RGB888:
        for (int x = 0; x < width; ++x, line += 3)
            pixels[x] = TPdfPixel{Widen(line[0]), Widen(line[1]), Widen(line[2]), 0xFFFF};
        return;
    case QImage::Format_RGBA8888:
        for (int x = 0; x < width; ++x, line += 4)
            pixels[x] = TPdfPixel{Widen(line[0]), Widen(line[1]), Widen(line[2]), Widen(line[3])};
        return;
    default: { // Format_RGBA64: four native 16-bit channels
        const auto* wide = reinterpret_cast<const quint16*>(line);
        for (int x = 0; x < width; ++x, wide += 4)
            pixels[x] = TPdfPixel{wide[0], wide[1], wide[2], wide[3]};
        return;
    }
    }
}
