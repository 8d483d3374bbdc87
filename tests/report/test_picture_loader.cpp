// Decoding picture bytes: JPEG through libjpeg, PNG and BMP through Qt, and clean errors for
// anything damaged or unsupported.
#include "PictureLoader.h"
#include "PdfErrors.h"
#include "picture_bytes.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace {

const QString kLogo = QStringLiteral(ORVANTA_SOURCE_DIR "/patient_report/resources/logo.jpg");
const QString kBanner = QStringLiteral(ORVANTA_SOURCE_DIR "/app/resources/banner.png");

QByteArray ReadFile(const QString& name)
{
    QFile file(name);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
    return file.readAll();
}

QByteArray Encode(const QImage& image, const char* format, bool progressive = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(95);
    writer.setProgressiveScanWrite(progressive);
    EXPECT_TRUE(writer.write(image)) << writer.errorString().toStdString();
    return bytes;
}

// Four flat quadrants, so lossy coding keeps every pixel close to its quadrant's colour.
QImage Quadrants(QImage::Format format)
{
    QImage image(32, 32, QImage::Format_RGB32);
    const QRgb colours[4] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(240, 240, 240)};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.setPixel(x, y, colours[(y / 16) * 2 + x / 16]);
    return image.convertToFormat(format);
}

int MaxChannelDifference(const QImage& a, const QImage& b)
{
    const QImage left = a.convertToFormat(QImage::Format_RGB32);
    const QImage right = b.convertToFormat(QImage::Format_RGB32);
    int worst = 0;
    for (int y = 0; y < left.height(); ++y)
        for (int x = 0; x < left.width(); ++x) {
            const QRgb p = left.pixel(x, y), q = right.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// A four-component (CMYK) JPEG, which Qt's writer cannot make.
QByteArray CmykJpeg()
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&cinfo, &out, &outSize);
    cinfo.image_width = 8;
    cinfo.image_height = 8;
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    unsigned char row[8 * 4] = {};
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW rows[1] = {row};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(outSize));
    std::free(out);
    return bytes;
}

TEST(PictureLoader, DecodesTheLogoAsRgbJpegMatchingQtsOwnDecoder)
{
    const TLoadedPicture picture = LoadPictureFile(kLogo);
    EXPECT_EQ(picture.Kind, pkJpeg);
    EXPECT_EQ(picture.Image.size(), QSize(215, 279));
    EXPECT_EQ(picture.Image.format(), QImage::Format_RGB888);
    // Qt's reader is an independent decode of the same file; it may round differently, but a
    // swapped channel order or shifted rows would show as large differences.
    QImage reference;
    ASSERT_TRUE(reference.load(kLogo, "jpeg"));
    EXPECT_LE(MaxChannelDifference(picture.Image, reference), 8);
}

TEST(PictureLoader, DecodesBaselineProgressiveAndGreyJpeg)
{
    struct Case {
        const char* name;
        QImage::Format source;
        bool progressive;
        QImage::Format decoded;
    };
    for (const Case& c : {Case{"baseline rgb", QImage::Format_RGB32, false, QImage::Format_RGB888},
                          Case{"progressive rgb", QImage::Format_RGB32, true, QImage::Format_RGB888},
                          Case{"baseline grey", QImage::Format_Grayscale8, false, QImage::Format_Grayscale8},
                          Case{"progressive grey", QImage::Format_Grayscale8, true, QImage::Format_Grayscale8}}) {
        SCOPED_TRACE(c.name);
        const QImage source = Quadrants(c.source);
        const QByteArray bytes = Encode(source, "jpeg", c.progressive);
        const TLoadedPicture picture = LoadPicture(bytes);
        EXPECT_EQ(picture.Kind, pkJpeg);
        EXPECT_EQ(picture.Image.format(), c.decoded);
        EXPECT_EQ(picture.Image.size(), source.size());
        // Colours blur across the quadrant borders (chroma subsampling), so compare with Qt's
        // own decode of the same bytes, and the quadrant centres with the source.
        EXPECT_LE(MaxChannelDifference(picture.Image, QImage::fromData(bytes, "jpeg")), 8);
        for (const QPoint centre : {QPoint(8, 8), QPoint(24, 8), QPoint(8, 24), QPoint(24, 24)})
            EXPECT_LE(MaxChannelDifference(picture.Image.copy(QRect(centre, QSize(1, 1))),
                                           source.copy(QRect(centre, QSize(1, 1)))), 12);
    }
}

TEST(PictureLoader, DecodesPngWithAlphaAndBitmapsThroughQt)
{
    const TLoadedPicture banner = LoadPictureFile(kBanner);
    EXPECT_EQ(banner.Kind, pkPng);
    EXPECT_EQ(banner.Image.size(), QSize(538, 73));
    EXPECT_TRUE(banner.Image.hasAlphaChannel());

    const QImage source = Quadrants(QImage::Format_RGB32);
    const TLoadedPicture bitmap = LoadPicture(Encode(source, "bmp"));
    EXPECT_EQ(bitmap.Kind, pkBitmap);
    EXPECT_EQ(MaxChannelDifference(bitmap.Image, source), 0);
}

TEST(PictureLoader, RefusesUnsupportedAndDamagedData)
{
    const QByteArray logo = ReadFile(kLogo);
    const QByteArray banner = ReadFile(kBanner);
    const QByteArray bitmap = Encode(Quadrants(QImage::Format_RGB32), "bmp");
    const QByteArray progressive = Encode(Quadrants(QImage::Format_RGB32), "jpeg", true);

    struct Case {
        const char* name;
        QByteArray bytes;
        const char* messagePart;
    };
    const Case cases[] = {
        {"empty", QByteArray(), "unsupported picture format"},
        {"gif", QByteArray("GIF89a\x01\x00\x01\x00", 10), "unsupported picture format"},
        {"cmyk jpeg", CmykJpeg(), "CMYK"},
        {"jpeg signature only", logo.left(3), "JPEG"},
        {"jpeg cut in the header", logo.left(100), "JPEG"},
        {"jpeg cut in the scan", logo.left(logo.size() / 2), "JPEG"},
        {"progressive jpeg cut", progressive.left(progressive.size() / 2), "JPEG"},
        {"png signature only", banner.left(8), "PNG"},
        {"png cut in the data", banner.left(banner.size() / 2), "PNG"},
        {"bmp header only", bitmap.left(14), "BMP"},
        {"bmp cut in the pixels", bitmap.left(bitmap.size() / 2), "BMP"},
        // Refused from the header: a decoder would find no pixels and call these damaged.
        {"png of 10,000 x 10,000", PngHeaderOnly(10000, 10000), "too large: 10000 x 10000 pixels"},
        {"png of 30,000 x 30,000", PngHeaderOnly(30000, 30000), "too large: 30000 x 30000 pixels"},
        {"png of 1 x 100,000,000", PngHeaderOnly(1, 100000000), "too large: 1 x 100000000 pixels"},
        {"png just under the limit, no pixels", PngHeaderOnly(9999, 10000), "damaged or incomplete PNG"},
        {"png with no IHDR first", PngHeaderOnly(10, 10).replace("IHDR", "IDAT"), "PNG data: no picture size"},
        {"png of width 0", PngHeaderOnly(0, 10), "PNG data: no picture size"},
        {"jpeg of 12,000 x 9,000", JpegAnnouncing(12000, 9000), "too large: 12000 x 9000 pixels"},
        {"run-length bmp of 20,000 x -20,000", RleBitmapAnnouncing(20000, -20000), "too large: 20000 x 20000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            LoadPicture(c.bytes);
            ADD_FAILURE() << "no error";
        } catch (const EPdfInvalidImageFormat& error) {
            EXPECT_NE(std::string(error.what()).find(c.messagePart), std::string::npos) << error.what();
            EXPECT_NE(dynamic_cast<const EPictureError*>(&error), nullptr) << "no fault given";
            EXPECT_EQ(std::string(error.what()).rfind("LoadPicture --", 0), 0u) << error.what();
        }
    }
}

// JPEG has no checksum, so overwritten bytes may still decode; the contract is an error or a
// picture of the announced size, never a crash (the sanitizer build runs this too).
TEST(PictureLoader, SurvivesOverwrittenBytes)
{
    const QByteArray originals[] = {ReadFile(kLogo), ReadFile(kBanner),
                                    Encode(Quadrants(QImage::Format_RGB32), "bmp"),
                                    Encode(Quadrants(QImage::Format_RGB32), "jpeg", true)};
    std::srand(7);
    for (const QByteArray& original : originals) {
        for (int round = 0; round < 40; ++round) {
            QByteArray bytes = original;
            const int damaged = 1 + std::rand() % 8;
            for (int i = 0; i < damaged; ++i)
                bytes[3 + std::rand() % (bytes.size() - 3)] = char(std::rand() & 0xFF);
            try {
                const TLoadedPicture picture = LoadPicture(bytes);
                EXPECT_FALSE(picture.Image.isNull());
            } catch (const EPdfInvalidImageFormat&) {
            }
        }
    }
}

// The size a header announces, read without decoding: what the picture decodes to, where it has
// pixels.
TEST(PictureLoader, HeaderSizeIsTheDecodedSize)
{
    const QImage source = Quadrants(QImage::Format_RGB32).scaled(48, 20);
    for (const char* format : {"jpeg", "png", "bmp"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(PictureHeaderSize(Encode(source, format)), QSize(48, 20));
    }
    EXPECT_EQ(PictureHeaderSize(PngHeaderOnly(30000, 30000)), QSize(30000, 30000));
    EXPECT_EQ(PictureHeaderSize(JpegAnnouncing(65500, 3)), QSize(65500, 3));
}

// A photograph asked for at a logo's size is decoded already reduced, as far as its longest
// side stays at least that size.
TEST(PictureLoader, JpegIsDecodedReducedWhenAsked)
{
    const QByteArray photo = Encode(Quadrants(QImage::Format_RGB32).scaled(3000, 1000), "jpeg");
    const struct {
        int ReduceTo;
        QSize Decoded;
    } cases[] = {
        {0, {3000, 1000}},    // as it is
        {1024, {1500, 500}},  // 1/2: 1/4 would leave 750
        {300, {375, 125}},    // 1/8
        {5000, {3000, 1000}}, // smaller than asked: as it is
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ReduceTo);
        EXPECT_EQ(LoadPicture(photo, c.ReduceTo).Image.size(), c.Decoded);
    }
}

TEST(PictureLoader, MissingFileIsAnError)
{
    EXPECT_THROW(LoadPictureFile(QStringLiteral(ORVANTA_TEST_TMP "/no-such-picture.png")), EError);
}

} // namespace
