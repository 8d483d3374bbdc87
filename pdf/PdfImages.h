// Image XObjects made from pictures, and the picture interface they read.
//
// The PDF writer knows nothing of the widget toolkit: a picture reaches it through TPdfPicture
// (size, pixel format, palette, pixels row by row), which the report layer implements over QImage.
// Image creators are found by name through the class registry; "Pdf-Bitmap" is the one the
// report uses.
#pragma once

#include "PdfTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How a picture stores its pixels: with a palette of 2, 16 or 256 entries, or as direct colour.
enum TPdfPixelFormat { pf1bit, pf4bit, pf8bit, pfDirect };

// One palette entry.
struct TPdfRGB {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
};

// One pixel as 16-bit channels (0 … 0xFFFF); an opaque pixel has Alpha 0xFFFF.
struct TPdfPixel {
    std::uint16_t Red = 0;
    std::uint16_t Green = 0;
    std::uint16_t Blue = 0;
    std::uint16_t Alpha = 0xFFFF;
};

// A decoded picture as the image creators read it. Rows are read whole, top row first, so a
// conversion makes one call per row rather than one per pixel.
class TPdfPicture {
public:
    virtual ~TPdfPicture();

    virtual int GetWidth() const = 0;
    virtual int GetHeight() const = 0;
    virtual TPdfPixelFormat GetPixelFormat() const = 0;
    // The palette of a palette-based picture (at most 256 entries are used); empty when the
    // picture has none.
    virtual std::vector<TPdfRGB> GetPalette() const = 0;
    // Palette-based pictures: the palette index of each pixel of row y, GetWidth() bytes.
    virtual void ReadIndexRow(int y, std::uint8_t* indexes) const = 0;
    // Every picture: colour and alpha of each pixel of row y, GetWidth() pixels.
    virtual void ReadPixelRow(int y, TPdfPixel* pixels) const = 0;
    // A picture that holds opaque 8-bit RGB rows may hand row y over as they are: 3 × GetWidth()
    // bytes, exactly the high bytes of what ReadPixelRow gives, every pixel opaque. The base
    // answers false and writes nothing, and the creators then read ReadPixelRow.
    virtual bool ReadOpaqueRGBRow(int y, std::uint8_t* samples) const;
};

// A picture held in memory: palette-based with one index byte per pixel, or direct colour with
// one TPdfPixel per pixel. The image creator builds its soft-mask picture with it; tests and
// other callers without a toolkit can use it too.
class TPdfMemoryPicture : public TPdfPicture {
public:
    // Palette-based; indexes holds width × height bytes, top row first. Raises EPdfInvalidValue
    // for a negative size, a direct format or a wrong amount of data.
    TPdfMemoryPicture(int width, int height, TPdfPixelFormat format, std::vector<TPdfRGB> palette,
                      std::vector<std::uint8_t> indexes);
    // Direct colour; pixels holds width × height pixels, top row first.
    TPdfMemoryPicture(int width, int height, std::vector<TPdfPixel> pixels);
    // An 8-bit picture whose palette entry i is grey level i, so each byte is its own grey value.
    static std::unique_ptr<TPdfMemoryPicture> CreateGrey(int width, int height, std::vector<std::uint8_t> levels);

    int GetWidth() const override { return FWidth; }
    int GetHeight() const override { return FHeight; }
    TPdfPixelFormat GetPixelFormat() const override { return FFormat; }
    std::vector<TPdfRGB> GetPalette() const override { return FPalette; }
    // Raises EPdfInvalidOperation on a direct-colour picture.
    void ReadIndexRow(int y, std::uint8_t* indexes) const override;
    // A palette-based picture gives its palette colours, opaque; indexes beyond the palette are black.
    void ReadPixelRow(int y, TPdfPixel* pixels) const override;

private:
    int FWidth;
    int FHeight;
    TPdfPixelFormat FFormat;
    std::vector<TPdfRGB> FPalette;
    std::vector<std::uint8_t> FIndexes;
    std::vector<TPdfPixel> FPixels;
};

// Base of the classes that turn a picture into an image XObject. Made from the class registry by
// name, with no arguments; an instance lives for one conversion.
class TPdfImageCreator : public TPdfPersistent {
public:
    // The conversion. This base creates nothing and returns none.
    virtual std::unique_ptr<TPdfImage> CreateImage(const TPdfPicture& AImage, TPdfObjectMgr* ObjectMgr);
};

// Pictures with a palette of up to 8 bits per pixel become Indexed images with an RGB colour
// table of 256 entries; all others become DeviceRGB images, with a DeviceGray soft mask (an
// indirect object registered with ObjectMgr) when some pixel is not fully opaque. Samples are
// 8 bits, rows top to bottom, compressed with FlateDecode when written.
class TPdfBitmapImage : public TPdfImageCreator {
public:
    // Raises EPdfInvalidImageFormat when a palette picture has no palette, and
    // EPdfInvalidOperation when a picture with transparency comes without an object manager
    // (a soft mask must be an indirect object). On any error nothing has been registered.
    std::unique_ptr<TPdfImage> CreateImage(const TPdfPicture& AImage, TPdfObjectMgr* ObjectMgr) override;

    // [/Indexed /DeviceRGB 255 <RRGGBB … > ] for an 8-bit palette picture; palette entries the
    // picture does not supply are black. Raises EPdfInvalidImageFormat "only 8 bit color image
    // is allowed." for other formats and "failed to get Palette.." for an empty palette.
    std::unique_ptr<TPdfArray> CreateIndexedColorArray(const TPdfPicture& ABitmap);

    // The DeviceGray soft mask of an 8-bit grey picture whose pixel values are alpha bytes.
    // Raises EPdfInvalidImageFormat for other formats.
    std::unique_ptr<TPdfImage> CreateMaskStream(const TPdfPicture& AImage);
};

// Builds the image with the creator registered under ImageClassName (class name or alias, letter
// case ignored). An unknown name raises EClassNotFound; a class that is not an image creator
// raises EError "AddImage --InvalidImageClassName:<name>". The caller owns the result.
std::unique_ptr<TPdfImage> CreatePdfImage(const TPdfPicture& AImage, const std::string& ImageClassName,
                                          TPdfObjectMgr* ObjectMgr);

// Registers TPdfBitmapImage under "Pdf-Bitmap". Start-up calls it explicitly (a static
// initialiser in a static library would be dropped by the linker); calling it again, also after
// the registry was released, does no harm.
void PdfRegisterImageCreators();
