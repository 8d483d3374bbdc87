// Decoding picture files (JPEG, PNG, BMP) into QImages for the report's image item.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

// Which file format a picture's bytes were in. The image item accepts only plain bitmaps
// through its setter, so the loader tells them apart from JPEG and PNG.
enum TPictureKind { pkBitmap, pkJpeg, pkPng };

struct TLoadedPicture {
    QImage Image;
    TPictureKind Kind = pkBitmap;
};

// The format the bytes announce by their signature. Raises EPdfInvalidImageFormat for
// anything that is not JPEG, PNG or BMP.
TPictureKind DetectPictureKind(const QByteArray& bytes);

// Decodes JPEG, PNG or BMP bytes. Truncated, damaged or unsupported data (for example CMYK
// JPEG) raise EPdfInvalidImageFormat with a message; the process is never stopped.
TLoadedPicture LoadPicture(const QByteArray& bytes);

// Reads a file (also a Qt resource path such as ":/logo.jpg") and decodes it as LoadPicture does.
// A file that cannot be read raises EError.
TLoadedPicture LoadPictureFile(const QString& fileName);

// JPEG through libjpeg: baseline or progressive, one component (Format_Grayscale8) or three
// (Format_RGB888).
QImage DecodeJpeg(const QByteArray& bytes);
