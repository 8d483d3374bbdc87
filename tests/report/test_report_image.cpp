// The picture item: stretched, proportional and natural-size drawing, shared and non-shared
// image objects, and the picture setter's rule.
#include "print_fixture.h"

#include "PdfClock.h"

namespace {

const QString LogoPath = QStringLiteral(ORVANTA_SOURCE_DIR "/patient_report/resources/logo.jpg");

// The report window's logo: 112 x 112 at page position (552, 16) on a page 842 high.
struct LogoPage {
    // Member order matters: the panel and the image take their parents in their initialisers, so
    // the page has to be built first.
    TPRPage page;
    TPRLayoutPanel* panel = new TPRLayoutPanel(&page);
    TPRImage* image = new TPRImage(panel);
    LogoPage()
    {
        page.resize(760, 842);
        panel->setGeometry(48, 16, 664, 652);
        image->setObjectName(QStringLiteral("PRImage1"));
        // Relative to the panel, so the page position is 48 + 504 = 552 and 16 + 0 = 16. PDF
        // counts from the bottom, which puts the lower edge at 842 - 16 - 112 = 714.
        image->setGeometry(504, 0, 112, 112);
        image->SetPictureResource(LogoPath);
    }
};

TLoadedPicture Bitmap(int width, int height, QColor colour)
{
    TLoadedPicture picture;
    picture.Image = QImage(width, height, QImage::Format_RGB32);
    picture.Image.fill(colour);
    picture.Kind = pkBitmap;
    return picture;
}

} // namespace

TEST(ReportImage, DrawsTheLogoStretchedProportionalOrAtNaturalSize)
{
    struct Case {
        const char* file;
        bool stretch;
        bool proportional;
        const char* drawing;
    };
    // The cm operator carries width, height, left and bottom. Proportional drawing narrows the
    // width to 112 * 215 / 279, about 86. Natural size keeps 215 x 279 with the top edge in place,
    // so the bottom is 842 - 16 - 279 = 547, and the drawing is clipped to the item's rectangle,
    // which the picture overflows.
    const Case cases[] = {
        {"logo_stretched.pdf", true, false, "q\n112 0 0 112 552 714 cm\n/PRImage1 Do\nQ\n"},
        {"logo_proportional.pdf", true, true, "q\n86 0 0 112 552 714 cm\n/PRImage1 Do\nQ\n"},
        {"logo_natural.pdf", false, false, "q\n552 714 112 112 re\nW\nn\n215 0 0 279 552 547 cm\n/PRImage1 Do\nQ\n"},
    };
    for (const Case& c : cases) {
        LogoPage p;
        ASSERT_EQ(p.image->Picture().Image.size(), QSize(215, 279));
        p.image->SetStretch(c.stretch);
        p.image->SetProportional(c.proportional);
        PrintedDocument pdf;
        pdf.Print(p.page);
        const std::string bytes = pdf.SaveAndCheck(c.file);
        EXPECT_NE(bytes.find(c.drawing), std::string::npos) << c.file;
        EXPECT_EQ(CountOf(bytes, "/Subtype /Image"), 1) << c.file;
        EXPECT_NE(bytes.find("/PRImage1 "), std::string::npos);
        const ToolResult images = RunTool("pdfimages -list '" + pdf.Path() + "'");
        EXPECT_EQ(images.ExitCode, 0);
        EXPECT_NE(images.Output.find("image     215   279  rgb     3   8"), std::string::npos) << images.Output;
    }
}

TEST(ReportImage, SharedImageIsMadeOnceNonSharedOncePerPrint)
{
    LogoPage shared;
    PrintedDocument once;
    once.Print(shared.page);
    once.Print(shared.page);
    const std::string sharedBytes = once.SaveAndCheck("image_shared.pdf");
    EXPECT_EQ(CountOf(sharedBytes, "/Subtype /Image"), 1);
    EXPECT_EQ(CountOf(sharedBytes, "/PRImage1 Do"), 2);

    // Fixes the start number that is appended to the item name, so the object names can be
    // predicted. A range of 65534 gives 0 to 65533, hence PRImage1 followed by 65533 for the first
    // print.
    SetRandomForTesting([](std::uint32_t range) {
        EXPECT_EQ(range, 65534u);
        return 65533u; // the highest start number
    });
    LogoPage own;
    own.image->SetSharedImage(false);
    PrintedDocument twice;
    twice.Print(own.page);
    twice.Print(own.page);
    const std::string ownBytes = twice.SaveAndCheck("image_not_shared.pdf");
    // An empty function takes the hook out again, so later tests don't get the fixed number.
    SetRandomForTesting({});
    EXPECT_EQ(CountOf(ownBytes, "/Subtype /Image"), 2);
    EXPECT_EQ(CountOf(ownBytes, "/PRImage165533 Do"), 1);
    EXPECT_EQ(CountOf(ownBytes, "/PRImage165534 Do"), 1); // the next free number
    const ToolResult images = RunTool("pdfimages -list '" + twice.Path() + "'");
    EXPECT_EQ(CountOf(images.Output, "image     215   279"), 2) << images.Output;
}

TEST(ReportImage, ItemWithoutPicturePrintsNothing)
{
    TPRPage page;
    auto* panel = new TPRLayoutPanel(&page);
    auto* image = new TPRImage(panel);
    image->setObjectName(QStringLiteral("Empty"));
    PrintedDocument pdf;
    pdf.Print(page);
    const std::string bytes = pdf.SaveAndCheck("image_none.pdf");
    EXPECT_EQ(bytes.find("/Subtype /Image"), std::string::npos);
    EXPECT_EQ(bytes.find(" Do\n"), std::string::npos);
}

TEST(ReportImage, SetPictureTakesOnlyBitmaps)
{
    TPRImage image;
    const TLoadedPicture jpeg = LoadPictureFile(LogoPath);
    ASSERT_EQ(jpeg.Kind, pkJpeg);
    // A known picture goes in first, so the check after the refusal can tell a kept picture from a
    // cleared one.
    image.SetPicture(Bitmap(4, 3, Qt::red));
    try {
        image.SetPicture(jpeg);
        FAIL();
    } catch (const EError& e) {
        EXPECT_STREQ(e.what(), "only bitmap image is allowed.");
    }
    EXPECT_EQ(image.Picture().Image.size(), QSize(4, 3));
    image.SetPicture(TLoadedPicture{}); // none empties the item
    EXPECT_TRUE(image.Picture().Image.isNull());
}

TEST(ReportImage, ProportionalBounds)
{
    TPRImage image;
    int w = 112, h = 112;
    image.CalcProportionalBounds(w, h); // no picture: unchanged
    EXPECT_EQ(std::pair(w, h), std::pair(112, 112));

    struct Case {
        int pictureW, pictureH, w, h, expectedW, expectedH;
    };
    // The side that runs out first sets the scale: 200 x 100 in 50 x 50 gives 50 x 25. Smaller
    // pictures are enlarged, as 10 x 10 in 30 x 40 gives 30 x 30, and 3 x 2 at width 5 has a
    // height of 3.33, which becomes 3.
    for (const Case c : {Case{215, 279, 112, 112, 86, 112}, Case{200, 100, 50, 50, 50, 25},
                         Case{10, 10, 30, 40, 30, 30}, Case{3, 2, 5, 100, 5, 3}}) {
        image.SetPicture(Bitmap(c.pictureW, c.pictureH, Qt::black));
        // The call overwrites both arguments, so the box is set again for each case.
        w = c.w;
        h = c.h;
        image.CalcProportionalBounds(w, h);
        EXPECT_EQ(std::pair(w, h), std::pair(c.expectedW, c.expectedH)) << c.pictureW << "x" << c.pictureH;
    }
}

TEST(ReportImage, PictureResourceSetByNameLoadsAnyFormat)
{
    TPRImage image;
    // setProperty returns true only for a declared property; an unknown name would become a
    // dynamic property and return false. This route accepts the JPEG that SetPicture refuses.
    EXPECT_TRUE(image.setProperty("PictureResource", LogoPath));
    EXPECT_TRUE(image.setProperty("SharedImage", false));
    EXPECT_TRUE(image.setProperty("Stretch", false));
    EXPECT_TRUE(image.setProperty("Proportional", true));
    EXPECT_EQ(image.Picture().Kind, pkJpeg);
    EXPECT_EQ(image.Picture().Image.size(), QSize(215, 279));
    EXPECT_FALSE(image.SharedImage());
    EXPECT_FALSE(image.Stretch());
    EXPECT_TRUE(image.Proportional());
    EXPECT_THROW(image.SetPictureResource(QStringLiteral(ORVANTA_TEST_TMP "/missing.jpg")), EError);
    // A failed load leaves the previous picture in the item.
    EXPECT_EQ(image.Picture().Image.size(), QSize(215, 279));
}
