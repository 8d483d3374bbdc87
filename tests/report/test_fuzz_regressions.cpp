// Inputs the fuzz targets found faults with, kept so that the faults stay fixed.
#include "PdfErrors.h"
#include "PictureLoader.h"

#include <QByteArray>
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

} // namespace
