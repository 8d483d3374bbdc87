// Inputs the fuzz targets found faults with, kept so that the faults stay fixed.
#include "PdfErrors.h"
#include "PictureLoader.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

// A bitmap file header and a 40-byte information header, with no palette and no pixels.
QByteArray BitmapHeader(std::int32_t width, std::int32_t height, std::uint16_t bitsPerPixel)
{
    QByteArray bytes(54, '\0');
    auto* data = reinterpret_cast<uchar*>(bytes.data());
    data[0] = 'B';
    data[1] = 'M';
    qToLittleEndian<quint32>(54, data + 2);  // file size
    qToLittleEndian<quint32>(54, data + 10); // pixel data offset
    qToLittleEndian<quint32>(40, data + 14); // information header size
    qToLittleEndian<qint32>(width, data + 18);
    qToLittleEndian<qint32>(height, data + 22);
    qToLittleEndian<quint16>(1, data + 26); // planes
    qToLittleEndian<quint16>(bitsPerPixel, data + 28);
    return bytes; // compression 0: uncompressed
}

// A header whose row size times height does not fit in 64 bits is refused as cut short, without
// the size check itself overflowing.
TEST(BitmapSizeCheck, HugeClaimedSizesAreRefusedAsCutShort)
{
    struct Row {
        std::int32_t Width;
        std::int32_t Height;
        std::uint16_t BitsPerPixel;
    };
    for (const Row row : {Row{0x7FFFFFFF, 0x7FFFFFFF, 0xFFFF}, Row{0x7FFFFFFF, INT32_MIN, 0xFFFF},
                          Row{INT32_MIN, 0x7FFFFFFF, 0xFFFF}}) {
        SCOPED_TRACE(testing::Message() << row.Width << " x " << row.Height << " x " << row.BitsPerPixel);
        try {
            LoadPicture(BitmapHeader(row.Width, row.Height, row.BitsPerPixel));
            ADD_FAILURE() << "the header was accepted";
        } catch (const EPdfInvalidImageFormat& error) {
            EXPECT_THAT(error.what(), testing::HasSubstr("cut short"));
        }
    }
}

// A small progressive JPEG whose frame header claims 65500 x 65500 pixels.
QByteArray ProgressiveJpegClaimingHugeSize()
{
    QImage picture(16, 16, QImage::Format_RGB888);
    picture.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpg");
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(picture)) << writer.errorString().toStdString();
    const qsizetype frame = bytes.indexOf("\xFF\xC2");
    EXPECT_GT(frame, 0) << "no progressive frame header";
    if (frame > 0) {
        auto* header = reinterpret_cast<uchar*>(bytes.data()) + frame;
        qToBigEndian<quint16>(65500, header + 5); // height
        qToBigEndian<quint16>(65500, header + 7); // width
    }
    return bytes;
}

// The size limit is applied from the frame header, before libjpeg allocates its buffers for
// the whole picture (gigabytes for this header, for a file of a few hundred bytes).
TEST(JpegSizeCheck, HugeProgressivePictureIsRefusedBeforeDecoding)
{
    try {
        LoadPicture(ProgressiveJpegClaimingHugeSize());
        ADD_FAILURE() << "the picture was accepted";
    } catch (const EPdfInvalidImageFormat& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr("too large"));
    }
}

} // namespace
