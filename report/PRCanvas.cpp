/*
 * Passes report drawing on to the PDF canvas, after checking that one is set and converting the
 * coordinates.
 */
#include "PRCanvas.h"

#include "PdfCanvas.h"
#include "PdfErrors.h"

TPdfCanvas* TPRCanvas::RequirePdfCanvas(const char* AOperation) const
{
    if (!FCanvas)
        throw EPdfInvalidOperation(std::string(AOperation) + " --the page canvas is null.");
    return FCanvas;
}

void TPRCanvas::TextRect(const TRect& ARect, const std::string& Text, TAlignment Alignment, bool Clipping)
{
    RequirePdfCanvas("TextRect");
    const int h = FCanvas->GetPageHeight();
    // Report coordinates run down from the page top and PDF ones up from the bottom: on a page 842
    // high, a Top of 100 becomes 742.
    const TPdfRect rect{static_cast<float>(ARect.Left), static_cast<float>(h - ARect.Top),
                        static_cast<float>(ARect.Right), static_cast<float>(h - ARect.Bottom)};
    // The cast needs both alignment enums to number their values alike.
    FCanvas->TextRect(rect, Text, static_cast<TPdfAlignment>(Alignment), Clipping);
}
