// The report canvas: the adapter through which pages, panels and items print onto a PDF page.
#pragma once

#include "PRTypes.h"

#include <string>

class TPdfCanvas;

class TPRCanvas {
public:
    TPRCanvas() = default;

    // Makes ACanvas the page canvas; not owned.
    void SetPdfCanvas(TPdfCanvas* ACanvas) { FCanvas = ACanvas; }
    TPdfCanvas* PdfCanvas() const { return FCanvas; }
    // The page canvas for an operation that draws; raises EPdfInvalidOperation
    // "<AOperation> --the page canvas is null." while there is none.
    TPdfCanvas* RequirePdfCanvas(const char* AOperation) const;

    // Places one line of UTF-8 text in a rectangle given in report-page coordinates.
    void TextRect(const TRect& ARect, const std::string& Text, TAlignment Alignment, bool Clipping);

private:
    TPdfCanvas* FCanvas = nullptr;
};
