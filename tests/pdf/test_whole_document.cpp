// A document of several pages with every standard font, underlines, wrapped and rotated text,
// Spanish accents, a compressed page and an image, saved to a file and read back by
// independent PDF readers.
#include "document_testing.h"

#include <gmock/gmock.h>

#include <sstream>

using namespace document_testing;
using ::testing::HasSubstr;

namespace {

// Builds documents through the canvas, saves them and checks what separate command-line readers
// report about the files. One table of fonts drives both sides of the large test: it chooses the
// fonts and lines drawn on the first page, and later gives the texts and font names the readers
// must find. The large test goes page by page, checks the cross-reference offsets, and only then
// runs the tools on the saved file. The smaller test does the same for image names that need
// escaping.
struct FontLine {
    const char* Alias;
    const char* BaseFont;
};

// The alias is what SetFont takes, and the base font is the name a reader reports. A row added
// here is drawn and expected without further changes, but the twelve rows already reach down to
// 760 - 12 * 20 = 520 on the page.
constexpr FontLine kFonts[] = {
    {"Arial", "Helvetica"},
    {"Arial-Bold", "Helvetica-Bold"},
    {"Arial-Italic", "Helvetica-Oblique"},
    {"Arial-BoldItalic", "Helvetica-BoldOblique"},
    {"FixedWidth", "Courier"},
    {"FixedWidth-Bold", "Courier-Bold"},
    {"FixedWidth-Italic", "Courier-Oblique"},
    {"FixedWidth-BoldItalic", "Courier-BoldOblique"},
    {"Times-Roman", "Times-Roman"},
    {"Times-Bold", "Times-Bold"},
    {"Times-Italic", "Times-Italic"},
    {"Times-BoldItalic", "Times-BoldItalic"},
};

// Used for drawing and for checking, so both sides stay equal. The colon after the alias keeps
// "Arial" from being found in the line of "Arial-Bold".
std::string FontLineText(const FontLine& font) { return std::string(font.Alias) + ": pequeño corazón año"; }

class WholeDocumentTest : public DocumentTest {};

} // namespace

TEST_F(WholeDocumentTest, SeveralPagesAreReadBackByIndependentReaders)
{
    TPdfCanvas& canvas = StartDocument(/*useOutlines=*/true);

    // Page 1: one line in each of the twelve fonts, underlined every other line.
    canvas.SetFont("Arial-Bold", 16);
    canvas.TextRect({40, 800, 556, 780}, "Evaluación nutricional", paCenter, true);
    float top = 760;
    bool underline = false;
    for (const FontLine& font : kFonts) {
        canvas.SetFont(font.Alias, 12);
        canvas.SetRGBFillColor(underline ? 0x00800000 : 0);
        canvas.Attribute()->FFontUnderline = underline;
        // Each box is 16 points high and the next starts 20 lower, so neighbouring lines stay 4
        // points apart.
        canvas.TextRect({40, top, 556, top - 16}, FontLineText(font), paLeftJustify, false);
        underline = !underline;
        top -= 20;
    }
    // The twelfth line was drawn underlined, so the attribute is still on at this point.
    canvas.Attribute()->FFontUnderline = false;

    // Page 2, compressed: a wrapped paragraph and rotated text.
    Doc.SetCompressionMethod(cmFlateDecode);
    Doc.AddPage();
    // The rotated text stands at x = 700, which is beyond the 595 points of an A4 page.
    canvas.SetPageWidth(760);
    canvas.SetFont("Times-Roman", 11);
    canvas.SetLeading(14);
    // The CR LF forces the second sentence onto its own line, where it fits whole. That is why it
    // can be searched for below as one string, while the wrapped sentence is checked by single
    // words.
    canvas.MultilineTextRect({40, 800, 300, 600},
                             "Recomendación: aumentar la ingesta de proteínas y reducir los azúcares añadidos.\r\n"
                             "Próxima revisión en seis semanas.",
                             true);
    canvas.TextOutRotatedUp(700, 100, "Texto girado");

    // Page 3: an image and underlined wrapped text.
    Doc.SetCompressionMethod(cmNone);
    Doc.AddPage();
    Doc.AddXObject("Logo", MakeImage(Doc));
    canvas.DrawXObject(40, 700, 100, 100, "Logo");
    canvas.DrawXObjectEx(200, 700, 100, 100, 220, 720, 50, 50, "Logo");
    canvas.SetFont("Arial", 10);
    canvas.SetLeading(12);
    canvas.Attribute()->FFontUnderline = true;
    canvas.MultilineTextRect({40, 650, 200, 500}, "Notas del profesional con subrayado", true);

    const std::string path = std::string(ORVANTA_TEST_TMP) + "/whole_document.pdf";
    WriteFile(path, Save());
    const std::string file = ReadBytes(path);
    // Checked on the bytes read back from disk and before the tools run, because readers often
    // rebuild a wrong table quietly and would hide the mistake.
    ExpectXrefMatchesFile(file);

    const ToolResult check = RunTool("qpdf --check '" + path + "'");
    // qpdf also ends with a nonzero code for mere warnings, so zero demands more than a readable
    // file.
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
    EXPECT_THAT(check.Output, HasSubstr("No syntax or stream encoding errors found"));

    const ToolResult info = RunTool("pdfinfo '" + path + "'");
    EXPECT_EQ(info.ExitCode, 0) << info.Output;
    EXPECT_THAT(info.Output, HasSubstr("Producer:        Quenbrel version 0.9"));
    EXPECT_THAT(info.Output, HasSubstr("Pages:           3"));
    EXPECT_THAT(info.Output, HasSubstr("PDF version:     1.2"));

    // The final dash sends the text to standard output, and UTF-8 makes it comparable with the
    // literals in this source.
    const ToolResult text = RunTool("pdftotext -enc UTF-8 '" + path + "' -");
    EXPECT_EQ(text.ExitCode, 0) << text.Output;
    EXPECT_THAT(text.Output, HasSubstr("Evaluación nutricional"));
    for (const FontLine& font : kFonts)
        EXPECT_THAT(text.Output, HasSubstr(FontLineText(font)));
    for (const char* words : {"Recomendación:", "proteínas", "añadidos.", "Próxima revisión en seis semanas.",
                              "Texto girado", "Notas del"})
        EXPECT_THAT(text.Output, HasSubstr(words));

    const ToolResult fonts = RunTool("pdffonts '" + path + "'");
    EXPECT_EQ(fonts.ExitCode, 0) << fonts.Output;
    std::istringstream lines(fonts.Output);
    std::string line;
    std::vector<std::string> listed;
    std::getline(lines, line); // column titles
    std::getline(lines, line); // rule
    // The name is the first column and holds no blank, so cutting at the first space is enough.
    while (std::getline(lines, line))
        if (!line.empty())
            listed.push_back(line.substr(0, line.find(' ')));
    std::vector<std::string> expected;
    for (const FontLine& font : kFonts)
        expected.push_back(font.BaseFont);
    // The match is exact in number as well as in names. Times-Roman and Arial are used again on
    // later pages, so a second font object for either would be listed twice and fail here.
    EXPECT_THAT(listed, ::testing::UnorderedElementsAreArray(expected)) << fonts.Output;

    const ToolResult images = RunTool("pdfimages -list '" + path + "'");
    EXPECT_EQ(images.ExitCode, 0) << images.Output;
    // The columns are type, width, height, colour, components and bits per component: one pixel of
    // RGB with 8 bits each.
    EXPECT_THAT(images.Output, HasSubstr("image       1     1  rgb     3   8"));
}

// A name with blanks or delimiters is escaped alike where the page lists the image and where the
// content draws it, so readers find every image.
TEST_F(WholeDocumentTest, ImageNamesWithDelimitersAreFoundByReaders)
{
    TPdfCanvas& canvas = StartDocument();
    // A blank, a slash, parentheses and the escape sign itself each need escaping in a PDF name.
    // The last name needs none and serves as the plain case.
    const std::vector<std::string> names = {"Im 1", "fotos/2024", "a(b)", "n#5", "Logo"};
    float x = 40;
    for (const std::string& name : names) {
        Doc.AddXObject(name, MakeImage(Doc));
        // Images are 50 wide and 60 apart, so none covers another.
        canvas.DrawXObject(x, 700, 50, 50, name);
        x += 60;
    }
    // Read this as "Im", the escaped blank #20, then the digit 1. An escape takes exactly two hex
    // digits.
    EXPECT_THAT(Content(), HasSubstr("/Im#201 Do\n"));
    EXPECT_THAT(Content(), HasSubstr("/a#28b#29 Do\n"));

    const std::string path = SaveFile("image_names.pdf");
    RunReader("qpdf --check '" + path + "'");
    const ToolResult images = RunReader("pdfimages -list '" + path + "'");
    // Two heading lines plus one line for each of the five images make seven line ends.
    EXPECT_EQ(std::count(images.Output.begin(), images.Output.end(), '\n'), 2 + names.size()) << images.Output;
    const ToolResult draw = RunReader("mutool draw -o /dev/null '" + path + "'");
    // A renderer can report a problem and still finish the page, so its messages are searched as
    // well.
    EXPECT_THAT(draw.Output, ::testing::Not(HasSubstr("error")));
}
