#include "PictureLoader.h"

#include "PdfErrors.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>

#include <cmath>
#include <csetjmp>
#include <cstring>
#include <cstdio>
#include <string>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// Pictures above this many bytes of decoded pixels are refused, as Qt's own readers do by
// default, so a damaged header cannot ask for gigabytes.
constexpr qint64 kMaxDecodedBytes = 256LL * 1024 * 1024;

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

// Keep only trivially destructible locals in this frame: a longjmp out of libjpeg must not skip
// a destructor. The picture goes into the caller's QImage.
JpegOutcome DecodeJpegInto(const unsigned char* data, unsigned long size, QImage& image,
                           JpegErrorManager& errors)
{
    jpeg_decompress_struct cinfo;
    cinfo.err = jpeg_std_error(&errors.Base);
    errors.Base.error_exit = OnJpegError;
    errors.Base.emit_message = OnJpegMessage;
    errors.Message[0] = '\0';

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
        throw EPdfInvalidImageFormat("LoadPicture --damaged or incomplete BMP data: the pixel data is cut short.");
}

QImage DecodeWithQt(const QByteArray& bytes, const char* format, const char* formatName)
{
    QByteArray data = bytes; // QBuffer wants a non-const array; this only shares the data
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setDecideFormatFromContent(false);
    QImage image = reader.read();
    if (image.isNull())
        throw EPdfInvalidImageFormat(std::string("LoadPicture --damaged or incomplete ") + formatName
                                     + " data: " + reader.errorString().toStdString() + ".");
    return image;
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
    throw EPdfInvalidImageFormat("LoadPicture --unsupported picture format (JPEG, PNG or BMP expected).");
}

QImage DecodeJpeg(const QByteArray& bytes)
{
    JpegErrorManager errors;
    QImage image;
    switch (DecodeJpegInto(reinterpret_cast<const unsigned char*>(bytes.constData()),
                           static_cast<unsigned long>(bytes.size()), image, errors)) {
    case JpegOutcome::Decoded:
        return image;
    case JpegOutcome::UnsupportedColour:
        throw EPdfInvalidImageFormat(
            "LoadPicture --unsupported JPEG colour space (only greyscale and RGB pictures, no CMYK).");
    case JpegOutcome::TooLarge:
        throw EPdfInvalidImageFormat("LoadPicture --the JPEG picture is too large.");
    case JpegOutcome::Damaged:
        break;
    }
    throw EPdfInvalidImageFormat(std::string("LoadPicture --damaged or incomplete JPEG data: ")
                                 + errors.Message + ".");
}

TLoadedPicture LoadPicture(const QByteArray& bytes)
{
    TLoadedPicture result;
    result.Kind = DetectPictureKind(bytes);
    switch (result.Kind) {
    case pkJpeg:
        result.Image = DecodeJpeg(bytes);
        break;
    case pkPng:
        result.Image = DecodeWithQt(bytes, "png", "PNG");
        break;
    case pkBitmap:
        CheckBitmapIsComplete(bytes);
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
