// The clinic's report on each paper: nothing outside the page or overlapping, the notes split
// exactly at a page's end, printing within the printer's margins, and the keys that turn pages.
#include "clinic_report_fixture.h"

namespace {

// Every paper: the page's MediaBox, every word inside the page and no two words on top of each
// other, with texts far longer than their places.
TEST_F(ClinicReport, EachPaperHoldsEveryItemWithoutOverlaps)
{
    TReportSettings longTexts = Clinic();
    longTexts.Clinic = u"Centro Integral de Nutrición Clínica y Dietética Doctora María de los Ángeles "
                       u"Fernández-Villaverde y Asociados, Sociedad Limitada Profesional"_s;
    longTexts.Profession = u"Dietista-nutricionista especializada en nutrición clínica, deportiva, "
                           u"pediátrica y geriátrica"_s;
    longTexts.Address = u"Avenida de la Constitución de mil ochocientos doce, número 123, escalera B, "
                        u"planta 4ª, puerta 2, 41001 Sevilla (España)"_s;
    longTexts.Email = u"atencion.al.paciente.y.citas@centro-integral-de-nutricion-clinica.example"_s;
    // The same lengths in the fallback fonts' scripts.
    TReportSettings longOthers = longTexts;
    longOthers.Clinic = u"Многопрофильный центр клинического питания и диетологии имени профессора "
                        u"Екатерины Александровны Воробьёвой и партнёров"_s;
    longOthers.Practitioner = u"Δρ. Αικατερίνη Παπαδοπούλου-Κωνσταντινίδου"_s;
    longOthers.Address = u"東京都千代田区丸の内一丁目一番一号 東京栄養クリニックビル十二階 受付センター"_s;
    for (const ReportPaperPage& p : kReportPapers) {
        SCOPED_TRACE(p.PageSize);
        const std::array<const TReportSettings*, 3> identities = {nullptr, &longTexts, &longOthers};
        for (const TReportSettings* identity : identities) {
            TReportSettings settings = identity ? *identity : TReportSettings{};
            settings.Paper = p.Paper;
            TForm2* report = Compose(settings, u"Primera nota\nSegunda nota"_s);
            ASSERT_NE(report, nullptr);
            const fs::path file = Save(report, "papel.pdf");
            EXPECT_EQ(InfoField(RunTool("pdfinfo '" + file.string() + "'").Output, "Page size"), p.PageSize);
            const std::vector<WordBox> words = WordBoxes(file, 1);
            ASSERT_GT(words.size(), 40u);
            ExpectWordsInsideAndApart(words, QRectF(QPointF(0, 0), p.Page));
            if (identity) {
                const std::string text = RunTool("pdftotext -layout '" + file.string() + "' -").Output;
                const QString start = identity->Clinic.section(u' ', 0, 2);
                EXPECT_NE(text.find(start.toStdString()), std::string::npos) << start.toStdString() << "\n" << text;
                EXPECT_NE(text.find("…"), std::string::npos) << "long texts end in an ellipsis";
            }
        }
    }
}

// The notes' page split, on every paper: the lines that fill the first page exactly make one page,
// one line more makes two; so for the second page; every note is read back in order. The block
// holds 1 + floor((height - 12) / 14) lines: 525 points high on A4 and the original page (37
// lines), 494 on Letter (35); in the original texts the results take 9 of them on the first page.
TEST_F(ClinicReport, NotesFillingAPageExactlyAndOneLineMore)
{
    const struct {
        TReportPaper Paper;
        int LinesPerPage;
    } papers[] = {{TReportPaper::A4, 37}, {TReportPaper::Letter, 35}, {TReportPaper::Design, 37}};
    for (const auto& p : papers) {
        const int firstPage = p.LinesPerPage - 9;
        const struct {
            int Notes, Pages;
        } counts[] = {{firstPage, 1}, {firstPage + 1, 2}, {firstPage + p.LinesPerPage, 2},
                      {firstPage + p.LinesPerPage + 1, 3}};
        for (const auto& c : counts) {
            SCOPED_TRACE(std::to_string(static_cast<int>(p.Paper)) + ": " + std::to_string(c.Notes) + " notes");
            QStringList notes;
            for (int n = 1; n <= c.Notes; ++n)
                notes << u"nota-%1"_s.arg(n);
            TReportSettings settings;
            settings.Paper = p.Paper;
            settings.Texts = TReportTexts::Design;
            TForm2* report = Compose(settings, notes.join(u'\n'));
            ASSERT_NE(report, nullptr);
            EXPECT_EQ(report->PageCount(), c.Pages);
            const fs::path file = Save(report, "notas.pdf");
            EXPECT_EQ(InfoField(RunTool("pdfinfo '" + file.string() + "'").Output, "Pages"), std::to_string(c.Pages));
            const std::string text = RunTool("pdftotext '" + file.string() + "' -").Output;
            EXPECT_EQ(FirstMissingInOrder(text, notes.join(u' ')), QString());
            // The last note stands on the last page, the one before a page break on the page it filled.
            const auto onPage = [&](int page) {
                return RunTool("pdftotext -f " + std::to_string(page) + " -l " + std::to_string(page) + " '" +
                               file.string() + "' -")
                    .Output;
            };
            EXPECT_NE(onPage(c.Pages).find(notes.last().toStdString() + "\n"), std::string::npos);
            if (c.Pages > 1) {
                EXPECT_NE(onPage(1).find(u"nota-%1\n"_s.arg(firstPage).toStdString()), std::string::npos);
                EXPECT_EQ(onPage(1).find(u"nota-%1\n"_s.arg(firstPage + 1).toStdString()), std::string::npos);
            }
        }
    }
}

TEST_F(ClinicReport, PrintingOntoTheChosenPaperCancelledOrFailing)
{
    TForm2* report = Compose(TReportSettings{}, u"Una nota"_s);
    ASSERT_NE(report, nullptr);
    const fs::path printed = Folder / "impreso.pdf";
    QPageSize offered;
    bool answer = false;
    QString output = QString::fromStdString(printed.string());
    Dialogs().SetupPrinter = [&](QWidget*, QPrinter& printer, int) {
        offered = printer.pageLayout().pageSize();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        return answer;
    };
    auto* print = Find<QPushButton>(report, "Button2");
    Click(print); // cancelled
    EXPECT_EQ(offered.id(), QPageSize::A4);
    EXPECT_FALSE(fs::exists(printed));
    EXPECT_TRUE(Errors.empty());

    answer = true;
    output = QString::fromStdString((Folder / "no-existe" / "impreso.pdf").string());
    Click(print); // a printer that cannot start
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_EQ(Errors[0], u"No se pudo empezar a imprimir: la impresora elegida no responde."_s);
    Errors.clear();

    output = QString::fromStdString(printed.string());
    Click(print);
    EXPECT_TRUE(Errors.empty());
    const std::string info = RunTool("pdfinfo '" + printed.string() + "'").Output;
    EXPECT_NE(InfoField(info, "Page size").find("(A4)"), std::string::npos) << info;
    const std::string text = RunTool("pdftotext -layout '" + printed.string() + "' -").Output;
    EXPECT_NE(text.find("Hidratos de carbono: 55 % — 200 g"), std::string::npos) << text;
}

// The printout on each paper: the print dialog offers the report's paper; with the margins the
// printer keeps free, every word lands inside them, and the words are those of the saved PDF in
// the same order and places, the page scaled into the printable area.
TEST_F(ClinicReport, ThePrintoutIsThePreviewInsideThePrintersMargins)
{
    QStringList notes;
    for (int n = 1; n <= 40; ++n)
        notes << u"nota-%1 del informe"_s.arg(n);
    // Left, top, right and bottom margins in millimetres, as a printer's driver gives them.
    const QMarginsF margins(20, 15, 25, 30);
    const struct {
        TReportPaper Paper;
        QPageSize::PageSizeId Offered;
        std::string PageSize;
        QSizeF Page;
    } papers[] = {
        {TReportPaper::A4, QPageSize::A4, "595 x 842 pts (A4)", {595, 842}},
        {TReportPaper::Letter, QPageSize::Letter, "612 x 792 pts (letter)", {612, 792}},
        // Paper of the original layout's own size, as cut for it.
        {TReportPaper::Design, QPageSize::Custom, "760 x 842 pts", {760, 842}},
    };
    for (const auto& p : papers) {
        SCOPED_TRACE(p.PageSize);
        TReportSettings settings = Clinic();
        settings.Paper = p.Paper;
        TForm2* report = Compose(settings, notes.join(u'\n'));
        ASSERT_NE(report, nullptr);
        ASSERT_EQ(report->PageCount(), 2);
        const fs::path saved = Save(report, "guardado.pdf");
        const fs::path printed = Folder / "impreso.pdf";
        QPageSize offered;
        Dialogs().SetupPrinter = [&](QWidget*, QPrinter& printer, int pages) {
            EXPECT_EQ(pages, 2);
            offered = printer.pageLayout().pageSize();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(printed.string()));
            printer.setPageMargins(margins, QPageLayout::Millimeter);
            return true;
        };
        Click(Find<QPushButton>(report, "Button2"));
        ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
        EXPECT_EQ(offered.id(), p.Offered);
        const std::string info = RunTool("pdfinfo '" + printed.string() + "'").Output;
        EXPECT_EQ(InfoField(info, "Page size"), p.PageSize);
        EXPECT_EQ(InfoField(info, "Pages"), "2");

        // The printable area in points, and the page scaled into it, centred.
        const double mm = 72 / 25.4;
        const QRectF area(margins.left() * mm, margins.top() * mm,
                          p.Page.width() - (margins.left() + margins.right()) * mm,
                          p.Page.height() - (margins.top() + margins.bottom()) * mm);
        const double scale = std::min(area.width() / p.Page.width(), area.height() / p.Page.height());
        const QPointF origin(area.left() + (area.width() - p.Page.width() * scale) / 2,
                             area.top() + (area.height() - p.Page.height() * scale) / 2);
        for (const int page : {1, 2}) {
            SCOPED_TRACE(page);
            const std::vector<WordBox> inPdf = WordBoxes(saved, page);
            const std::vector<WordBox> onPaper = WordBoxes(printed, page);
            ASSERT_GT(inPdf.size(), 20u);
            ASSERT_EQ(onPaper.size(), inPdf.size());
            for (std::size_t i = 0; i < onPaper.size(); ++i) {
                EXPECT_EQ(onPaper[i].Text, inPdf[i].Text);
                EXPECT_TRUE(area.contains(onPaper[i].Box)) << onPaper[i].Text.toStdString();
                // Where the page puts the word's start and baseline, within the screen font's
                // small difference from the page's standard font.
                const QPointF expected = origin + inPdf[i].Box.bottomLeft() * scale;
                EXPECT_NEAR(onPaper[i].Box.left(), expected.x(), 2) << onPaper[i].Text.toStdString();
                EXPECT_NEAR(onPaper[i].Box.bottom(), expected.y(), 2) << onPaper[i].Text.toStdString();
            }
        }
    }
}

// Page Up and Page Down turn the pages while the whole page is in view and scroll once zoomed;
// Ctrl+Page Up, Ctrl+Page Down, Home and End always turn.
TEST_F(ClinicReport, PageKeysTurnOrScroll)
{
    QStringList notes;
    for (int n = 1; n <= 80; ++n)
        notes << u"nota-%1"_s.arg(n);
    TForm2* report = Compose(TReportSettings{}, notes.join(u'\n'));
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->PageCount(), 3); // 25 notes on the first page, 37 on the second, 18 on the third
    report->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(report));
    auto* preview = Find<TReportPreview>(report, "Preview");
    preview->setFocus();
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int Page;
    } fitted[] = {
        {Qt::Key_PageDown, Qt::NoModifier, 1}, {Qt::Key_PageDown, Qt::NoModifier, 2},
        {Qt::Key_PageDown, Qt::NoModifier, 2}, {Qt::Key_Home, Qt::NoModifier, 0},
        {Qt::Key_End, Qt::NoModifier, 2},      {Qt::Key_PageUp, Qt::NoModifier, 1},
        {Qt::Key_PageUp, Qt::ControlModifier, 0},
    };
    for (const auto& k : fitted) {
        QTest::keyClick(preview, k.Key, k.Modifiers);
        EXPECT_EQ(report->CurrentPage(), k.Page) << k.Key;
    }

    preview->SetZoom(2);
    QScrollBar* bar = preview->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    QTest::keyClick(preview, Qt::Key_PageDown);
    EXPECT_EQ(report->CurrentPage(), 0) << "zoomed, the page scrolls";
    EXPECT_GT(bar->value(), 0);
    QTest::keyClick(preview, Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(report->CurrentPage(), 1);
    QTest::keyClick(preview, Qt::Key_End);
    EXPECT_EQ(report->CurrentPage(), 2);
    EXPECT_TRUE(Find<QToolButton>(report, "NextPageButton")->toolTip().contains(u"Ctrl+Av Pág"_s));
}

}  // namespace
