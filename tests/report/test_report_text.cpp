// Labels and text blocks: font and spacing settings, justification, the block's text and its
// layout, in print and in preview.
#include "font_file.h"
#include "print_fixture.h"

#include "PdfCanvas.h"

#include <QImage>
#include <QPainter>

#include <limits>
#include <regex>

using namespace Qt::StringLiterals;

namespace {

// A page with one layout panel at (48, 16), as in the report window.
struct LabelPage {
    TPRPage page;
    TPRLayoutPanel* panel = new TPRLayoutPanel(&page);
    LabelPage()
    {
        page.resize(760, 842);
        panel->setGeometry(48, 16, 664, 652);
    }
    TPdfCanvas* Measuring() { return page.InternalDoc()->GetCanvas(); }
};

} // namespace

TEST(ReportLabel, FontClassNameFollowsFamilyBoldAndItalic)
{
    struct Case {
        TPRFontName name;
        bool bold;
        bool italic;
        const char* expected;
    };
    const Case cases[] = {
        {fnArial, false, false, "Arial"},
        {fnTimesRoman, true, true, "Times-BoldItalic"},
        {fnFixedWidth, false, true, "FixedWidth-Italic"},
        {fnFixedWidth, true, false, "FixedWidth-Bold"},
        {fnTimesRoman, false, false, "Times-Roman"},
        {fnArial, true, false, "Arial-Bold"},
    };
    for (const Case& c : cases) {
        TPRLabel label;
        label.SetFontName(c.name);
        label.SetFontBold(c.bold);
        label.SetFontItalic(c.italic);
        EXPECT_EQ(label.GetFontClassName(), c.expected);
    }
    TPRLabel label;
    label.SetFontName(fnTimesRoman);
    EXPECT_EQ(label.font().family(), QStringLiteral("Times New Roman"));
}

TEST(ReportLabel, SettersKeepTheirRanges)
{
    TPRLabel label;
    EXPECT_EQ(label.font().pointSize(), 9); // 12 x 0.75
    label.SetFontSize(0);
    label.SetFontSize(-3);
    EXPECT_EQ(label.FontSize(), 12);
    label.SetFontSize(14);
    EXPECT_EQ(label.font().pointSize(), 10); // 10.5 rounds to even
    label.SetFontSize(10);
    EXPECT_EQ(label.font().pointSize(), 8); // 7.5 rounds to even

    try {
        label.SetFontColor(0x10000000);
        FAIL();
    } catch (const EPdfInvalidValue& e) {
        EXPECT_STREQ(e.what(), "the color you selected is not allowed.");
    }
    EXPECT_EQ(label.FontColor(), 0);
    label.SetFontColor(0x0FFFFFFF);
    EXPECT_EQ(label.FontColor(), 0x0FFFFFFF);
    label.SetFontColor(static_cast<int>(0x80000005)); // a system colour
    EXPECT_EQ(label.FontColor(), static_cast<int>(0x80000005));

    label.SetWordSpace(2);
    label.SetWordSpace(-1);
    EXPECT_EQ(label.WordSpace(), 2);
    label.SetCharSpace(-5); // checked by the page canvas when used
    EXPECT_EQ(label.CharSpace(), -5);

    TPRText text;
    EXPECT_EQ(text.Leading(), 14);
    text.SetLeading(-1);
    EXPECT_EQ(text.Leading(), 14);
    text.SetLeading(0);
    EXPECT_EQ(text.Leading(), 0);

    // What is not a finite number is ignored by every numeric setting, like a size of 0.
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()}) {
        label.SetFontSize(value);
        label.SetWordSpace(value);
        label.SetCharSpace(value);
        text.SetLeading(value);
    }
    EXPECT_EQ(label.FontSize(), 10);
    EXPECT_EQ(label.font().pointSize(), 8);
    EXPECT_EQ(label.WordSpace(), 2);
    EXPECT_EQ(label.CharSpace(), -5);
    EXPECT_EQ(text.Leading(), 0);
}

TEST(ReportLabel, JustifiedLabelSpreadsItsWordsOverItsWidth)
{
    LabelPage p;
    auto* label = new TPRLabel(p.panel);
    label->resize(200, 30);
    label->SetCharSpace(5);
    TPdfCanvas* canvas = p.Measuring();

    // Not justified: the label's own spacing.
    label->SetCaption(QStringLiteral("ab cd  "));
    label->SetWordSpace(1);
    label->SetCanvasProperties(canvas);
    EXPECT_EQ(canvas->Attribute()->CharSpace(), 5);
    EXPECT_EQ(canvas->Attribute()->WordSpace(), 1);

    // Justified: trailing spaces do not count; one space takes all the room left.
    label->SetWordSpace(0);
    label->SetAlignJustified(true);
    label->SetCanvasProperties(canvas);
    EXPECT_EQ(canvas->Attribute()->CharSpace(), 0);
    canvas->SetWordSpace(0);
    const float trimmedWidth = canvas->TextWidth("ab cd");
    label->SetCanvasProperties(canvas);
    EXPECT_FLOAT_EQ(canvas->Attribute()->WordSpace(), 200 - trimmedWidth);

    // Without a space the word space stays the label's, and character spacing is 0.
    label->SetCaption(QStringLiteral("abcd"));
    label->SetWordSpace(3);
    label->SetCanvasProperties(canvas);
    EXPECT_EQ(canvas->Attribute()->WordSpace(), 3);
    EXPECT_EQ(canvas->Attribute()->CharSpace(), 0);

    // A caption wider than the label would need negative word spacing: the canvas refuses it.
    label->SetWordSpace(0);
    label->SetCaption(QStringLiteral("a very long caption that cannot fit in two hundred points"));
    EXPECT_THROW(label->SetCanvasProperties(canvas), EPdfInvalidValue);
}

TEST(ReportLabel, JustifiedMixedScriptLineFillsItsWidthInPrintAndPreview)
{
    // Arial for the Latin letters, Liberation Sans (read here with FreeType) for the rest.
    const FontFile sans("Liberation Sans");
    const std::u32string caption = U"Łucja Wiśniewska Ολυμπία Ivanov";
    LabelPage p;
    auto* label = new TPRLabel(p.panel);
    label->setGeometry(48, 24, 400, 30);
    label->SetAlignJustified(true);
    label->SetCaption(QString::fromUcs4(caption.data(), static_cast<qsizetype>(caption.size())));
    TPdfCanvas* canvas = p.Measuring();
    label->SetCanvasProperties(canvas);
    float textWidth = 0;
    for (const char32_t c : caption)
        textWidth += (c < 0x80 ? canvas->Attribute()->Font()->GetCharWidth(std::string(1, static_cast<char>(c)), 1)
                               : sans.Width(c)) * 12 / 1000.0f;
    const float wordSpace = (400 - textWidth) / 3;
    EXPECT_NEAR(canvas->Attribute()->WordSpace(), wordSpace, 1e-3);
    // The preview places the last character's end on the label's right edge.
    EXPECT_NEAR(TPRCustomLabel::GlyphPositions(canvas, label->Caption(), 0).back(), 400, 1e-2);

    PrintedDocument pdf;
    pdf.Print(p.page);
    const std::string bytes = pdf.SaveAndCheck("justified_mixed.pdf");
    EXPECT_NE(bytes.find(_FloatToStrR(wordSpace) + " Tw"), std::string::npos);
    // Poppler, from the widths written into the file, sees the words span the label's width.
    const std::string words = RunTool("pdftotext -bbox '" + pdf.Path() + "' -").Output;
    const std::regex word(R"rx(<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)")rx");
    std::vector<std::pair<double, double>> spans;
    for (auto it = std::sregex_iterator(words.begin(), words.end(), word); it != std::sregex_iterator(); ++it)
        spans.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    ASSERT_EQ(spans.size(), 4u) << words;
    EXPECT_NEAR(spans.front().first, 96, 0.05);
    EXPECT_NEAR(spans.back().second, 96 + 400, 0.05);
    EXPECT_TRUE(std::regex_search(pdf.Text(), std::regex("\xC5\x81ucja +Wi\xC5\x9Bniewska +\xCE\x9F\xCE\xBB\xCF\x85\xCE\xBC\xCF\x80\xCE\xAF\xCE\xB1 +Ivanov")))
        << pdf.Text();
}

TEST(ReportLabel, PreviewAdvancesOverEveryCharacterAsThePageDoes)
{
    // CJK characters (from a CJK font, or "?" where none is installed) and one that no font has:
    // each takes its own place, and the line ends where the PDF's does.
    LabelPage p;
    auto* label = new TPRLabel(p.panel);
    label->resize(300, 30);
    label->SetCaption(QString::fromUtf8("\xE6\x9D\x8E\xE6\x9D\x8E\xE6\x9D\x8E\xCD\xB8!"));
    TPdfCanvas* canvas = p.Measuring();
    label->SetCanvasProperties(canvas);
    EXPECT_EQ(canvas->ShownText(label->Caption().toStdString()).substr(9), "?!");
    const std::vector<double> positions =
        TPRCustomLabel::GlyphPositions(canvas, QString::fromStdString(canvas->ShownText(label->Caption().toStdString())), 0);
    ASSERT_EQ(positions.size(), 6u);
    for (std::size_t i = 1; i < positions.size(); ++i)
        EXPECT_GT(positions[i], positions[i - 1]) << i;
    QImage image(300, 30, QImage::Format_RGB32);
    QPainter painter(&image);
    EXPECT_NEAR(label->InternalTextOut(painter, canvas, label->Caption(), 0, 0),
                canvas->TextWidth(label->Caption().toStdString()), 1e-3);
}

TEST(ReportLabel, PrintsAtThePageRectangleOfItsPanel)
{
    LabelPage p;
    auto* label = new TPRLabel(p.panel);
    label->setGeometry(48, 24, 392, 30);
    label->SetFontSize(16);
    label->SetFontBold(true);
    label->SetCaption(QStringLiteral("Programado por : Ulvade"));
    auto* empty = new TPRLabel(p.panel);
    empty->SetFontName(fnTimesRoman); // prints nothing, so selects no font either
    auto* centred = new TPRLabel(p.panel);
    centred->setGeometry(48, 64, 100, 30);
    centred->SetAlignment(taCenter);
    centred->SetFontColor(0x0000FF); // red
    centred->SetCaption(QStringLiteral("Año"));

    PrintedDocument pdf;
    pdf.Print(p.page);
    const std::string bytes = pdf.SaveAndCheck("labels.pdf");
    // Baseline 842 - 40 - 16 x 0.85.
    EXPECT_NE(bytes.find("BT\n96 788.4 Td\n(Programado por : Ulvade) Tj\nET\n"), std::string::npos);
    EXPECT_EQ(bytes.find("Times-Roman"), std::string::npos);
    EXPECT_NE(bytes.find("1 0 0 rg\n"), std::string::npos);
    EXPECT_NE(bytes.find("(A\xF1o) Tj"), std::string::npos); // WinAnsi
    EXPECT_NE(pdf.Text().find("Programado por : Ulvade"), std::string::npos);
    EXPECT_NE(pdf.Text().find("Año"), std::string::npos);
}

TEST(ReportLabel, PreviewPlacesCharactersByPdfMetrics)
{
    LabelPage p;
    auto* label = new TPRLabel(p.panel);
    label->resize(101, 30);
    label->SetCaption(QStringLiteral("Wi W"));
    label->SetAlignment(taCenter);
    const float width = label->GetTextWidth();
    EXPECT_EQ(label->PreviewStart(width), PRRound((101 - width) * 0.5));
    label->SetAlignment(taRightJustify);
    EXPECT_EQ(label->PreviewStart(width), 101 - PRRound(width));

    TPdfCanvas* canvas = p.Measuring();
    canvas->SetFont("Arial", 10);
    canvas->SetCharSpace(1);
    canvas->SetWordSpace(3);
    // Arial widths: W 944, i 222, space 278 (thousandths of the size).
    const std::vector<double> expected{5, 5 + 9.44 + 1, 5 + 9.44 + 2.22 + 2, 5 + 9.44 + 2.22 + 2.78 + 3 + 3,
                                       5 + 9.44 * 2 + 2.22 + 2.78 + 3 + 4};
    const std::vector<double> positions = TPRCustomLabel::GlyphPositions(canvas, QStringLiteral("Wi W"), 5);
    ASSERT_EQ(positions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(positions[i], expected[i], 1e-4) << i;
}

TEST(ReportText, GetTextJoinsLinesAndDropsTrailingBlanks)
{
    TPRText text;
    text.SetLines({QStringLiteral("a"), QStringLiteral("b ")});
    EXPECT_EQ(text.GetText(), QStringLiteral("a\r\nb"));
    text.SetLines({QStringLiteral(" x"), QString(), QStringLiteral(" "), QString()});
    EXPECT_EQ(text.GetText(), QStringLiteral(" x"));
    text.SetLines({});
    EXPECT_EQ(text.GetText(), QString());
}

TEST(ReportText, PreviewLayoutBreaksLikeThePrintedBlock)
{
    LabelPage p;
    auto* text = new TPRText(p.panel);
    text->setGeometry(0, 0, 120, 60);
    text->SetLeading(14.5); // lines 14 apart: Round(14.5) is 14
    text->SetLines({QStringLiteral("uno dos"), QStringLiteral("tres cuatro cinco seis siete ocho"),
                    QStringLiteral("nueve"), QStringLiteral("diez")});
    TPdfCanvas* canvas = p.Measuring();

    using Lines = std::vector<std::pair<std::string, int>>;
    auto layout = [&] {
        Lines lines;
        for (const auto& line : text->LayoutLines(canvas))
            lines.emplace_back(line.Text, line.Top);
        return lines;
    };
    // Without word wrap only the line breaks end lines; the block stops once the next top lies
    // below Height - FontSize (60 - 12 = 48). Words that start past the right edge never show
    // and are left out ("ocho" starts beyond 120).
    EXPECT_EQ(layout(), (Lines{{"uno dos", 0}, {"tres cuatro cinco seis siete ", 14}, {"nueve", 28}, {"diez\r\n", 42}}));
    // (the last piece keeps its line break, exactly as the block hands it over)
    text->resize(120, 50);
    EXPECT_EQ(layout(), (Lines{{"uno dos", 0}, {"tres cuatro cinco seis siete ", 14}, {"nueve", 28}}));
    // With word wrap a word that would pass the right edge starts the next line.
    text->resize(120, 200);
    text->SetWordWrap(true);
    const Lines wrapped = layout();
    ASSERT_GE(wrapped.size(), 5u);
    EXPECT_EQ(wrapped[0], (std::pair<std::string, int>{"uno dos", 0}));
    EXPECT_EQ(wrapped[1].second, 14);
    for (const auto& [line, top] : wrapped) {
        canvas->SetWordSpace(0);
        EXPECT_LE(canvas->TextWidth(line), 120) << line;
    }
}

TEST(ReportText, PrintsTheBlockWithItsLeadingAndUnderline)
{
    LabelPage p;
    auto* text = new TPRText(p.panel);
    text->setGeometry(48, 112, 584, 525);
    text->SetLines({QStringLiteral("Estatura:   160 cms"), QStringLiteral("Sexo:       Femenino"), QStringLiteral(" "),
                    QString()});
    auto* underlined = new TPRText(p.panel);
    underlined->setGeometry(48, 0, 200, 40);
    underlined->SetFontUnderline(true);
    underlined->SetFontSize(10);
    underlined->SetLines({QStringLiteral("subrayado")});

    PrintedDocument pdf;
    pdf.Print(p.page);
    const std::string bytes = pdf.SaveAndCheck("text_block.pdf");
    // Top 842 - 128 = 714, first baseline 714 - 12 x 0.85.
    EXPECT_NE(bytes.find("14 TL\nBT\n96 703.8 Td\n(Estatura:   160 cms) Tj\nT*\n(Sexo:       Femenino) Tj\nET\n"),
              std::string::npos);
    EXPECT_NE(bytes.find("(subrayado) Tj\nET\n"), std::string::npos);
    EXPECT_NE(bytes.find(" re\nf\n"), std::string::npos);
    EXPECT_NE(pdf.Text().find("Sexo:"), std::string::npos);
}

// The lines a block holds are the lines its print writes: a block given one line more than it
// holds writes exactly that many and drops the last.
TEST(ReportText, LinesThatFitAreTheLinesThePrintWrites)
{
    struct Case {
        int Top;
        int Height;
        float Leading;
        float FontSize;
        int Expected;
    };
    const Case cases[] = {
        {112, 525, 14, 12, 37}, // the report's block
        {0, 100, 10, 10, 10},   // the tenth top, 90 down, lies exactly one size above the bottom
        {0, 99, 10, 10, 9},
        {0, 5, 10, 12, 1}, // the first line always prints
        {40, 300, 14.5f, 9, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Expected);
        LabelPage p;
        auto* text = new TPRText(p.panel);
        text->setGeometry(48, c.Top, 500, c.Height);
        text->SetLeading(c.Leading);
        text->SetFontSize(c.FontSize);
        ASSERT_EQ(text->LinesThatFit(), c.Expected);

        QStringList lines;
        for (int n = 0; n <= c.Expected; ++n)
            lines << QStringLiteral("L%1").arg(n);
        text->SetLines(lines);
        PrintedDocument pdf;
        pdf.Print(p.page);
        const std::string bytes = pdf.SaveAndCheck("lines_that_fit.pdf");
        EXPECT_NE(bytes.find(QStringLiteral("(L%1) Tj").arg(c.Expected - 1).toStdString()), std::string::npos);
        EXPECT_EQ(bytes.find(QStringLiteral("(L%1) Tj").arg(c.Expected).toStdString()), std::string::npos);
    }
    TPRText unlimited;
    unlimited.SetLeading(0);
    EXPECT_EQ(unlimited.LinesThatFit(), std::numeric_limits<int>::max());
}

TEST(ReportText, WrappedLinesPrintWholeAndKeepEveryCharacter)
{
    LabelPage p;
    auto* text = new TPRText(p.panel);
    text->setGeometry(48, 112, 200, 525);
    TPdfCanvas* canvas = p.Measuring();
    const QString longWord = QString(300, u'm');
    const QString sentence =
        QStringLiteral("  Camine treinta minutos al día, cinco veces por semana, y reduzca el azúcar de las bebidas.");
    struct Case {
        const char* Name;
        QString Paragraph;
        bool Unchanged;
    };
    const Case cases[] = {
        {"fits", QStringLiteral("Sueño:  8 horas"), true},
        {"trailing blanks past the edge", QStringLiteral("corto") + QString(200, u' '), true},
        {"empty", QString(), true},
        {"sentence", sentence, false},
        {"one long word", longWord, false},
        {"long word between words", QStringLiteral("antes ") + longWord + QStringLiteral(" después"), false},
        {"astral characters", QString(120, u'a') + QStringLiteral("😀😀😀😀😀😀😀😀") + QString(120, u'b'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QStringList lines = text->WrapLines({c.Paragraph});
        if (c.Unchanged) {
            EXPECT_EQ(lines, QStringList{c.Paragraph});
            continue;
        }
        ASSERT_GT(lines.size(), 1);
        canvas->SetFont("Arial", 12);
        for (const QString& line : lines) {
            EXPECT_LE(canvas->TextWidth(line.toStdString()), 200) << line.toStdString();
            EXPECT_FALSE(line.isEmpty());
            EXPECT_FALSE(line.front().isLowSurrogate()) << "a pair is never split";
        }
        // Nothing is lost: the words come back in order, and a split word is whole again.
        EXPECT_EQ(lines.join(QString()).remove(u' '), QString(c.Paragraph).remove(u' '));
    }
    EXPECT_TRUE(text->WrapLines({sentence}).front().startsWith(u"  Camine"_s)) << "indentation stays";
    EXPECT_EQ(text->WrapLines({QStringLiteral("a"), QStringLiteral("b")}), (QStringList{u"a"_s, u"b"_s}));
}
