// Picture files built byte by byte for the loader's tests: headers that announce a size with no
// pixels behind them, and pictures Qt writes with a chosen palette.
#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <cstdint>

// PNG's chunk checksum (ISO 3309 CRC-32), so a decoder would take the header as sound.
inline quint32 PngCrc(const QByteArray& bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc ^ 0xFFFFFFFFu;
}

// The signature and a sound IHDR chunk (8-bit grey) announcing width × height, and nothing else:
// a decoder that went on would find no pixel data and call the file damaged.
inline QByteArray PngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray chunk("IHDR");
    uchar fields[13] = {};
    qToBigEndian<quint32>(width, fields);
    qToBigEndian<quint32>(height, fields + 4);
    fields[8] = 8; // bit depth; colour type 0 (grey), deflate, no filter variants, no interlace
    chunk.append(reinterpret_cast<const char*>(fields), 13);
    uchar number[4];
    QByteArray bytes("\x89PNG\r\n\x1A\n", 8);
    qToBigEndian<quint32>(13, number);
    bytes.append(reinterpret_cast<const char*>(number), 4);
    bytes.append(chunk);
    qToBigEndian<quint32>(PngCrc(chunk), number);
    bytes.append(reinterpret_cast<const char*>(number), 4);
    return bytes;
}

inline QByteArray EncodePicture(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.write(image);
    return bytes;
}

// A baseline JPEG whose frame header is rewritten to announce width × height (its scan still
// holds the small picture's data).
inline QByteArray JpegAnnouncing(quint16 width, quint16 height)
{
    QImage picture(16, 16, QImage::Format_RGB888);
    picture.fill(Qt::darkCyan);
    QByteArray bytes = EncodePicture(picture, "jpeg");
    const qsizetype frame = bytes.indexOf("\xFF\xC0");
    if (frame > 0) {
        auto* header = reinterpret_cast<uchar*>(bytes.data()) + frame;
        qToBigEndian<quint16>(height, header + 5);
        qToBigEndian<quint16>(width, header + 7);
    }
    return bytes;
}

// A run-length coded 8-bit bitmap header announcing width × height: its size cannot be checked
// against the file's length, only against the pixel limit.
inline QByteArray RleBitmapAnnouncing(std::int32_t width, std::int32_t height)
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
    qToLittleEndian<quint16>(1, data + 26);  // planes
    qToLittleEndian<quint16>(8, data + 28);  // bits per pixel
    qToLittleEndian<quint32>(1, data + 30);  // BI_RLE8
    return bytes;
}
