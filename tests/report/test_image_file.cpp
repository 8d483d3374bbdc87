// From picture files to image XObjects in a saved PDF: the QImage adapter, the logo and banner
// samples, and a document holding every kind of image checked by independent readers.
#include "PdfDoc.h"
#include "PdfFonts.h"
#include "PdfImages.h"
#include "PictureLoader.h"
#include "QtPicture.h"
#include "pdf_object_bytes.h"

#include <QFile>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Real artwork from the source tree. The tests below expect the logo to be 215 x 279 and the
// banner 538 x 73 with transparency, so replacing either file means changing those numbers.
const QString kLogo = QStringLiteral(ORVANTA_SOURCE_DIR "/patient_report/resources/logo.jpg");
const QString kBanner = QStringLiteral(ORVANTA_SOURCE_DIR "/app/resources/banner.png");

// The decoded pixels of a picture as packed bytes, in the order a PDF image holds them.
std::string PackedRows(const QImage& image, QImage::Format format, int bytesPerPixel)
{
    // QImage pads each scan line to a multiple of four bytes, so rows are copied one at a time
    // without the padding: a 215-pixel RGB row is 645 bytes in a line of 648.
    const QImage packed = image.convertToFormat(format);
    std::string bytes;
    for (int y = 0; y < packed.height(); ++y)
        bytes.append(reinterpret_cast<const char*>(packed.constScanLine(y)), std::size_t(packed.width() * bytesPerPixel));
    return bytes;
}

// The colour bytes and the alpha bytes of a picture with transparency, kept apart.
std::pair<std::string, std::string> ColourAndAlpha(const QImage& image)
{
    // RGBA8888 holds red, green, blue and alpha in that byte order on every platform and is not
    // premultiplied, so each group of four splits into three colour bytes and one alpha byte.
    const std::string rgba = PackedRows(image, QImage::Format_RGBA8888, 4);
    std::string colour, alpha;
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        colour.append(rgba, i, 3);
        alpha.push_back(rgba[i + 3]);
    }
    return {colour, alpha};
}

// Black except for two white pixels in opposite corners, so mirrored or flipped rows show. At nine
// pixels wide, the last column falls in a second byte of each row.
QImage Mono()
{
    QImage image(9, 3, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(0);
    image.setPixel(0, 0, 1);
    image.setPixel(8, 2, 1);
    return image;
}

// A 4-bit BMP file (Qt has no 4-bit image format of its own and reads it as Indexed8).
QByteArray FourBitBitmap()
{
    // Four pixels of four bits take two bytes, and BMP pads each row to four, hence the stride.
    constexpr int kWidth = 4, kHeight = 2, kColours = 16, kStride = 4;
    QByteArray bytes;
    // Appends the low bytes of a value, least significant first, as BMP fields are stored: put(40,
    // 4) gives 28 00 00 00.
    auto put = [&bytes](quint32 value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.append(char((value >> (8 * i)) & 0xFF));
    };
    // The pixels follow the 14-byte file header, the 40-byte information header and 16 palette
    // entries of four bytes: 118, which makes the whole file 118 + 4 * 2 = 126 bytes.
    const int pixelOffset = 14 + 40 + kColours * 4;
    bytes.append("BM");
    put(quint32(pixelOffset + kStride * kHeight), 4);
    put(0, 4);
    put(quint32(pixelOffset), 4);
    put(40, 4);
    put(kWidth, 4);
    // A positive height means that the rows are stored from the bottom up.
    put(kHeight, 4);
    put(1, 2);
    put(4, 2);
    put(0, 4);
    put(quint32(kStride * kHeight), 4);
    put(2835, 4);
    put(2835, 4);
    put(kColours, 4);
    put(0, 4);
    // Blue rises by 16 per entry while red falls from 255. Entry 1 is the value EF0010, written as
    // 10 00 EF 00, so no two entries share a colour.
    for (int i = 0; i < kColours; ++i)
        put(quint32((i * 16) | (255 - i * 16) << 16), 4); // blue, green, red, reserved
    // Rows bottom-up: the bottom row holds the indexes 15 14 13 12, the top row 0 1 2 3.
    bytes.append("\xFE\xDC\0\0\x01\x23\0\0", 8);
    return bytes;
}

TEST(QtPicture, MapsQtFormatsToPaletteOrDirectPictures)
{
    QImage indexed(2, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(250, 0, 0)});
    indexed.setPixel(0, 0, 1);
    indexed.setPixel(1, 0, 0);
    // Changing the copy's palette leaves the original's alone. The first pixel uses entry 1, the
    // one made transparent, so this picture must become a direct one with alpha 0.
    QImage seeThroughPalette = indexed;
    seeThroughPalette.setColor(1, qRgba(250, 0, 0, 0));
    QImage premultiplied(1, 1, QImage::Format_ARGB32_Premultiplied);
    premultiplied.fill(qRgba(128, 0, 0, 128)); // raw premultiplied value: red 255 at half alpha
    QImage wide(1, 1, QImage::Format_RGBA64);
    wide.setPixelColor(0, 0, QColor::fromRgba64(0x1234, 0x5678, 0x9ABC, 0xFFFF));

    struct Case {
        const char* name;
        QImage image;
        TPdfPixelFormat format;
        // Channels are 16 bits wide, and an 8-bit value is expected with its byte repeated: 250 is
        // FA and becomes FAFA, and half alpha, 128, becomes 8080.
        TPdfPixel first;
    };
    const Case cases[] = {
        {"mono", Mono(), pf1bit, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
        {"mono lsb", Mono().convertToFormat(QImage::Format_MonoLSB), pf1bit, {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}},
        {"indexed", indexed, pf8bit, {0xFAFA, 0, 0, 0xFFFF}},
        {"palette with transparency", seeThroughPalette, pfDirect, {0xFAFA, 0, 0, 0}},
        {"premultiplied alpha", premultiplied, pfDirect, {0xFFFF, 0, 0, 0x8080}},
        {"sixteen bits per channel", wide, pfDirect, {0x1234, 0x5678, 0x9ABC, 0xFFFF}},
        {"grey", QImage(1, 1, QImage::Format_Grayscale8), pfDirect, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TQtPicture picture(c.image);
        EXPECT_EQ(picture.GetWidth(), c.image.width());
        EXPECT_EQ(picture.GetHeight(), c.image.height());
        EXPECT_EQ(picture.GetPixelFormat(), c.format);
        // The grey image is never filled, so its pixel has no defined value to compare. A new
        // direct case with an opaque first pixel and no red would skip the pixel checks too.
        if (c.format == pfDirect && c.first.Alpha == 0xFFFF && c.first.Red == 0)
            continue; // only the format matters here
        // The call fills a whole row, so the buffer needs the picture's full width although only
        // the first pixel is compared.
        std::vector<TPdfPixel> row(std::size_t(c.image.width()));
        picture.ReadPixelRow(0, row.data());
        EXPECT_EQ(row[0].Red, c.first.Red);
        EXPECT_EQ(row[0].Green, c.first.Green);
        EXPECT_EQ(row[0].Blue, c.first.Blue);
        EXPECT_EQ(row[0].Alpha, c.first.Alpha);
    }

    const TQtPicture mono(Mono());
    ASSERT_EQ(mono.GetPalette().size(), 2u);
    std::vector<std::uint8_t> indexes(9);
    // The rows holding the two white pixels: index 1 must come first in the top row and last, from
    // the second byte, in the bottom one.
    for (const int y : {0, 2}) {
        mono.ReadIndexRow(y, indexes.data());
        EXPECT_EQ(indexes, (y == 0 ? std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 0}
                                   : std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0, 0, 0, 1}));
    }
}

// Fixture with a new PDF document for each test. Add is the common path: it wraps a QImage in the
// adapter, has an image object made from it and stores that in the document under a name, by which
// a page can then draw it.
class ImageFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdfRegisterStandardFonts();
        PdfRegisterImageCreators();
        FDoc.NewDoc();
    }

    // Loads, converts and registers the picture the way the report's image item does.
    TPdfImage* Add(const std::string& name, const QImage& picture)
    {
        // The document's cross-reference table is passed in because a picture with transparency
        // needs a second object, its soft mask, which the banner test looks up there.
        FDoc.AddXObject(name, CreatePdfImage(TQtPicture(picture), "Pdf-Bitmap", FDoc.GetXref()));
        // Null when nothing is stored under the name or when it is not an image.
        return dynamic_cast<TPdfImage*>(FDoc.GetXObject(name));
    }

    TPdfDoc FDoc;
};

TEST_F(ImageFile, TheLogoBecomesAnOpaqueDeviceRgbImageOfItsDecodedPixels)
{
    const QImage logo = LoadPictureFile(kLogo).Image;
    TPdfImage* image = Add("Logo", logo);
    ASSERT_NE(image, nullptr);
    TPdfDictionary* attributes = image->Attributes();
    EXPECT_EQ(attributes->PdfNameByName("ColorSpace")->Value(), "DeviceRGB");
    EXPECT_EQ(attributes->PdfNumberByName("Width")->Value(), 215);
    EXPECT_EQ(attributes->PdfNumberByName("Height")->Value(), 279);
    EXPECT_EQ(attributes->PdfNumberByName("BitsPerComponent")->Value(), 8);
    EXPECT_EQ(attributes->ValueByName("SMask"), nullptr);
    // 215 * 279 pixels of three bytes, with no padding between rows.
    EXPECT_EQ(image->Stream().Size(), 179955u);
    // Both sides start from the same decoded picture, so this checks the conversion to PDF
    // samples, not the JPEG decoding.
    EXPECT_EQ(ReaderSamples(*image), PackedRows(logo, QImage::Format_RGB888, 3));
}

TEST_F(ImageFile, TheBannerGetsASoftMaskOfItsAlphaBytesAndAnOpaqueCopyNone)
{
    const QImage banner = LoadPictureFile(kBanner).Image;
    TPdfImage* image = Add("Banner", banner);
    // The image has no object manager of its own; the document's table resolves the reference.
    const TPdfObject* reference = image->Attributes()->GetItems(5)->Value();
    // The entry is taken by position, which depends on the order of the attributes. Checking the
    // key makes a changed order fail here instead of following the wrong entry.
    ASSERT_EQ(image->Attributes()->GetItems(5)->GetKey(), "SMask");
    // The entry is only a reference holding an object number; the mask itself comes from the
    // table.
    ASSERT_EQ(reference->ObjectType(), otVirtualObject);
    auto* mask = dynamic_cast<TPdfImage*>(FDoc.GetXref()->GetObject(reference->ObjectNumber()));
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->Attributes()->PdfNameByName("ColorSpace")->Value(), "DeviceGray");
    EXPECT_EQ(mask->Attributes()->PdfNumberByName("Width")->Value(), 538);
    EXPECT_EQ(mask->Attributes()->PdfNumberByName("Height")->Value(), 73);
    // The colour bytes are expected as they are, not multiplied by alpha, since the mask carries
    // the transparency separately.
    const auto [colour, alpha] = ColourAndAlpha(banner);
    EXPECT_EQ(ReaderSamples(*mask), alpha);
    EXPECT_EQ(ReaderSamples(*image), colour);

    // The same pixels, all opaque, in a format that still has an alpha channel.
    QImage opaque = banner.convertToFormat(QImage::Format_ARGB32);
    // Sets alpha to 255 in every pixel and leaves the colours alone.
    for (int y = 0; y < opaque.height(); ++y)
        for (int x = 0; x < opaque.width(); ++x)
            opaque.setPixel(x, y, opaque.pixel(x, y) | 0xFF000000u);
    // The format can still hold transparency, so leaving out the mask has to follow from the pixel
    // values.
    ASSERT_TRUE(opaque.hasAlphaChannel());
    EXPECT_EQ(Add("Opaque", opaque)->Attributes()->ValueByName("SMask"), nullptr);
}

TEST_F(ImageFile, PalettePicturesBecomeIndexedImagesOfTheirIndexes)
{
    const TLoadedPicture fourBit = LoadPicture(FourBitBitmap());
    // Confirms that the picture arrives with its palette; otherwise the index checks below would
    // mean nothing.
    ASSERT_EQ(fourBit.Image.colorCount(), 16);
    TPdfImage* image = Add("FourBit", fourBit.Image);
    // One byte per index and the top row first, although the file packs two indexes per byte and
    // stores the bottom row first.
    EXPECT_EQ(ReaderSamples(*image), std::string("\x00\x01\x02\x03\x0F\x0E\x0D\x0C", 8));
    TPdfMemoryStream table;
    image->Attributes()->PdfArrayByName("ColorSpace")->WriteToStream(table);
    // The table is declared up to index 255 although the picture has 16 colours. The first entries
    // follow FourBitBitmap's formula: entry 2 has red 255 - 32 = DF and blue 32 = 20.
    EXPECT_THAT(std::string(table.View()), ::testing::StartsWith("[/Indexed /DeviceRGB 255 <FF0000 EF0010 DF0020 "));

    TPdfImage* mono = Add("Mono", Mono());
    // One-bit pictures are also widened to a byte per pixel, so the nine pixels of the top row
    // give nine bytes.
    EXPECT_EQ(ReaderSamples(*mono).substr(0, 9), std::string("\x01\0\0\0\0\0\0\0\0", 9));
}

TEST_F(ImageFile, DamagedPictureDataAddsNothing)
{
    QFile file(kLogo);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Enough of the file to be recognised as JPEG, but too little to decode.
    const QByteArray truncated = file.readAll().left(4000);
    // Counted before the attempt, so an object left behind by the failure would show as a
    // difference.
    const int objectsBefore = FDoc.GetXref()->GetItemCount();
    EXPECT_THROW(Add("Broken", LoadPicture(truncated).Image), EPdfInvalidImageFormat);
    EXPECT_EQ(FDoc.GetXObject("Broken"), nullptr);
    EXPECT_EQ(FDoc.GetXref()->GetItemCount(), objectsBefore);
}

TEST_F(ImageFile, EveryKindOfImageOpensInIndependentReaders)
{
    QImage grey(16, 8, QImage::Format_Indexed8);
    QList<QRgb> greys;
    for (int i = 0; i < 256; ++i)
        greys.append(qRgb(i, i, i));
    grey.setColorTable(greys);
    // The index x * 16 + y runs from 0 to 247, different for each pixel and within the 256 greys.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            grey.setPixel(x, y, uint(x * 16 + y));

    FDoc.AddPage();
    struct Drawn {
        const char* name;
        QImage image;
    };
    const Drawn drawn[] = {{"Logo", LoadPictureFile(kLogo).Image},
                           {"Banner", LoadPictureFile(kBanner).Image},
                           {"Mono", Mono()},
                           {"FourBit", LoadPicture(FourBitBitmap()).Image},
                           {"Grey", grey}};
    // PDF coordinates grow upwards and an image is placed by its lower left corner, so y drops by
    // the height before drawing and by a gap of 10 after it: the logo lands at 521, the banner at
    // 438 and the last picture at 395.
    float y = 800;
    for (const Drawn& d : drawn) {
        // The picture has to be in the document before the canvas draws it by name.
        Add(d.name, d.image);
        y -= float(d.image.height());
        FDoc.GetCanvas()->DrawXObject(20, y, float(d.image.width()), float(d.image.height()), d.name);
        y -= 10;
    }

    TPdfMemoryStream saved;
    FDoc.SaveToStream(saved);
    const std::string path = ORVANTA_TEST_TMP "/images.pdf";
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the tools open it.
    std::ofstream(path, std::ios::binary) << saved.Bytes();

    const ToolResult check = RunTool("qpdf --check '" + path + "'");
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
    const ToolResult info = RunTool("pdfinfo '" + path + "'");
    EXPECT_EQ(info.ExitCode, 0) << info.Output;
    EXPECT_EQ(RunTool("pdftotext '" + path + "' -").ExitCode, 0);

    // page num type width height color comp bpc enc ...: the kind, size, colour space, components
    // and bits of every image as the reader sees it, in drawing order.
    const ToolResult list = RunTool("pdfimages -list '" + path + "'");
    ASSERT_EQ(list.ExitCode, 0) << list.Output;
    std::istringstream lines(list.Output);
    std::string line;
    std::vector<std::string> seen;
    // Skips the column titles and the dashed line under them.
    for (int header = 0; header < 2 && std::getline(lines, line); ++header) {
    }
    while (std::getline(lines, line)) {
        // Splits on whitespace. The page and number are read only to reach the later columns, and
        // what follows the bit depth is ignored.
        std::istringstream fields(line);
        std::string page, num, type, width, height, colour, components, bits;
        fields >> page >> num >> type >> width >> height >> colour >> components >> bits;
        seen.push_back(type + " " + width + "x" + height + " " + colour + " " + components + " " + bits);
    }
    // Five pictures give six rows, because the banner's soft mask is listed as an image of its
    // own. The palette pictures must all show as index with one 8-bit component, whatever their
    // original depth.
    EXPECT_THAT(seen, ::testing::ElementsAre("image 215x279 rgb 3 8", "image 538x73 rgb 3 8", "smask 538x73 gray 1 8",
                                             "image 9x3 index 1 8", "image 4x2 index 1 8", "image 16x8 index 1 8"))
        << list.Output;
}

} // namespace
