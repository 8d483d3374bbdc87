// Names and notes as people type or paste them, printed through a report page and read back by
// the independent readers: composed and decomposed accents, right-to-left names, scripts that
// need shaping, CJK, emoji, tabs, control characters and the bytes a literal string escapes.
#include "print_fixture.h"

#include "PdfClock.h"

#include <gmock/gmock.h>

#include <QImage>
#include <QPainter>

#include <regex>

using testing::HasSubstr;
using namespace Qt::StringLiterals;

namespace {

struct ReportPage {
    TPRPage page;
    TPRLayoutPanel* panel = new TPRLayoutPanel(&page);
    TPRLabel* name = new TPRLabel(panel);
    TPRText* notes = new TPRText(panel);
    ReportPage()
    {
        page.resize(760, 842);
        panel->setGeometry(48, 16, 664, 652);
        name->setGeometry(0, 0, 600, 20);
        name->SetFontSize(14);
        notes->setGeometry(0, 40, 600, 300);
        notes->SetLeading(14);
    }
};

// The text pdftotext reads off the page in reading order, without the page break it ends with.
std::string ReadBack(const std::string& path)
{
    std::string text = RunTool("pdftotext -enc UTF-8 '" + path + "' -").Output;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\f'))
        text.pop_back();
    // pdftotext marks where a right-to-left or an embedded left-to-right stretch begins and ends
    // (U+202A to U+202C); the characters between are the text in its logical order.
    return std::regex_replace(text, std::regex("\xE2\x80[\xAA\xAB\xAC]"), "");
}

void CheckReaders(const std::string& path)
{
    RunReader("qpdf --check '" + path + "'");
    // This mutool is built without colour management and says so on every file.
    const ToolResult mutool = RunReader("mutool draw -q -o /dev/null '" + path + "'");
    EXPECT_EQ(std::regex_replace(mutool.Output, std::regex("warning: ICC support is not available\n"), ""), "") << path;
    const ToolResult gs = RunReader("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=nullpage '" + path + "'");
    EXPECT_EQ(gs.Output, "") << path;
}

// Where a line of text has ink, seen from above: for each pixel column between x0 and x1 (page
// points, two pixels each), whether it holds a dark pixel between y0 and y1.
std::vector<bool> InkColumns(const QImage& image, int x0, int x1, int y0, int y1)
{
    std::vector<bool> ink;
    for (int x = 2 * x0; x < 2 * x1; ++x) {
        bool dark = false;
        for (int y = 2 * y0; y < 2 * y1 && !dark; ++y)
            dark = x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 128;
        ink.push_back(dark);
    }
    return ink;
}

// The columns with ink in `a` that have none within four pixels (two points) in `b`:
// the page's standard font and the screen's stand-in for it draw the Latin letters a little apart.
std::vector<int> Unmatched(const std::vector<bool>& a, const std::vector<bool>& b)
{
    std::vector<int> lone;
    for (int x = 0; x < int(a.size()); ++x) {
        bool near = !a[x];
        for (int d = -4; d <= 4 && !near; ++d)
            near = x + d >= 0 && x + d < int(b.size()) && b[x + d];
        if (!near)
            lone.push_back(x);
    }
    return lone;
}

} // namespace

TEST(ReportScripts, NamesAsTypedReadBackInTheirLogicalOrder)
{
    struct Case {
        const char* Label;
        const char* Typed;    // as it reaches the report (UTF-8)
        const char* Read;     // what a reader gives back
        const char* Language; // fontconfig language a font must cover, or none
        bool Subset;          // drawn from an embedded subset
    };
    const Case cases[] = {
        {"spanish composed", "Jos\xC3\xA9 Mu\xC3\xB1oz", "Jos\xC3\xA9 Mu\xC3\xB1oz", nullptr, false},
        {"spanish decomposed", "Jose\xCC\x81 Mun\xCC\x83oz", "Jos\xC3\xA9 Mu\xC3\xB1oz", nullptr, false},
        {"vietnamese decomposed", "Nguye\xCC\x82\xCC\x83n Va\xCC\x86n", "Nguy\xE1\xBB\x85n V\xC4\x83n", "vi", true},
        {"hebrew", "\xD7\x93\xD7\x95\xD7\x93 \xD7\x91\xD7\x9F-\xD7\x92\xD7\x95\xD7\xA8\xD7\x99\xD7\x95\xD7\x9F",
         "\xD7\x93\xD7\x95\xD7\x93 \xD7\x91\xD7\x9F-\xD7\x92\xD7\x95\xD7\xA8\xD7\x99\xD7\x95\xD7\x9F", "he", true},
        {"arabic", "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF \xD8\xB9\xD8\xA8\xD8\xAF \xD8\xA7\xD9\x84\xD9\x84\xD9\x87",
         "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF \xD8\xB9\xD8\xA8\xD8\xAF \xD8\xA7\xD9\x84\xD9\x84\xD9\x87", "ar", true},
        {"hebrew with a date", "\xD7\x93\xD7\x95\xD7\x93 \xD7\x9B\xD7\x94\xD7\x9F 15/12/2026",
         "\xD7\x93\xD7\x95\xD7\x93 \xD7\x9B\xD7\x94\xD7\x9F 15/12/2026", "he", true},
        {"devanagari", "\xE0\xA4\x85\xE0\xA4\xAE\xE0\xA4\xBF\xE0\xA4\xA4 \xE0\xA4\xB6\xE0\xA4\xB0\xE0\xA5\x8D\xE0\xA4\xAE\xE0\xA4\xBE",
         "\xE0\xA4\x85\xE0\xA4\xAE\xE0\xA4\xBF\xE0\xA4\xA4 \xE0\xA4\xB6\xE0\xA4\xB0\xE0\xA5\x8D\xE0\xA4\xAE\xE0\xA4\xBE", "hi", true},
        {"thai", "\xE0\xB8\xAA\xE0\xB8\xA1\xE0\xB8\x8A\xE0\xB8\xB2\xE0\xB8\xA2 \xE0\xB9\x83\xE0\xB8\x88\xE0\xB8\x94\xE0\xB8\xB5",
         "\xE0\xB8\xAA\xE0\xB8\xA1\xE0\xB8\x8A\xE0\xB8\xB2\xE0\xB8\xA2 \xE0\xB9\x83\xE0\xB8\x88\xE0\xB8\x94\xE0\xB8\xB5", "th", true},
        {"cjk", "\xE6\x9D\x8E\xE5\xB0\x8F\xE9\xBE\x99", "\xE6\x9D\x8E\xE5\xB0\x8F\xE9\xBE\x99", "zh-cn", true},
        {"emoji with a font", "Ana \xF0\x9F\x98\x80", "Ana \xF0\x9F\x98\x80", nullptr, true}, // DejaVu Sans has it
        {"emoji without a font", "Ana \xF0\x9F\xAB\xA0", "Ana ?", nullptr, false},           // U+1FAE0: none has it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        if (!FontInstalledFor(c.Language))
            continue;
        ReportPage p;
        p.name->SetCaption(QString::fromUtf8(c.Typed));
        PrintedDocument pdf;
        pdf.Print(p.page);
        const std::string name = std::string("script_") + std::regex_replace(c.Label, std::regex(" "), "_") + ".pdf";
        pdf.SaveAndCheck(name);
        EXPECT_EQ(ReadBack(pdf.Path()), c.Read);
        CheckReaders(pdf.Path());
        const std::string fonts = RunReader("pdffonts '" + pdf.Path() + "'").Output;
        if (c.Subset)
            EXPECT_THAT(fonts, testing::ContainsRegex(R"([A-Z]{6}\+\S+ +CID TrueType +Identity-H +yes +yes +yes)"));
        else
            EXPECT_THAT(fonts, testing::Not(HasSubstr("CID TrueType")));
    }
}

TEST(ReportScripts, ADecomposedNamePrintsTheBytesOfTheComposedOne)
{
    SetClockForTesting([] { return EncodeDateTime(2024, 1, 31, 23, 59, 59, 0); });
    const auto printed = [](const char* typed) {
        ReportPage p;
        p.name->SetCaption(QString::fromUtf8(typed));
        p.notes->SetLines({QString::fromUtf8(typed)});
        PrintedDocument pdf;
        pdf.Print(p.page);
        return pdf.SaveAndCheck("composed.pdf");
    };
    const std::string composed = printed("Jos\xC3\xA9 Mu\xC3\xB1oz Pe\xC3\xB1" "a");
    EXPECT_EQ(printed("Jose\xCC\x81 Mun\xCC\x83oz Pen\xCC\x83" "a"), composed);
    EXPECT_THAT(composed, HasSubstr("(Jos\xE9 Mu\xF1oz Pe\xF1" "a) Tj"));
    SetClockForTesting({});
}

TEST(ReportScripts, UnbalancedParenthesesAndBackslashesBesideAccentsReadBackExactly)
{
    // Written as escapes in a literal string: a fault in escaping would show as a lost or extra
    // character, or as a string running on into the operators after it.
    const char* name = "Mar\xC3\xAD" "a ) \xC3\xA1\\ (\xC3\xB1 \xC5\x81(";
    const char* note = "Dieta) \xC3\xA9(baja\\ en sal \xC3\xBC)";
    ReportPage p;
    p.name->SetCaption(QString::fromUtf8(name));
    p.notes->SetLines({QString::fromUtf8(note)});
    PrintedDocument pdf;
    pdf.Print(p.page);
    pdf.SaveAndCheck("unbalanced.pdf");
    CheckReaders(pdf.Path());
    EXPECT_EQ(ReadBack(pdf.Path()), std::string(name) + "\n" + note);
}

TEST(ReportScripts, TabsReachTheirStopsAndControlCharactersAreDropped)
{
    // Arial 12: the space is 3.336 points wide, so a stop every 13.344 points. "Dieta:" is
    // 0.722 + 0.222 + 0.556 + 0.556 + 0.278 + 0.278 = 2.612 em = 31.344 points: the tab reaches
    // the third stop at 40.032, 8.688 points on (724 thousandths of the size).
    struct Case {
        const char* Label;
        QString Typed;
        QString Kept;
        const char* Operators;
    };
    const Case cases[] = {
        {"tab", u"Dieta:\tbaja"_s, u"Dieta:\tbaja"_s, "[(Dieta:) -724 (baja)] TJ"},
        {"tab at the start", u"\tbaja"_s, u"\tbaja"_s, "[-1112 (baja)] TJ"},
        {"two tabs", u"a\t\tb"_s, u"a\t\tb"_s, "[(a) -556 -1112 (b)] TJ"},
        {"controls dropped", u"a\x01" u"b\x07" u"c\x1B" u"d\x7F" u"e\x85" u"f"_s, u"abcdef"_s, "(abcdef) Tj"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        ReportPage p;
        p.notes->SetLines({c.Typed});
        EXPECT_EQ(p.notes->GetLines(), QStringList{c.Kept});
        PrintedDocument pdf;
        pdf.Print(p.page);
        const std::string bytes = pdf.SaveAndCheck("tabs.pdf");
        EXPECT_THAT(bytes, HasSubstr(c.Operators));
    }
}

TEST(ReportScripts, ThePreviewDrawsRightToLeftAndShapedNamesAsThePageShowsThem)
{
    // The page as a reader renders it and the preview at the same scale (two pixels a point):
    // the words stand in the same places, in their visual order, with Arabic letters joined.
    struct Case {
        const char* Label;
        const char* Typed;
        const char* Language;
    };
    const Case cases[] = {
        {"hebrew", "\xD7\x93\xD7\x95\xD7\x93 \xD7\x91\xD7\x9F-\xD7\x92\xD7\x95\xD7\xA8\xD7\x99\xD7\x95\xD7\x9F", "he"},
        {"arabic", "\xD9\x85\xD8\xAD\xD9\x85\xD8\xAF \xD8\xB9\xD8\xA8\xD8\xAF \xD8\xA7\xD9\x84\xD9\x84\xD9\x87", "ar"},
        {"hebrew with a date", "\xD7\x93\xD7\x95\xD7\x93 \xD7\x9B\xD7\x94\xD7\x9F 15/12/2026", "he"},
        {"devanagari", "\xE0\xA4\x85\xE0\xA4\xAE\xE0\xA4\xBF\xE0\xA4\xA4 \xE0\xA4\xB6\xE0\xA4\xB0\xE0\xA5\x8D\xE0\xA4\xAE\xE0\xA4\xBE", "hi"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        if (!FontInstalledFor(c.Language))
            continue;
        ReportPage p;
        p.name->SetCaption(QString::fromUtf8(c.Typed));
        PrintedDocument pdf;
        pdf.Print(p.page);
        pdf.SaveAndCheck("preview_script.pdf");
        const std::string stem = TestFile("preview_script");
        RunReader("pdftoppm -r 144 -gray -singlefile '" + pdf.Path() + "' '" + stem + "'");
        const QImage rendered(QString::fromStdString(stem + ".pgm"));
        ASSERT_FALSE(rendered.isNull());

        QImage preview(p.page.size() * 2, QImage::Format_RGB32);
        preview.fill(Qt::white);
        {
            QPainter painter(&preview);
            painter.scale(2, 2);
            p.page.PaintPrinted(painter);
        }
        // The name's line: the label at (48, 16), 600 x 20 points.
        const std::vector<bool> onPage = InkColumns(rendered, 48, 648, 14, 40);
        const std::vector<bool> onScreen = InkColumns(preview, 48, 648, 14, 40);
        ASSERT_GT(std::count(onPage.begin(), onPage.end(), true), 40);
        EXPECT_THAT(Unmatched(onPage, onScreen), testing::IsEmpty()) << "ink on the page only";
        EXPECT_THAT(Unmatched(onScreen, onPage), testing::IsEmpty()) << "ink on the screen only";
    }
}
