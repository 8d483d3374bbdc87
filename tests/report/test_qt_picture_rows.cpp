// A picture held as 8-bit RGB hands its rows to the image creator whole: the samples must be
// exactly those that reading it pixel by pixel gives.
#include "QtPicture.h"

#include "PdfXref.h"

#include <QImage>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Width 5: 15 bytes of pixels in a 16-byte scan line, so a copy that took the padding would show.
QImage Pattern(QImage::Format format)
{
    QImage image(5, 3, format);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(40 * x + y, 255 - 50 * x, 17 * y + x));
    return image;
}

// The samples by way of ReadPixelRow: the high byte of every channel.
std::string SamplesByPixel(const TPdfPicture& picture)
{
    std::string samples;
    std::vector<TPdfPixel> row(std::size_t(picture.GetWidth()));
    for (int y = 0; y < picture.GetHeight(); ++y) {
        picture.ReadPixelRow(y, row.data());
        for (const TPdfPixel& pixel : row)
            samples += {char(pixel.Red >> 8), char(pixel.Green >> 8), char(pixel.Blue >> 8)};
    }
    return samples;
}

} // namespace

TEST(QtPictureRows, RgbRowsGiveTheSamplesOfPixelReading)
{
    for (const QImage::Format format : {QImage::Format_RGB888, QImage::Format_RGB32}) {
        SCOPED_TRACE(format);
        const TQtPicture picture(Pattern(format));
        std::vector<std::uint8_t> row(15, 0xAA);
        ASSERT_TRUE(picture.ReadOpaqueRGBRow(1, row.data()));
        EXPECT_EQ(std::string(row.begin(), row.end()), SamplesByPixel(picture).substr(15, 15));

        TPdfXref xref;
        const auto image = TPdfBitmapImage().CreateImage(picture, &xref);
        EXPECT_EQ(image->Stream().Bytes(), SamplesByPixel(picture));
        EXPECT_EQ(image->Attributes()->ValueByName("SMask"), nullptr);
    }
}

TEST(QtPictureRows, PicturesWithTransparencyOrAPaletteAreReadPixelByPixel)
{
    QImage transparent = Pattern(QImage::Format_ARGB32);
    transparent.setPixel(0, 0, qRgba(1, 2, 3, 4));
    QImage palette = Pattern(QImage::Format_RGB32).convertToFormat(QImage::Format_Indexed8);
    for (const QImage& image : {transparent, palette}) {
        const TQtPicture picture(image);
        std::vector<std::uint8_t> row(15, 0xAA);
        EXPECT_FALSE(picture.ReadOpaqueRGBRow(0, row.data()));
        EXPECT_EQ(row, std::vector<std::uint8_t>(15, 0xAA));
    }
}
