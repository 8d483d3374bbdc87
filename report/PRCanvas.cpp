#include "PRCanvas.h"

#include "PdfCanvas.h"
#include "PdfErrors.h"

void TPRCanvas::TextRect(const TRect& ARect, const std::string& Text, TAlignment Alignment, bool Clipping)
{
    if (!FCanvas)
        throw EPdfInvalidOperation("TextRect --the page canvas is null.");
    const int h = FCanvas->GetPageHeight();
    const TPdfRect rect{static_cast<float>(ARect.Left), static_cast<float>(h - ARect.Top),
                        static_cast<float>(ARect.Right), static_cast<float>(h - ARect.Bottom)};
    FCanvas->TextRect(rect, Text, static_cast<TPdfAlignment>(Alignment), Clipping);
}
