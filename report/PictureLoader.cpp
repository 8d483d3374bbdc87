#include "PictureLoader.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <cstdio>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// Pictures above this many bytes of decoded pixels are refused, so a damaged header cannot ask
// for gigabytes: a picture just under the pixel limit, four bytes a pixel.
constexpr qint64 kMaxDecodedBytes = kMaxPicturePixels * 4;

// libjpeg reports fatal errors through error_exit, which must not return; we jump back to the
// decoding function instead of letting the library call exit().
struct JpegErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Escape;
    char Message[JMSG_LENGTH_MAX];
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo)
{
    auto* errors = reinterpret_cast<JpegErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, errors->Message);
    std::longjmp(errors->Escape, 1);
}

// libjpeg only warns about damaged or truncated scan data and fills the missing part with grey.
// A report must not show a half-grey logo as if nothing had happened, so such warnings fail the
// decoding; purely informational ones (level >= 0) and harmless header oddities are ignored.
void OnJpegMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;
    switch (cinfo->err->msg_code) {
    case JWRN_JFIF_MAJOR:
    case JWRN_ADOBE_XFORM:
    case JWRN_BOGUS_ICC:
        return;
    default:
        OnJpegError(cinfo);
    }
}

enum class JpegOutcome { Decoded, Damaged, UnsupportedColour, TooLarge };

void StartJpeg(jpeg_decompress_struct& cinfo, JpegErrorManager& errors)
{
    cinfo.err = jpeg_std_error(&errors.Base);
    errors.Base.error_exit = OnJpegError;
    errors.Base.emit_message = OnJpegMessage;
    errors.Message[0] = '\0';
}

// The frame header's size, nothing decoded. Same rule as below for the longjmp.
bool ReadJpegSize(const unsigned char* data, unsigned long size, JDIMENSION& width, JDIMENSION& height,
                  JpegErrorManager& errors)
{
    jpeg_decompress_struct cinfo;
    StartJpeg(cinfo, errors);
    if (setjmp(errors.Escape)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);
    width = cinfo.image_width;
    height = cinfo.image_height;
    jpeg_destroy_decompress(&cinfo);
    return true;
}

// Keep only trivially destructible locals in this frame: a longjmp out of libjpeg must not skip
// a destructor. The picture goes into the caller's QImage.
JpegOutcome DecodeJpegInto(const unsigned char* data, unsigned long size, int reduceTo, QImage& image,
                           JpegErrorManager& errors)
{
    jpeg_decompress_struct cinfo;
    StartJpeg(cinfo, errors);

    if (setjmp(errors.Escape)) {
        jpeg_destroy_decompress(&cinfo);
        return JpegOutcome::Damaged;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, size);
    jpeg_read_header(&cinfo, TRUE);

    QImage::Format format;
    if (cinfo.num_components == 1) {
        cinfo.out_color_space = JCS_GRAYSCALE;
        format = QImage::Format_Grayscale8;
    } else if (cinfo.num_components == 3 && cinfo.jpeg_color_space != JCS_CMYK
               && cinfo.jpeg_color_space != JCS_YCCK) {
        cinfo.out_color_space = JCS_RGB;
        format = QImage::Format_RGB888;
    } else {
        jpeg_destroy_decompress(&cinfo);
        return JpegOutcome::UnsupportedColour;
    }

    // libjpeg reduces while it decodes: the largest of 1/2, 1/4, 1/8 that keeps the longest side
    // at least reduceTo.
    const JDIMENSION longest = std::max(cinfo.image_width, cinfo.image_height);
    if (reduceTo > 0)
        for (unsigned int denominator = 8; denominator > 1; denominator /= 2)
            if (longest / denominator >= JDIMENSION(reduceTo)) {
                cinfo.scale_num = 1;
                cinfo.scale_denom = denominator;
                break;
            }
    // Checked before jpeg_start_decompress: for a progressive picture that call allocates buffers
    // for the whole picture and reads every scan into them, whatever the file really holds.
    jpeg_calc_output_dimensions(&cinfo);
    const qint64 decodedBytes = qint64(cinfo.output_width) * cinfo.output_height * cinfo.output_components;
    if (decodedBytes > kMaxDecodedBytes) {
        jpeg_destroy_decompress(&cinfo);
        return JpegOutcome::TooLarge;
    }
    jpeg_start_decompress(&cinfo);
    image = QImage(int(cinfo.output_width), int(cinfo.output_height), format);
    if (image.isNull()) {
        jpeg_destroy_decompress(&cinfo);
        return JpegOutcome::TooLarge;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.scanLine(int(cinfo.output_scanline));
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return JpegOutcome::Decoded;
}

bool StartsWith(const QByteArray& bytes, const char* signature, qsizetype length)
{
    return bytes.size() >= length && std::memcmp(bytes.constData(), signature, size_t(length)) == 0;
}

quint32 BigEndian(const QByteArray& bytes, qsizetype at)
{
    quint32 value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

quint32 LittleEndian(const QByteArray& bytes, qsizetype at, int length)
{
    quint32 value = 0;
    for (int i = length - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// Qt's BMP reader fills whatever the file lacks with zeros and reports success, so the pixel
// data of an uncompressed bitmap is checked for completeness here. Run-length coded bitmaps have
// no size that can be known in advance; Qt checks those itself.
void CheckBitmapIsComplete(const QByteArray& bytes)
{
    constexpr qsizetype kFileHeader = 14;
    if (bytes.size() < kFileHeader + 16)
        return; // too short to describe anything: Qt refuses it
    const quint32 pixelOffset = LittleEndian(bytes, 10, 4);
    const quint32 infoSize = LittleEndian(bytes, kFileHeader, 4);
    qint64 width = 0, height = 0, bitsPerPixel = 0;
    if (infoSize == 12) { // OS/2 core header
        width = LittleEndian(bytes, 18, 2);
        height = LittleEndian(bytes, 20, 2);
        bitsPerPixel = LittleEndian(bytes, 24, 2);
    } else if (infoSize >= 40 && bytes.size() >= kFileHeader + 20) {
        const quint32 compression = LittleEndian(bytes, 30, 4);
        if (compression != 0 && compression != 3 && compression != 6)
            return;
        width = qint32(LittleEndian(bytes, 18, 4));
        height = qint32(LittleEndian(bytes, 22, 4));
        bitsPerPixel = LittleEndian(bytes, 28, 2);
    } else {
        return;
    }
    // Compared by division: a header may claim rows times height beyond any integer type.
    const qint64 rowBytes = (std::abs(width) * bitsPerPixel + 31) / 32 * 4;
    const qint64 available = bytes.size() - qint64(pixelOffset);
    if (available < 0 || (rowBytes > 0 && std::abs(height) > available / rowBytes))
        throw EPictureError(TPictureFault::Damaged,
                            "LoadPicture --damaged or incomplete BMP data: the pixel data is cut short.");
}

QImage DecodeWithQt(const QByteArray& bytes, const char* format, const char* formatName)
{
    QByteArray data = bytes; // QBuffer wants a non-const array; this only shares the data
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    // Qt's own cap (256 MB) would refuse a picture the pixel limit lets through.
    reader.setAllocationLimit(int(kMaxDecodedBytes / (1024 * 1024)) + 1);
    QImage image = reader.read();
    if (image.isNull())
        throw EPictureError(TPictureFault::Damaged, std::string("LoadPicture --damaged or incomplete ") + formatName
                                                        + " data: " + reader.errorString().toStdString() + ".");
    return image;
}

[[noreturn]] void ThrowDamagedHeader(const char* formatName)
{
    throw EPictureError(TPictureFault::Damaged,
                        std::string("LoadPicture --damaged or incomplete ") + formatName + " data: no picture size.");
}

// Refused from the header, before a decoder allocates or reads anything.
void RefuseTooManyPixels(const QSize& size)
{
    if (qint64(size.width()) * size.height() < kMaxPicturePixels)
        return;
    throw EPictureError(TPictureFault::TooLarge, "LoadPicture --the picture is too large: "
                                                     + std::to_string(size.width()) + " x "
                                                     + std::to_string(size.height())
                                                     + " pixels (the limit is 100 megapixels).");
}

} // namespace

TPictureKind DetectPictureKind(const QByteArray& bytes)
{
    if (StartsWith(bytes, "\xFF\xD8\xFF", 3))
        return pkJpeg;
    if (StartsWith(bytes, "\x89PNG\r\n\x1A\n", 8))
        return pkPng;
    if (StartsWith(bytes, "BM", 2))
        return pkBitmap;
    throw EPictureError(TPictureFault::Unsupported,
                        "LoadPicture --unsupported picture format (JPEG, PNG or BMP expected).");
}

QSize PictureHeaderSize(const QByteArray& bytes)
{
    switch (DetectPictureKind(bytes)) {
    case pkJpeg: {
        JpegErrorManager errors;
        JDIMENSION width = 0, height = 0;
        if (!ReadJpegSize(reinterpret_cast<const unsigned char*>(bytes.constData()),
                          static_cast<unsigned long>(bytes.size()), width, height, errors))
            throw EPictureError(TPictureFault::Damaged, std::string("LoadPicture --damaged or incomplete JPEG data: ")
                                                            + errors.Message + ".");
        return {int(width), int(height)}; // at most 65,500 each
    }
    case pkPng: {
        // The signature, then the IHDR chunk first: its length, its type, width and height.
        if (bytes.size() < 24 || bytes.mid(12, 4) != "IHDR")
            ThrowDamagedHeader("PNG");
        const quint32 width = BigEndian(bytes, 16);
        const quint32 height = BigEndian(bytes, 20);
        // PNG allows 2^31 - 1 at most.
        if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu)
            ThrowDamagedHeader("PNG");
        return {int(width), int(height)};
    }
    case pkBitmap:
        break;
    }
    constexpr qsizetype kFileHeader = 14;
    if (bytes.size() < kFileHeader + 12)
        ThrowDamagedHeader("BMP");
    if (LittleEndian(bytes, kFileHeader, 4) == 12) // OS/2 core header
        return {int(LittleEndian(bytes, 18, 2)), int(LittleEndian(bytes, 20, 2))};
    // A negative height is a picture stored top row first; INT32_MIN has no positive side.
    const qint64 width = qint32(LittleEndian(bytes, 18, 4));
    const qint64 height = qint32(LittleEndian(bytes, 22, 4));
    return {int(std::min<qint64>(std::abs(width), 0x7FFFFFFF)), int(std::min<qint64>(std::abs(height), 0x7FFFFFFF))};
}

QImage DecodeJpeg(const QByteArray& bytes, int AReduceTo)
{
    JpegErrorManager errors;
    QImage image;
    switch (DecodeJpegInto(reinterpret_cast<const unsigned char*>(bytes.constData()),
                           static_cast<unsigned long>(bytes.size()), AReduceTo, image, errors)) {
    case JpegOutcome::Decoded:
        return image;
    case JpegOutcome::UnsupportedColour:
        throw EPictureError(TPictureFault::UnsupportedColour,
                            "LoadPicture --unsupported JPEG colour space (only greyscale and RGB pictures, no CMYK).");
    case JpegOutcome::TooLarge:
        throw EPictureError(TPictureFault::TooLarge, "LoadPicture --the JPEG picture is too large.");
    case JpegOutcome::Damaged:
        break;
    }
    throw EPictureError(TPictureFault::Damaged,
                        std::string("LoadPicture --damaged or incomplete JPEG data: ") + errors.Message + ".");
}

TLoadedPicture LoadPicture(const QByteArray& bytes, int AReduceTo)
{
    TLoadedPicture result;
    result.Kind = DetectPictureKind(bytes);
    // A bitmap's pixels are checked against the file's length first: that too needs only the
    // header, and says more of a header whose size no file could hold.
    if (result.Kind == pkBitmap)
        CheckBitmapIsComplete(bytes);
    RefuseTooManyPixels(PictureHeaderSize(bytes));
    switch (result.Kind) {
    case pkJpeg:
        result.Image = DecodeJpeg(bytes, AReduceTo);
        break;
    case pkPng:
        result.Image = DecodeWithQt(bytes, "png", "PNG");
        break;
    case pkBitmap:
        result.Image = DecodeWithQt(bytes, "bmp", "BMP");
        break;
    }
    return result;
}

TLoadedPicture LoadPictureFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EError("LoadPicture --cannot read " + fileName.toStdString() + ": "
                     + file.errorString().toStdString() + ".");
    return LoadPicture(file.readAll());
}
