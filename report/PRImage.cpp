/*
 * Holds one picture and renders it two ways: as an image XObject in a PDF when printing, and
 * through QPainter on screen. Both follow the same stretch and proportional settings and start
 * from the item's top left corner. Printing registers the picture in the target document first and
 * then draws it by the name that gave, so the order of the two matters. Without a picture nothing
 * is printed.
 */
#include "PRItems.h"

#include "PRCanvas.h"
#include "PdfCanvas.h"
#include "PdfClock.h"
#include "PdfDoc.h"
#include "PdfErrors.h"
#include "PdfImages.h"
#include "QtPicture.h"

#include <QPainter>

TPRImage::TPRImage(QWidget* AOwner) : TPRItem(AOwner) {}

void TPRImage::SetPicture(const TLoadedPicture& Value)
{
    if (!Value.Image.isNull() && Value.Kind != pkBitmap)
        throw EError("only bitmap image is allowed.");
    FPicture = Value;
    update();
}

void TPRImage::SetPictureResource(const QString& APath)
{
    // The path a window description names: the picture arrives as it is stored, whatever its
    // format, the way a loaded form fills the item's own picture without the setter's rule.
    FPicture = APath.isEmpty() ? TLoadedPicture{} : LoadPictureFile(APath);
    // Stored after the load, so an exception while loading leaves both the picture and its path as
    // they were.
    FPictureResource = APath;
    update();
}

void TPRImage::SetStretch(bool Value)
{
    if (Value == FStretch)
        return;
    FStretch = Value;
    update();
}

void TPRImage::SetProportional(bool AValue)
{
    if (AValue == FProportional)
        return;
    FProportional = AValue;
    update();
}

void TPRImage::CalcProportionalBounds(int& AWidth, int& AHeight) const
{
    const int pictureWidth = FPicture.Image.width();
    const int pictureHeight = FPicture.Image.height();
    // An empty picture leaves the bounds as passed and keeps the divisions below away from zero.
    if (pictureWidth == 0 || pictureHeight == 0)
        return;
    const double rw = static_cast<double>(AWidth) / pictureWidth;
    const double rh = static_cast<double>(AHeight) / pictureHeight;
    // The smaller ratio fits both ways and may also enlarge: a 200 x 100 picture in 100 x 80 has
    // ratios 0.5 and 0.8 and becomes 100 x 50.
    const double r = rh < rw ? rh : rw;
    AWidth = PRRound(pictureWidth * r);
    AHeight = PRRound(pictureHeight * r);
}

std::string TPRImage::RegisterImage(TPdfDoc* ADoc) const
{
    // Deferred until the name is known to be free, so a shared picture already in the document is
    // not converted again.
    auto createImage = [this, ADoc] {
        PdfRegisterImageCreators();
        return CreatePdfImage(TQtPicture(FPicture.Image), "Pdf-Bitmap", ADoc->GetXref());
    };
    const std::string baseName = objectName().toStdString();
    // The item's name is the only key: within a document, the first picture registered under it is
    // what later shared prints show.
    if (FSharedImage) {
        // One XObject per document, found again by the item's name on every later print.
        if (!ADoc->HasXObject(baseName))
            ADoc->AddXObject(baseName, createImage());
        return baseName;
    }
    constexpr std::uint32_t nameCount = 65535;
    std::uint32_t n = Random(nameCount - 1);
    // Starts at a random number and counts up until a name is free, wrapping from 65534 to 0; the
    // error comes only after 65535 taken names.
    for (std::uint32_t tries = 0; tries < nameCount; ++tries) {
        std::string name = baseName + std::to_string(n);
        if (!ADoc->HasXObject(name)) {
            ADoc->AddXObject(name, createImage());
            return name;
        }
        if (++n >= nameCount)
            n = 0;
    }
    throw EError("image count over max value..");
}

void TPRImage::Print(TPRCanvas* ACanvas, const TRect& ARect)
{
    if (!HasPicture())
        return;
    TPdfCanvas* canvas = ACanvas->RequirePdfCanvas("Print");
    TPdfDoc* doc = canvas->GetDoc();
    const TPRPage* page = GetPage();
    // PDF y runs upwards from the bottom of the page, so tops are flipped: on a page 842 high, an
    // item at 100 has its top at 742, and a picture 50 high is drawn from y 692.
    const int h = page ? page->height() : canvas->GetPageHeight();
    const std::string name = RegisterImage(doc);
    const float top = static_cast<float>(h - ARect.Top);
    if (FStretch) {
        int drawWidth = width();
        int drawHeight = height();
        if (FProportional)
            CalcProportionalBounds(drawWidth, drawHeight);
        canvas->DrawXObject(static_cast<float>(ARect.Left), top - static_cast<float>(drawHeight),
                            static_cast<float>(drawWidth), static_cast<float>(drawHeight), name);
    } else {
        const float drawWidth = static_cast<float>(FPicture.Image.width()) * GetScaleX();
        const float drawHeight = static_cast<float>(FPicture.Image.height()) * GetScaleY();
        canvas->DrawXObjectEx(static_cast<float>(ARect.Left), top - drawHeight, drawWidth, drawHeight,
                              static_cast<float>(ARect.Left), top - static_cast<float>(height()),
                              static_cast<float>(width()), static_cast<float>(height()), name);
    }
    // A picture of this print alone is complete once drawn: a streamed document writes it now
    // rather than keeping one per page until the end.
    if (!FSharedImage && doc->IsStreamed())
        doc->FinishXObject(name);
}

void TPRImage::Paint(QPainter& Canvas)
{
    if (!HasPicture()) {
        Canvas.setBrush(Qt::NoBrush);
        Canvas.setPen(palette().color(QPalette::WindowText));
        Canvas.drawText(4, 4 + Canvas.fontMetrics().ascent(), objectName());
        // The colour is in BBGGRR order, so this outline is blue.
        DrawDottedOutline(Canvas, width(), height(), 0xFF0000);
        return;
    }
    PaintContent(Canvas);
}

void TPRImage::PaintContent(QPainter& Canvas)
{
    if (!HasPicture())
        return;
    if (FStretch) {
        int drawWidth = width();
        int drawHeight = height();
        if (FProportional)
            CalcProportionalBounds(drawWidth, drawHeight);
        Canvas.setRenderHint(QPainter::SmoothPixmapTransform);
        Canvas.drawImage(QRect(0, 0, drawWidth, drawHeight), FPicture.Image);
    } else {
        Canvas.drawImage(0, 0, FPicture.Image);
    }
}
