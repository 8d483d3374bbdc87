// Pictures into image XObjects: DeviceRGB with and without soft mask, Indexed colour tables,
// wide rows, and creating creators by name.
#include "PdfFonts.h"
#include "PdfImages.h"
#include "PdfXref.h"
#include "pdf_object_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Takes int so that values above 0x7F need no cast in the lists. Bytes are appended one by one, so
// zeros stay in the string, where a C string would end at the first of them.
std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int v : values)
        bytes.push_back(char(v));
    return bytes;
}

// Channels are 16 bits wide, 0 to 0xFFFF, and alpha defaults to fully opaque. A test that wants a
// soft mask has to pass a smaller alpha.
TPdfPixel Pixel(int r, int g, int b, int a = 0xFFFF)
{
    return TPdfPixel{std::uint16_t(r), std::uint16_t(g), std::uint16_t(b), std::uint16_t(a)};
}

// Index 0 is black and index 1 white. Having only two entries, it also serves as a palette that is
// shorter than its pixel format allows.
const std::vector<TPdfRGB> kBlackWhite = {{0, 0, 0}, {255, 255, 255}};

TEST(BitmapImage, OpaqueDirectColourBecomesDeviceRgbWithHighBytesAsSamples)
{
    // 16-bit channels: only the high byte reaches the PDF.
    const TPdfMemoryPicture picture(3, 2, {Pixel(0xFF00, 0x00FF, 0x1234), Pixel(0, 0, 0), Pixel(0xFFFF, 0xFFFF, 0xFFFF),
                                           Pixel(0x0100, 0x0200, 0x0300), Pixel(0x8000, 0x8000, 0x8000), Pixel(1, 2, 3)});
    TPdfXref xref;
    TPdfBitmapImage creator;
    auto image = creator.CreateImage(picture, &xref);

    // Length still reads 0 although the samples are already in the stream, so this is the
    // dictionary as it stands before the image is written to a file. Entry order counts in the
    // comparison.
    EXPECT_EQ(Written(*image->Attributes()), "<<\r\n/Length 0\r\n/Filter [/FlateDecode ]\r\n/Type /XObject\r\n"
                                             "/Subtype /Image\r\n/ColorSpace /DeviceRGB\r\n/Width 3\r\n/Height 2\r\n"
                                             "/BitsPerComponent 8\r\n>>");
    // Each channel is cut, not rounded: 0x1234 gives 0x12, 0x00FF gives 0, and the last pixel (1,
    // 2, 3) becomes black. Rows follow each other from the top without padding.
    const std::string expected = Bytes({0xFF, 0x00, 0x12, 0, 0, 0, 0xFF, 0xFF, 0xFF, 1, 2, 3, 0x80, 0x80, 0x80, 0, 0, 0});
    // The stream holds plain samples even though the dictionary already names FlateDecode;
    // compression is not done by CreateImage.
    EXPECT_EQ(image->Stream().Bytes(), expected);
    EXPECT_EQ(ReaderSamples(*image), expected);
    EXPECT_EQ(xref.GetItemCount(), 1) << "an opaque picture registers no soft mask";
}

TEST(BitmapImage, TransparencyAddsAnIndirectDeviceGraySoftMaskOfTheAlphaBytes)
{
    // The four alphas are 0, 0x8080, the default 0xFFFF and 0xFFFE. Their high bytes give the mask
    // 00 80 FF FF, so the last pixel ends up opaque after all.
    const TPdfMemoryPicture picture(2, 2, {Pixel(0xFFFF, 0, 0, 0), Pixel(0, 0xFFFF, 0, 0x8080), Pixel(0, 0, 0xFFFF),
                                           Pixel(0x4000, 0x4000, 0x4000, 0xFFFE)});
    TPdfXref xref;
    auto image = TPdfBitmapImage().CreateImage(picture, &xref);

    EXPECT_EQ(Written(*image->Attributes()), "<<\r\n/Length 0\r\n/Filter [/FlateDecode ]\r\n/Type /XObject\r\n"
                                             "/Subtype /Image\r\n/ColorSpace /DeviceRGB\r\n/SMask 1 0 R\r\n/Width 2\r\n"
                                             "/Height 2\r\n/BitsPerComponent 8\r\n>>");
    // Entry 0 and the mask: CreateImage registers the mask itself, while the image is handed to
    // the caller unregistered.
    ASSERT_EQ(xref.GetItemCount(), 2);
    auto* mask = dynamic_cast<TPdfImage*>(xref.GetObject(1));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(Written(*mask->Attributes()), "<<\r\n/Length 0\r\n/Filter [/FlateDecode ]\r\n/Type /XObject\r\n"
                                            "/Subtype /Image\r\n/Width 2\r\n/Height 2\r\n/BitsPerComponent 8\r\n"
                                            "/ColorSpace /DeviceGray\r\n>>");
    EXPECT_EQ(ReaderSamples(*mask), Bytes({0x00, 0x80, 0xFF, 0xFF}));
    // The colours are not multiplied by alpha: the fully transparent first pixel keeps its red,
    // and the half transparent second one its full green.
    EXPECT_EQ(ReaderSamples(*image), Bytes({0xFF, 0, 0, 0, 0xFF, 0, 0, 0, 0xFF, 0x40, 0x40, 0x40}));
}

TEST(BitmapImage, PalettePicturesBecomeIndexedImagesWithFullColourTables)
{
    // tableStart is the beginning of the hexadecimal colour table. For the two short palettes it
    // reaches one entry past their end, to show that the rest is filled with black.
    struct Case {
        const char* name;
        TPdfPixelFormat format;
        std::vector<TPdfRGB> palette;
        std::vector<std::uint8_t> indexes;
        const char* tableStart;
    };
    std::vector<TPdfRGB> greys(256);
    for (int i = 0; i < 256; ++i)
        greys[std::size_t(i)] = {std::uint8_t(i), std::uint8_t(i), std::uint8_t(i)};
    const Case cases[] = {
        {"1 bit black and white", pf1bit, kBlackWhite, {1, 0, 0, 1}, "<000000 FFFFFF 000000 "},
        // A coloured palette: the samples stay the indexes, not the red values.
        {"4 bit colours", pf4bit, {{0x12, 0x34, 0x56}, {0xFF, 0, 0}, {0, 0xAB, 0xCD}}, {1, 2, 0, 1}, "<123456 FF0000 00ABCD 000000 "},
        {"8 bit greys", pf8bit, greys, {0, 127, 200, 255}, "<000000 010101 020202 "},
    };
    // These tests run without the ImageRegistry fixture, so the creator has to be registered here
    // before it can be found by name.
    PdfRegisterImageCreators();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPdfMemoryPicture picture(2, 2, c.format, c.palette, c.indexes);
        TPdfXref xref;
        auto image = CreatePdfImage(picture, "Pdf-Bitmap", &xref);
        ASSERT_NE(image, nullptr);

        TPdfArray* colourSpace = image->Attributes()->PdfArrayByName("ColorSpace");
        ASSERT_NE(colourSpace, nullptr);
        const std::string written = Written(*colourSpace);
        EXPECT_THAT(written, StartsWith(std::string("[/Indexed /DeviceRGB 255 ") + c.tableStart));
        // After the prefix come "<", 256 entries of six hex digits and a space (1792 characters),
        // ">" and " ]". The size is therefore the same for a palette of two colours as for one of
        // 256.
        EXPECT_EQ(written.size(), std::string("[/Indexed /DeviceRGB 255 ").size() + 1 + 256 * 7 + 1 + 2);
        EXPECT_THAT(written, testing::EndsWith(" > ]"));
        EXPECT_THAT(Written(*image->Attributes()),
                    HasSubstr("/Type /XObject\r\n/Subtype /Image\r\n/ColorSpace [/Indexed"));
        // Also 8 bits for the 1 and 4 bit pictures: each index is stored in a byte of its own, not
        // packed.
        EXPECT_THAT(Written(*image->Attributes()), testing::EndsWith("/Width 2\r\n/Height 2\r\n/BitsPerComponent 8\r\n>>"));
        EXPECT_EQ(ReaderSamples(*image), std::string(c.indexes.begin(), c.indexes.end()));
        EXPECT_EQ(image->Attributes()->ValueByName("SMask"), nullptr);
        EXPECT_EQ(xref.GetItemCount(), 1);
    }
}

TEST(BitmapImage, ColourTableErrors)
{
    TPdfBitmapImage creator;
    const TPdfMemoryPicture direct(1, 1, {Pixel(0, 0, 0)});
    const TPdfMemoryPicture fourBit(1, 1, pf4bit, kBlackWhite, {0});
    const TPdfMemoryPicture noPalette(1, 1, pf8bit, {}, {0});
    // Called directly, CreateIndexedColorArray takes neither direct colour nor a 4 bit palette.
    // CreateImage does accept 4 bit pictures, as the test above shows, so this limit belongs to
    // the method alone.
    for (const TPdfPicture* picture : {static_cast<const TPdfPicture*>(&direct), static_cast<const TPdfPicture*>(&fourBit)}) {
        try {
            creator.CreateIndexedColorArray(*picture);
            ADD_FAILURE() << "no error";
        } catch (const EPdfInvalidImageFormat& error) {
            EXPECT_STREQ(error.what(), "only 8 bit color image is allowed.");
        }
    }
    TPdfXref xref;
    // The unary plus turns each lambda into a function pointer. Two lambdas never share a type,
    // and the list needs one; this is also why the first takes a table it does not use.
    for (const auto call : {+[](TPdfBitmapImage& c, const TPdfPicture& p, TPdfXref&) { c.CreateIndexedColorArray(p); },
                            +[](TPdfBitmapImage& c, const TPdfPicture& p, TPdfXref& x) { c.CreateImage(p, &x); }}) {
        try {
            call(creator, noPalette, xref);
            ADD_FAILURE() << "no error";
        } catch (const EPdfInvalidImageFormat& error) {
            EXPECT_STREQ(error.what(), "failed to get Palette..");
        }
    }
    EXPECT_EQ(xref.GetItemCount(), 1);
}

// A toolkit picture that fails while its pixels are read.
class TFailingPicture : public TPdfMemoryPicture {
public:
    // Both pixels are transparent, so the picture needs a soft mask, and the first row can be read
    // before the second one fails.
    TFailingPicture() : TPdfMemoryPicture(1, 2, {Pixel(0, 0, 0, 0), Pixel(0, 0, 0, 0)}) {}
    void ReadPixelRow(int y, TPdfPixel* pixels) const override
    {
        if (y == 1)
            throw EError("cannot read the picture");
        TPdfMemoryPicture::ReadPixelRow(y, pixels);
    }
};

TEST(BitmapImage, FailuresRegisterNothing)
{
    TPdfXref xref;
    // The table must hold nothing but entry 0 afterwards. A mask registered before all rows were
    // read would stay behind as an object that no image refers to.
    EXPECT_THROW(TPdfBitmapImage().CreateImage(TFailingPicture(), &xref), EError);
    EXPECT_EQ(xref.GetItemCount(), 1);

    // A soft mask has to be an indirect object; without a manager there is nowhere to put it.
    const TPdfMemoryPicture transparent(1, 1, {Pixel(0, 0, 0, 0)});
    EXPECT_THROW(TPdfBitmapImage().CreateImage(transparent, nullptr), EPdfInvalidOperation);
    const TPdfMemoryPicture opaque(1, 1, {Pixel(0, 0, 0)});
    // An opaque picture has nothing to register, so it converts without a table.
    EXPECT_NE(TPdfBitmapImage().CreateImage(opaque, nullptr), nullptr);
}

// mutool and poppler draw nothing of an image with /Width 0 or /Height 0; such a picture is
// refused before anything is made.
TEST(BitmapImage, PicturesWithoutPixelsAreRefused)
{
    PdfRegisterImageCreators();
    TPdfXref xref;
    const TPdfMemoryPicture none(0, 0, std::vector<TPdfPixel>{});
    const TPdfMemoryPicture noRows(100, 0, std::vector<TPdfPixel>{});
    const TPdfMemoryPicture noColumns(0, 100, std::vector<TPdfPixel>{});
    const TPdfMemoryPicture noPaletteRows(4, 0, pf8bit, kBlackWhite, {});
    // Picture is a reference, so the pictures have to be named variables that outlive the array.
    // Size is the part of the message that differs between the cases.
    const struct {
        const TPdfPicture& Picture;
        const char* Size;
    } cases[] = {{none, "0 x 0"}, {noRows, "100 x 0"}, {noColumns, "0 x 100"}, {noPaletteRows, "4 x 0"}};
    for (const auto& c : cases) {
        try {
            CreatePdfImage(c.Picture, "Pdf-Bitmap", &xref);
            ADD_FAILURE() << "no error for " << c.Size;
        } catch (const EPdfInvalidImageFormat& error) {
            EXPECT_EQ(error.Message(), std::string("CreateImage --the picture is ") + c.Size +
                                           " pixels; an image needs at least one pixel each way.");
        }
    }
    // CreateMaskStream can be called without CreateImage and has to refuse an empty picture
    // itself.
    EXPECT_THROW(TPdfBitmapImage().CreateMaskStream(TPdfMemoryPicture(0, 3, pf8bit, kBlackWhite, {})),
                 EPdfInvalidImageFormat);
    EXPECT_EQ(xref.GetItemCount(), 1);
}

TEST(BitmapImage, RowsWiderThan32768PixelsConvertWhole)
{
    // Above 32768, so a row length or column index held in a signed 16 bit integer would overflow.
    // Marking the last pixel of a row shows whether the row was converted to its very end.
    constexpr int kWidth = 40000;
    std::vector<std::uint8_t> indexes(2 * kWidth, 0);
    indexes[kWidth - 1] = 1;     // last pixel of the first row
    indexes[2 * kWidth - 1] = 1; // last pixel of the second row
    TPdfXref xref;
    auto indexed = TPdfBitmapImage().CreateImage(TPdfMemoryPicture(kWidth, 2, pf1bit, kBlackWhite, indexes), &xref);
    EXPECT_EQ(indexed->Stream().Bytes(), std::string(indexes.begin(), indexes.end()));

    std::vector<TPdfPixel> pixels(2 * kWidth, Pixel(0, 0, 0));
    // A single pixel that is not opaque is enough to require a mask, and here it is the last one
    // of 80000, so the search for transparency has to cover the whole picture.
    pixels.back() = Pixel(0xFFFF, 0xFFFF, 0xFFFF, 0x7FFF);
    auto direct = TPdfBitmapImage().CreateImage(TPdfMemoryPicture(kWidth, 2, pixels), &xref);
    const std::string& samples = direct->Stream().Bytes();
    ASSERT_EQ(samples.size(), std::size_t(3 * 2 * kWidth));
    // The blue byte of the last black pixel, followed by the three bytes of the white one.
    EXPECT_EQ(samples.substr(samples.size() - 4), Bytes({0, 0xFF, 0xFF, 0xFF}));
    // The mask is object 1 because the indexed image made earlier with the same table registered
    // nothing.
    auto* mask = dynamic_cast<TPdfImage*>(xref.GetObject(1));
    ASSERT_NE(mask, nullptr);
    std::string alpha(2 * kWidth, char(0xFF));
    alpha.back() = 0x7F;
    EXPECT_EQ(mask->Stream().Bytes(), alpha);
}

TEST(BitmapImage, ConvertingTwiceGivesEqualIndependentImages)
{
    const TPdfMemoryPicture picture(2, 1, {Pixel(0x1000, 0x2000, 0x3000, 0), Pixel(0, 0, 0)});
    PdfRegisterImageCreators();
    TPdfXref xref;
    auto first = CreatePdfImage(picture, "Pdf-Bitmap", &xref);
    auto second = CreatePdfImage(picture, "Pdf-Bitmap", &xref);
    EXPECT_NE(first.get(), second.get());
    // Each has its own soft mask, objects 1 and 2.
    std::string firstText = Written(*first);
    // The 12 is the length of "/SMask 1 0 R". After the swap the texts must match entirely, so the
    // mask number is the only difference allowed. Were the entry absent, replace would throw and
    // fail the test.
    firstText.replace(firstText.find("/SMask 1 0 R"), 12, "/SMask 2 0 R");
    EXPECT_EQ(firstText, Written(*second));
}

class ImageRegistry : public ::testing::Test {
protected:
    // The fonts are registered too because one test needs a name that the registry knows but that
    // belongs to no image creator.
    void SetUp() override
    {
        PdfVandrelReleaseClasses();
        PdfRegisterStandardFonts();
        PdfRegisterImageCreators();
        PdfRegisterImageCreators(); // a second call registers nothing new
    }
    // Also removes the "Pdf-Nothing" class that one of the tests adds.
    void TearDown() override { PdfVandrelReleaseClasses(); }

    const TPdfMemoryPicture FPicture{1, 1, {Pixel(0xFFFF, 0, 0)}};
    TPdfXref FXref;
};

TEST_F(ImageRegistry, FindsTheBitmapCreatorByAliasOrClassNameInAnyCase)
{
    for (const char* name : {"Pdf-Bitmap", "PDF-BITMAP", "TPdfBitmapImage", "tpdfbitmapimage"}) {
        auto image = CreatePdfImage(FPicture, name, &FXref);
        ASSERT_NE(image, nullptr) << name;
        EXPECT_EQ(image->Stream().Bytes(), Bytes({0xFF, 0, 0})) << name;
    }
}

// Two different failures: "Arial" is found but its class makes no images, which gives an error
// carrying the name, while "Pdf-Jpeg" is not in the registry at all and fails in the lookup.
TEST_F(ImageRegistry, RefusesNamesThatAreNoImageCreators)
{
    try {
        CreatePdfImage(FPicture, "Arial", &FXref);
        ADD_FAILURE() << "no error";
    } catch (const EError& error) {
        EXPECT_STREQ(error.what(), "AddImage --InvalidImageClassName:Arial");
    }
    try {
        CreatePdfImage(FPicture, "Pdf-Jpeg", &FXref);
        ADD_FAILURE() << "no error";
    } catch (const EClassNotFound& error) {
        EXPECT_STREQ(error.what(), "No class was found");
    }
    // Neither refusal may leave an object behind in the caller's table.
    EXPECT_EQ(FXref.GetItemCount(), 1);
}

TEST_F(ImageRegistry, TheBaseCreatorMakesNothing)
{
    // Registers the base class under an alias of its own. The factory returns a pointer to
    // TPdfPersistent, the type under which the registry constructs all its classes.
    PdfVandrelRegisterClassAlias(
        TPdfClass{"TPdfImageCreator", [] { return std::unique_ptr<TPdfPersistent>(std::make_unique<TPdfImageCreator>()); }},
        "Pdf-Nothing");
    // Null here is a result and not an error, so code that calls CreatePdfImage with a name of
    // free choice has to be ready for it.
    EXPECT_EQ(CreatePdfImage(FPicture, "Pdf-Nothing", &FXref), nullptr);
}

} // namespace
