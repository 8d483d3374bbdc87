// Image XObjects from pictures: Indexed and DeviceRGB images, soft masks, and the creator registry.
#include "PdfImages.h"

#include <algorithm>
#include <cstddef>
#include <string>

namespace {

// Entries written to every colour table, one for each value an index byte can take.
constexpr int kPaletteSize = 256;

// Accepts a picture of size zero with no data; CheckPictureSize refuses it later, when an image is
// to be made from it.
void CheckSize(int width, int height, std::size_t count, std::size_t given)
{
    // The sign is tested first because a negative int converted to size_t turns into a huge value
    // and makes the product below meaningless.
    if (width < 0 || height < 0)
        throw EPdfInvalidValue("TPdfMemoryPicture --negative picture size.");
    if (std::size_t(width) * std::size_t(height) != given || count != given)
        throw EPdfInvalidValue("TPdfMemoryPicture --pixel data does not match the picture size.");
}

// Shows a 1- or 4-bit palette picture as an 8-bit one: the indexes and the palette stay as they
// are, only the reported format changes.
class TEightBitView : public TPdfPicture {
public:
    // Keeps a reference and no copy, so the viewed picture must outlive the view.
    explicit TEightBitView(const TPdfPicture& picture) : FPicture(picture) {}
    int GetWidth() const override { return FPicture.GetWidth(); }
    int GetHeight() const override { return FPicture.GetHeight(); }
    TPdfPixelFormat GetPixelFormat() const override { return pf8bit; }
    std::vector<TPdfRGB> GetPalette() const override { return FPicture.GetPalette(); }
    // Forwarding is enough because ReadIndexRow delivers one byte per pixel at any palette depth;
    // nothing has to be unpacked.
    void ReadIndexRow(int y, std::uint8_t* indexes) const override { FPicture.ReadIndexRow(y, indexes); }
    void ReadPixelRow(int y, TPdfPixel* pixels) const override { FPicture.ReadPixelRow(y, pixels); }

private:
    const TPdfPicture& FPicture;
};

void AddImageHeader(TPdfImage& image)
{
    image.Attributes()->AddItem("Type", TPdfName::CreateName("XObject"));
    image.Attributes()->AddItem("Subtype", TPdfName::CreateName("Image"));
}

// Samples are 8 bits per component in every image made here, whatever the depth of the source
// picture. The filter name is added separately by AppendFlateDecode.
void AddSizeAndFilter(TPdfImage& image, int width, int height)
{
    TPdfDictionary* attributes = image.Attributes();
    attributes->AddItem("Width", TPdfNumber::CreateNumber(width));
    attributes->AddItem("Height", TPdfNumber::CreateNumber(height));
    attributes->AddItem("BitsPerComponent", TPdfNumber::CreateNumber(8));
}

// Extends the Filter array that the stream's attributes must already hold, and creates none.
void AppendFlateDecode(TPdfImage& image)
{
    image.Attributes()->PdfArrayByName("Filter")->AddItem(TPdfName::CreateName("FlateDecode"));
}

// Readers draw nothing of an image without a row or a column (mutool and poppler refuse a
// /Width 0), so such a picture is refused instead of written.
void CheckPictureSize(const TPdfPicture& picture, const char* operation)
{
    const int width = picture.GetWidth();
    const int height = picture.GetHeight();
    if (width < 1 || height < 1)
        throw EPdfInvalidImageFormat(std::string(operation) + " --the picture is " + std::to_string(width) + " x " +
                                     std::to_string(height) + " pixels; an image needs at least one pixel each way.");
}

// Hands the value back so that it can be checked on the way into a size_t conversion, where a
// negative number would ask for an enormous buffer.
int CheckedDimension(int value)
{
    if (value < 0)
        throw EPdfInvalidImageFormat("CreateImage --the picture has a negative size.");
    return value;
}

// One byte per pixel, straight from the palette indexes: rows of any width, each read in one call.
void AppendIndexRows(const TPdfPicture& picture, TPdfMemoryStream& target)
{
    const int width = CheckedDimension(picture.GetWidth());
    const int height = CheckedDimension(picture.GetHeight());
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width));
    // Room for the whole picture is reserved on top of what the stream already holds, so that the
    // row writes need not keep growing it.
    target.Reserve(target.Size() + row.size() * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        picture.ReadIndexRow(y, row.data());
        target.Write(row.data(), row.size());
    }
}

} // namespace

TPdfPicture::~TPdfPicture() = default;

bool TPdfPicture::ReadOpaqueRGBRow(int, std::uint8_t*) const
{
    return false;
}

// ---------------------------------------------------------------------------------------------
// TPdfMemoryPicture
// ---------------------------------------------------------------------------------------------

TPdfMemoryPicture::TPdfMemoryPicture(int width, int height, TPdfPixelFormat format, std::vector<TPdfRGB> palette,
                                     std::vector<std::uint8_t> indexes)
    : FWidth(width), FHeight(height), FFormat(format), FPalette(std::move(palette)), FIndexes(std::move(indexes))
{
    // pfDirect would send ReadPixelRow to FPixels, which this constructor leaves empty.
    if (format == pfDirect)
        throw EPdfInvalidValue("TPdfMemoryPicture --a palette picture needs a palette format.");
    // The size is taken from the member because the parameter has already been moved from.
    CheckSize(width, height, FIndexes.size(), FIndexes.size());
}

TPdfMemoryPicture::TPdfMemoryPicture(int width, int height, std::vector<TPdfPixel> pixels)
    : FWidth(width), FHeight(height), FFormat(pfDirect), FPixels(std::move(pixels))
{
    CheckSize(width, height, FPixels.size(), FPixels.size());
}

// The palette maps each index to itself as a grey, so the index bytes are the levels.
// CreateMaskStream relies on this when it writes index bytes as alpha samples.
std::unique_ptr<TPdfMemoryPicture> TPdfMemoryPicture::CreateGrey(int width, int height, std::vector<std::uint8_t> levels)
{
    std::vector<TPdfRGB> greys(kPaletteSize);
    for (int i = 0; i < kPaletteSize; ++i)
        greys[std::size_t(i)] = TPdfRGB{std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
    return std::make_unique<TPdfMemoryPicture>(width, height, pf8bit, std::move(greys), std::move(levels));
}

void TPdfMemoryPicture::ReadIndexRow(int y, std::uint8_t* indexes) const
{
    if (FFormat == pfDirect)
        throw EPdfInvalidOperation("ReadIndexRow --the picture has no palette.");
    // Rows lie one after another without padding: at width 4, row 2 is bytes 8 to 11. The row
    // number is not checked, so y must be from 0 to FHeight - 1.
    const std::uint8_t* row = FIndexes.data() + std::size_t(y) * std::size_t(FWidth);
    std::copy(row, row + FWidth, indexes);
}

void TPdfMemoryPicture::ReadPixelRow(int y, TPdfPixel* pixels) const
{
    const std::size_t start = std::size_t(y) * std::size_t(FWidth);
    if (FFormat == pfDirect) {
        std::copy(FPixels.begin() + std::ptrdiff_t(start), FPixels.begin() + std::ptrdiff_t(start + std::size_t(FWidth)),
                  pixels);
        return;
    }
    for (int x = 0; x < FWidth; ++x) {
        const std::uint8_t index = FIndexes[start + std::size_t(x)];
        const TPdfRGB colour = index < FPalette.size() ? FPalette[index] : TPdfRGB{};
        // Multiplying by 257 repeats the byte in both halves: 0xAB becomes 0xABAB and 255 becomes
        // 0xFFFF. Taking the high byte, as CreateImage does, gives the original value back.
        pixels[x] = TPdfPixel{std::uint16_t(colour.Red * 257), std::uint16_t(colour.Green * 257),
                              std::uint16_t(colour.Blue * 257), 0xFFFF};
    }
}

// ---------------------------------------------------------------------------------------------
// Image creators
// ---------------------------------------------------------------------------------------------

std::unique_ptr<TPdfImage> TPdfImageCreator::CreateImage(const TPdfPicture&, TPdfObjectMgr*)
{
    return nullptr;
}

std::unique_ptr<TPdfImage> TPdfBitmapImage::CreateImage(const TPdfPicture& AImage, TPdfObjectMgr* ObjectMgr)
{
    // Refuses an empty picture before anything is built.
    CheckPictureSize(AImage, "CreateImage");
    auto image = TPdfImage::CreateStream(nullptr);
    AddImageHeader(*image);
    const int width = CheckedDimension(AImage.GetWidth());
    const int height = CheckedDimension(AImage.GetHeight());
    TPdfMemoryStream& samples = image->Stream();

    // Any palette format takes this branch, and alpha is not looked at. The view reports pf8bit,
    // without which CreateIndexedColorArray would reject 1- and 4-bit pictures.
    if (AImage.GetPixelFormat() != pfDirect) {
        // The sample is the palette index. (Reading the pixel's red value instead would only be
        // right for grey palettes; any coloured palette would show the wrong colours.)
        const TEightBitView eightBit(AImage);
        AppendIndexRows(eightBit, samples);
        image->Attributes()->AddItem("ColorSpace", CreateIndexedColorArray(eightBit));
    } else {
        // Both buffers hold one row and are reused for every row that has to be converted.
        std::vector<TPdfPixel> pixels(static_cast<std::size_t>(width));
        std::vector<char> row(static_cast<std::size_t>(width) * 3);
        // The soft mask's samples, made only at the first pixel that is not fully opaque: every
        // pixel before it is opaque, and most pictures have none.
        std::vector<std::uint8_t> alpha;
        samples.Reserve(row.size() * std::size_t(height));
        for (int y = 0; y < height; ++y) {
            // A row the picture already holds as RGB bytes is taken whole.
            if (AImage.ReadOpaqueRGBRow(y, reinterpret_cast<std::uint8_t*>(row.data()))) {
                // No alpha needs writing for such a row: if the mask already exists, its bytes are
                // still the 0xFF it was filled with, which is right for opaque pixels.
                samples.Write(row.data(), row.size());
                continue;
            }
            AImage.ReadPixelRow(y, pixels.data());
            char* sample = row.data();
            // Computed from y for each row, so that rows taken whole above do not shift the mask.
            // At width 3, row 2 starts at index 6.
            std::size_t index = std::size_t(y) * std::size_t(width);
            for (const TPdfPixel& pixel : pixels) {
                *sample++ = char(pixel.Red >> 8);
                *sample++ = char(pixel.Green >> 8);
                *sample++ = char(pixel.Blue >> 8);
                // The fill with 0xFF covers the pixels already passed. The test uses all 16 bits,
                // so an alpha of 0xFFFE creates the mask even though its stored byte is still
                // 0xFF.
                if (pixel.Alpha != 0xFFFF && alpha.empty())
                    alpha.assign(std::size_t(width) * std::size_t(height), 0xFF);
                if (!alpha.empty())
                    alpha[index] = std::uint8_t(pixel.Alpha >> 8);
                ++index;
            }
            samples.Write(row.data(), row.size());
        }
        if (height > 0)
            image->Attributes()->AddItem("ColorSpace", TPdfName::CreateName("DeviceRGB"));
        // An empty vector means that no pixel was less than fully opaque, and the image then gets
        // no SMask entry.
        if (!alpha.empty()) {
            // Checked before the mask is built, and needed only here: opaque and palette pictures
            // convert without an object manager.
            if (ObjectMgr == nullptr)
                throw EPdfInvalidOperation(
                    "CreateImage --a picture with transparency needs an object manager for its soft mask.");
            // The alpha bytes become the levels of a grey picture, the one form CreateMaskStream
            // accepts.
            const auto maskPicture = TPdfMemoryPicture::CreateGrey(width, height, std::move(alpha));
            // Registering is the last step that can fail: once the mask belongs to the object
            // manager, only entries are added.
            TPdfImage* mask = ObjectMgr->Register(CreateMaskStream(*maskPicture));
            // The object manager keeps ownership of the mask; the image merely points to it.
            image->Attributes()->AddItem("SMask", mask);
        }
    }

    AddSizeAndFilter(*image, width, height);
    AppendFlateDecode(*image);
    return image;
}

std::unique_ptr<TPdfArray> TPdfBitmapImage::CreateIndexedColorArray(const TPdfPicture& ABitmap)
{
    // The format is tested before the palette is fetched, so a direct-colour picture gets this
    // error and not the one about a missing palette.
    if (ABitmap.GetPixelFormat() != pf8bit)
        throw EPdfInvalidImageFormat("only 8 bit color image is allowed.");
    const std::vector<TPdfRGB> palette = ABitmap.GetPalette();
    if (palette.empty())
        throw EPdfInvalidImageFormat("failed to get Palette..");

    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string table;
    // Each entry takes six hex digits and a space, and the two brackets enclose them all: 2 + 256
    // * 7 = 1794 characters.
    table.reserve(2 + kPaletteSize * 7);
    table.push_back('<');
    // Runs to 256 even for a short palette, so the table always matches the highest index of 255
    // declared below. A 16-entry palette gets 240 black entries after its own; entries past 256
    // are ignored.
    for (std::size_t i = 0; i < kPaletteSize; ++i) {
        const TPdfRGB colour = i < palette.size() ? palette[i] : TPdfRGB{};
        for (const std::uint8_t channel : {colour.Red, colour.Green, colour.Blue}) {
            // High digit first: a channel of 200 is 0xC8 and gives C, then 8.
            table.push_back(kHex[channel >> 4]);
            table.push_back(kHex[channel & 0x0F]);
        }
        table.push_back(' ');
    }
    table.push_back('>');

    // The table is already a complete hex string with its brackets, so it is written as text to
    // the stream of a binary object.
    auto colours = TPdfBinary::Create();
    colours->Stream().Write(table);
    auto array = TPdfArray::CreateArray(nullptr);
    array->AddItem(TPdfName::CreateName("Indexed"));
    array->AddItem(TPdfName::CreateName("DeviceRGB"));
    // The Indexed colour space expects the highest valid index here, not the number of entries.
    array->AddItem(TPdfNumber::CreateNumber(kPaletteSize - 1));
    array->AddItem(std::move(colours));
    return array;
}

// Writes the index bytes as the grey samples and never consults the palette, so the result is
// right only when entry i is grey level i, as in a picture from CreateGrey.
std::unique_ptr<TPdfImage> TPdfBitmapImage::CreateMaskStream(const TPdfPicture& AImage)
{
    if (AImage.GetPixelFormat() != pf8bit)
        throw EPdfInvalidImageFormat("CreateMaskStream --only 8 bit grey image is allowed.");
    CheckPictureSize(AImage, "CreateMaskStream");
    auto mask = TPdfImage::CreateStream(nullptr);
    AddImageHeader(*mask);
    AddSizeAndFilter(*mask, CheckedDimension(AImage.GetWidth()), CheckedDimension(AImage.GetHeight()));
    mask->Attributes()->AddItem("ColorSpace", TPdfName::CreateName("DeviceGray"));
    AppendFlateDecode(*mask);
    AppendIndexRows(AImage, mask->Stream());
    return mask;
}

// ---------------------------------------------------------------------------------------------
// Creating by name
// ---------------------------------------------------------------------------------------------

std::unique_ptr<TPdfImage> CreatePdfImage(const TPdfPicture& AImage, const std::string& ImageClassName,
                                          TPdfObjectMgr* ObjectMgr)
{
    const TPdfClass& found = PdfVandrelFindClass(ImageClassName);
    // A class without a factory yields null. The cast below passes null through, so this case ends
    // in the same error as a class of the wrong kind.
    std::unique_ptr<TPdfPersistent> instance = found.Construct ? found.Construct() : nullptr;
    auto* creator = dynamic_cast<TPdfImageCreator*>(instance.get());
    if (creator == nullptr)
        throw EError("AddImage --InvalidImageClassName:" + ImageClassName);
    // The creator still belongs to instance and is destroyed on return, while the image passes to
    // the caller. A creator that does not override the base conversion yields null here.
    return creator->CreateImage(AImage, ObjectMgr);
}

void PdfRegisterImageCreators()
{
    static const std::string kClassName = "TPdfBitmapImage";
    // The registry is asked each time instead of a static flag, which would block a new
    // registration after the registry was released. An unknown alias throws, and the empty handler
    // lets control go on to the registration.
    try {
        if (PdfVandrelFindClass("Pdf-Bitmap").ClassName == kClassName)
            return;
    } catch (const EClassNotFound&) {
    }
    PdfVandrelRegisterClassAlias(
        TPdfClass{kClassName, [] { return std::unique_ptr<TPdfPersistent>(std::make_unique<TPdfBitmapImage>()); }},
        "Pdf-Bitmap");
}
