// The picture loader with arbitrary JPEG, PNG and BMP bytes; every picture that loads is then
// turned into an image XObject as the report's image item does, on a fresh object manager.
// Damaged data must end in EError; crashes, sanitizer reports, time-outs and images whose size
// or sample count disagree with the picture are findings.
//
// Pictures above kMaxConvertedPixels are decoded but not converted: the conversion is linear in
// the pixels and a few large pictures would only slow the search down.
#include "PdfImages.h"
#include "PdfXref.h"
#include "PictureLoader.h"
#include "QtPicture.h"
#include "sanitizer_options.h"

#include <QByteArray>
#include <QImage>
#include <QtGlobal>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr qint64 kMaxConvertedPixels = 1 << 22;
// Writing (and so deflating) the image is worth its time only for small pictures.
constexpr qint64 kMaxWrittenPixels = 1 << 14;

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// libpng and the image readers warn on stderr about every damaged file; the fuzzer's own output
// is easier to read without them.
void DropQtMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

int NumberEntry(const TPdfDictionary& attributes, const char* key)
{
    const TPdfNumber* number = attributes.PdfNumberByName(key);
    if (!number)
        Fail("image dictionary lacks a size entry");
    return number->Value();
}

void ConvertPicture(const QImage& image)
{
    TPdfXref xref;
    const TQtPicture picture(image);
    std::unique_ptr<TPdfImage> pdfImage = CreatePdfImage(picture, "Pdf-Bitmap", &xref);
    if (!pdfImage)
        Fail("the image creator returned no image");

    const TPdfDictionary& attributes = *pdfImage->Attributes();
    const int width = NumberEntry(attributes, "Width");
    const int height = NumberEntry(attributes, "Height");
    if (width != image.width() || height != image.height())
        Fail("image size differs from the picture size");
    const auto pixels = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const bool indexed = picture.GetPixelFormat() != pfDirect;
    if (pdfImage->Stream().Size() != pixels * (indexed ? 1 : 3))
        Fail("sample count differs from the picture size");
    if (const TPdfObject* mask = attributes.ValueByName("SMask")) {
        const auto* maskImage = dynamic_cast<const TPdfImage*>(mask);
        if (indexed || !maskImage || maskImage->Stream().Size() != pixels)
            Fail("soft mask does not match the picture");
    }

    if (static_cast<qint64>(pixels) <= kMaxWrittenPixels) {
        TPdfImage* registered = xref.Register(std::move(pdfImage));
        TPdfMemoryStream file;
        for (int n = 1; n < xref.GetItemCount(); ++n)
            xref.GetObject(n)->WriteValueToStream(file);
        if (file.Size() == 0 || registered->ObjectNumber() < 1)
            Fail("the image was not written");
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Decoding needs no application object; the offscreen platform keeps any later Qt use
    // away from a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(DropQtMessages);
    PdfRegisterImageCreators();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TLoadedPicture loaded;
    try {
        loaded = LoadPicture(bytes);
    } catch (const EError&) {
        return 0;
    }
    if (loaded.Image.isNull())
        Fail("LoadPicture reported success without a picture");
    if (qint64(loaded.Image.width()) * loaded.Image.height() > kMaxConvertedPixels)
        return 0;
    try {
        ConvertPicture(loaded.Image);
    } catch (const EError&) {
    }
    return 0;
}
