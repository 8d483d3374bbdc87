// The report window's pages: notes and long names wrapped over further pages, the preview fitted,
// zoomed and paged, and the printout laid out as the PDF.
#include "report_window_fixture.h"

namespace {

// Notes are wrapped to the block's width and continue on further pages, each with the header and
// the footers and "Página i de n": every word typed comes back, in order.
TEST_F(ReportWindow, NotesAreWrappedAndContinueOnFurtherPages)
{
    // Unique words, so that finding them in order proves their order.
    const auto words = [](int from, int count, int perParagraph) {
        QStringList paragraphs;
        QStringList paragraph;
        for (int n = from; n < from + count; ++n) {
            paragraph << u"palabra%1"_s.arg(n, 5, 10, QChar(u'0'));
            if (paragraph.size() == perParagraph) {
                paragraphs << paragraph.join(u' ');
                paragraph.clear();
            }
        }
        if (!paragraph.isEmpty())
            paragraphs << paragraph.join(u' ');
        return paragraphs.join(u'\n');
    };
    QStringList shortLines;
    for (int n = 1; n <= 60; ++n)
        shortLines << u"Nota %1"_s.arg(n);
    struct Case {
        const char* Name;
        QString Memo;
        int Pages;
    };
    const Case cases[] = {
        {"empty memo", QString(), 1},
        {"250-character paragraphs", words(0, 100, 20), 1},  // 20 words of 12 characters a paragraph
        {"60 short lines", shortLines.join(u'\n'), 2},       // 9 + 60 lines, 37 a page
        {"20,000-character memo", words(1000, 1667, 1667), 7}, // one paragraph of 21,671 characters
        {"a word wider than the block", QString(2000, u'x'), 1},
        {"blank lines at the end make no page", u"fin"_s + QString(60, u'\n'), 1},
    };
    ReplaceAnswer = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm2* report = OpenReportWithNotes(c.Memo);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(report->PageCount(), c.Pages);
        Save(report, "notes.pdf");
        ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
        const SavedReport saved = ReadBack(Folder / "notes.pdf");
        EXPECT_EQ(InfoField(saved.Info, "Pages"), std::to_string(c.Pages));

        const std::string text = RunTool("pdftotext '" + (Folder / "notes.pdf").string() + "' -").Output;
        EXPECT_EQ(FirstMissingInOrder(text, c.Memo), QString()) << "missing or out of order";
        for (int page = 1; page <= c.Pages && c.Pages > 1; ++page) {
            const std::string pageText = RunTool("pdftotext -f " + std::to_string(page) + " -l " +
                                                 std::to_string(page) + " '" + (Folder / "notes.pdf").string() + "' -")
                                             .Output;
            EXPECT_NE(pageText.find("Página " + std::to_string(page) + " de " + std::to_string(c.Pages)),
                      std::string::npos)
                << pageText;
            for (const char* part : {"Nombre del Paciente", "Dudas y sugerencias", "Programado en Vandrel"})
                EXPECT_NE(pageText.find(part), std::string::npos) << part << " on page " << page;
        }
        if (c.Pages == 1) {
            EXPECT_EQ(saved.Text.find("Página"), std::string::npos) << "one page carries no page number";
        }
    }
}

// A long name is printed whole, smaller or on more lines, and never over the date or the logo.
TEST_F(ReportWindow, LongNamesArePrintedWholeBesideTheDateAndTheLogo)
{
    const QString trinidad = u"María Fernanda de los Ángeles Rodríguez-Zambrano de la Santísima Trinidad"_s;
    QStringList huge;
    for (int n = 0; n < 1000; ++n)
        huge << u"Nombre%1"_s.arg(n);
    struct Case {
        const char* Name;
        QString Patient;
        bool WholeInTheHeader;
    };
    const Case cases[] = {
        {"short", u"Ana"_s, true},
        {"a little long", u"Ana Lucía Fernández de Oliveira"_s, true},
        {"very long", trinidad, true},
        {"twice that", trinidad + u" "_s + trinidad, true},
        {"ten thousand characters", huge.join(u' '), false},
    };
    const QRectF logo(552, 16, 112, 112);
    ReplaceAnswer = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        In("Edit1")->setText(c.Patient);
        TForm2* report = OpenReport();
        ASSERT_NE(report, nullptr);
        Save(report, "name.pdf");
        ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
        const std::vector<WordBox> boxes = WordBoxes(Folder / "name.pdf", 1);

        // The date's words, and the name's: everything else above the text block.
        QRectF date;
        std::vector<WordBox> header;
        const QStringList dateWords = PartsOf(report).PRLabel3->Caption().split(u' ');
        // The text block's first line reaches up to about 127; the name's lines end above 120.
        double bodyTop = 842;
        for (const WordBox& box : boxes)
            if (box.Box.top() >= 120 && box.Box.top() < 200)
                bodyTop = std::min(bodyTop, box.Box.top());
        for (const WordBox& box : boxes) {
            if (box.Box.top() >= 120 || box.Box.top() < 72)
                continue;
            if (dateWords.contains(box.Text) && box.Box.left() >= 380)
                date = date.united(box.Box);
            else
                header.push_back(box);
        }
        ASSERT_FALSE(date.isEmpty());
        QStringList shown;
        for (const WordBox& box : header) {
            EXPECT_FALSE(box.Box.intersects(date)) << box.Text.toStdString();
            EXPECT_FALSE(box.Box.intersects(logo)) << box.Text.toStdString();
            EXPECT_LT(box.Box.bottom(), bodyTop) << box.Text.toStdString();
            shown << box.Text;
        }
        const QString line = u"Nombre del Paciente: "_s + c.Patient;
        if (c.WholeInTheHeader) {
            EXPECT_EQ(shown.join(u' '), line);
        } else {
            EXPECT_TRUE(shown.join(u' ').endsWith(u"…"_s));
            // The whole name heads the text block, over as many pages as it takes.
            const std::string all = RunTool("pdftotext '" + (Folder / "name.pdf").string() + "' -").Output;
            EXPECT_EQ(FirstMissingInOrder(all, line), QString()) << "the whole name is in the file";
        }
    }
}

TEST_F(ReportWindow, PrintsTheSameLayoutAsThePdf)
{
    QStringList notes;
    for (int n = 1; n <= 40; ++n)
        notes << u"Nota %1 del día"_s.arg(n);
    EnterWorkedExample();
    TForm2* report = OpenReportWithNotes(notes.join(u'\n'));
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->PageCount(), 2);
    Save(report, "saved.pdf");
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();

    const fs::path printed = Folder / "printed.pdf";
    int pagesOffered = 0;
    Dialogs().SetupPrinter = [&](QWidget*, QPrinter& printer, int pageCount) {
        pagesOffered = pageCount;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(printed.string()));
        return true;
    };
    Click(Find<QPushButton>(report, "Button2"));
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    EXPECT_EQ(pagesOffered, 2);
    const ToolResult info = RunTool("pdfinfo '" + printed.string() + "'");
    EXPECT_EQ(InfoField(info.Output, "Pages"), "2");
    EXPECT_EQ(InfoField(info.Output, "Page size"), "760 x 842 pts");

    // Every word of the saved file is printed at the same place: the same line breaks and
    // positions, within the difference of the screen font's and the PDF font's shapes.
    for (int page = 1; page <= 2; ++page) {
        const std::vector<WordBox> expected = WordBoxes(Folder / "saved.pdf", page);
        const std::vector<WordBox> got = WordBoxes(printed, page);
        ASSERT_GT(expected.size(), 40u);
        int matched = 0;
        for (const WordBox& word : expected) {
            const bool found = std::any_of(got.begin(), got.end(), [&](const WordBox& g) {
                return g.Text == word.Text && std::abs(g.Box.left() - word.Box.left()) < 1.5 &&
                       std::abs(g.Box.bottom() - word.Box.bottom()) < 3;
            });
            matched += found;
            EXPECT_TRUE(found) << word.Text.toStdString() << " at " << word.Box.left() << ", " << word.Box.bottom()
                               << " on page " << page;
        }
        EXPECT_EQ(matched, static_cast<int>(expected.size()));
    }
}

// The whole page in view, fitted to the window, zoomed in and out with scroll bars, paged; the
// commands lie beside the page, never on it; Esc closes the window.
TEST_F(ReportWindow, ShowsTheWholePageFittedZoomedAndPaged)
{
    QStringList notes;
    for (int n = 1; n <= 60; ++n)
        notes << u"Nota %1"_s.arg(n);
    TForm2* report = OpenReportWithNotes(notes.join(u'\n'));
    ASSERT_NE(report, nullptr);
    QCoreApplication::processEvents();
    auto* preview = Find<TReportPreview>(report, "Preview");
    ASSERT_TRUE(preview->Fitting());
    const double fitted = preview->Zoom();
    EXPECT_TRUE(preview->viewport()->rect().contains(preview->PageRect())) << "the whole page is in view";
    EXPECT_NEAR(preview->PageRect().width() / double(preview->PageRect().height()), 760.0 / 842, 0.01);
    const QRect view(preview->mapTo(report, QPoint(0, 0)), preview->size());
    for (QAbstractButton* button : report->findChildren<QAbstractButton*>()) {
        if (button->isVisible()) {
            EXPECT_FALSE(QRect(button->mapTo(report, QPoint(0, 0)), button->size()).intersects(view))
                << button->objectName().toStdString();
        }
    }

    // The page as it prints: white paper on a darker ground, the text drawn.
    const QImage shot = preview->viewport()->grab().toImage();
    const QRect page = preview->PageRect();
    EXPECT_EQ(shot.pixelColor(page.center().x(), page.bottom() - 5), QColor(Qt::white));
    EXPECT_NE(shot.pixelColor(page.left() - 5, page.center().y()), QColor(Qt::white));

    Click(Find<QToolButton>(report, "ZoomInButton"));
    Click(Find<QToolButton>(report, "ZoomInButton"));
    EXPECT_FALSE(preview->Fitting());
    EXPECT_GT(preview->Zoom(), fitted);
    EXPECT_GT(preview->verticalScrollBar()->maximum(), 0) << "a page larger than the view scrolls";
    Click(Find<QToolButton>(report, "ZoomOutButton"));
    EXPECT_LT(preview->Zoom(), TReportPreview::kMaxZoom);
    Click(Find<QToolButton>(report, "FitButton"));
    EXPECT_TRUE(preview->Fitting());
    EXPECT_DOUBLE_EQ(preview->Zoom(), fitted);

    // 9 + 60 lines: the second page begins with the 29th note.
    auto* pageLabel = Find<QLabel>(report, "PageLabel");
    EXPECT_EQ(pageLabel->text(), u"Página 1 de 2"_s);
    EXPECT_FALSE(Find<QToolButton>(report, "PreviousPageButton")->isEnabled());
    Click(Find<QToolButton>(report, "NextPageButton"));
    EXPECT_EQ(report->CurrentPage(), 1);
    EXPECT_EQ(pageLabel->text(), u"Página 2 de 2"_s);
    EXPECT_EQ(PartsOf(report).PRText1->GetLines().value(0), u"Nota 29"_s);
    EXPECT_EQ(Find<TPRLabel>(report, "PRLabel6")->Caption(), u"Página 2 de 2"_s);
    EXPECT_FALSE(Find<QToolButton>(report, "NextPageButton")->isEnabled());
    // Saving prints every page and leaves the preview where it was.
    Save(report, "paged.pdf");
    EXPECT_EQ(InfoField(ReadBack(Folder / "paged.pdf").Info, "Pages"), "2");
    EXPECT_EQ(report->CurrentPage(), 1);

    report->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(report));
    QTest::keyClick(report, Qt::Key_Escape);
    EXPECT_FALSE(report->isVisible());
    EXPECT_EQ(report->windowTitle(), u"Reporte"_s);
}

}  // namespace
