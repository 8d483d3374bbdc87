// Decoding picture files (JPEG, PNG, BMP) into QImages for the report's image item.
#pragma once

#include "PdfErrors.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <string>
#include <utility>

// The most pixels a picture may have, refused from its header alone before any pixel is decoded:
// far beyond what a report can show, and far below what a header made to exhaust memory and time
// asks for (a 30,000 × 30,000 PNG packs into 3 MB). 10,000 × 10,000 is already refused.
constexpr qint64 kMaxPicturePixels = 100'000'000;

// Why a picture could not be loaded, for callers that say so in their own words.
enum class TPictureFault { Unsupported, Damaged, UnsupportedColour, TooLarge };

class EPictureError : public EPdfInvalidImageFormat {
public:
    EPictureError(TPictureFault fault, std::string message)
        : EPdfInvalidImageFormat(std::move(message)), FFault(fault)
    {
    }
    TPictureFault Fault() const noexcept { return FFault; }

private:
    TPictureFault FFault;
};

// Which file format a picture's bytes were in. The image item accepts only plain bitmaps
// through its setter, so the loader tells them apart from JPEG and PNG.
enum TPictureKind { pkBitmap, pkJpeg, pkPng };

struct TLoadedPicture {
    QImage Image;
    TPictureKind Kind = pkBitmap;
};

// The format the bytes announce by their signature. Raises EPictureError (Unsupported) for
// anything that is not JPEG, PNG or BMP.
TPictureKind DetectPictureKind(const QByteArray& bytes);

// The width and height the picture's header announces, read without decoding a pixel. Raises
// EPictureError: Unsupported for an unknown signature, Damaged for a header cut short or
// unreadable.
QSize PictureHeaderSize(const QByteArray& bytes);

// Decodes JPEG, PNG or BMP bytes. A header announcing kMaxPicturePixels or more is refused
// (TooLarge) before anything is decoded. Truncated, damaged or unsupported data (for example
// CMYK JPEG) raise EPictureError with a message; the process is never stopped.
// With AReduceTo > 0 a large JPEG is decoded already reduced (by 1/2, 1/4 or 1/8) as far as its
// longest side stays at least AReduceTo, so a photograph never needs its full size in memory;
// other formats arrive at their own size.
TLoadedPicture LoadPicture(const QByteArray& bytes, int AReduceTo = 0);

// Reads a file (also a Qt resource path such as ":/logo.jpg") and decodes it as LoadPicture does.
// A file that cannot be read raises EError.
TLoadedPicture LoadPictureFile(const QString& fileName);

// JPEG through libjpeg: baseline or progressive, one component (Format_Grayscale8) or three
// (Format_RGB888), reduced as LoadPicture does with AReduceTo.
QImage DecodeJpeg(const QByteArray& bytes, int AReduceTo = 0);
