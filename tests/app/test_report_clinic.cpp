// The report a clinic hands over, offscreen: its settings kept in the user's settings file, the
// settings dialog and its logo checks, the heading, footers, logo and document information of the
// clinic, each paper's page with nothing outside it or overlapping, the notes split exactly at a
// page's end, printing, and the corrected spelling of the window and the report.
#include "application.h"
#include "assessment_window.h"
#include "dialogs.h"
#include "find_component.h"
#include "pdf_word_boxes.h"
#include "report_settings_dialog.h"
#include "report_settings_scope.h"
#include "report_texts.h"
#include "report_window.h"
#include "test_folder.h"
#include "worked_example_entry.h"
#include "PReport.h"

#include "PdfFonts.h"
#include "PdfImages.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QToolButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

namespace {

TReportSettings Clinic()
{
    TReportSettings clinic;
    clinic.Clinic = u"Centro de Nutrición Las Acacias"_s;
    clinic.Practitioner = u"Dra. Marta Ibáñez"_s;
    clinic.Profession = u"Dietista-nutricionista"_s;
    clinic.Registration = u"AND-00123"_s;
    clinic.Address = u"C/ Mayor 12, 41001 Sevilla"_s;
    clinic.Telephone = u"954 000 000"_s;
    clinic.Email = u"consulta@lasacacias.example"_s;
    return clinic;
}

class ClinicReport : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdfRegisterStandardFonts();
        PdfRegisterImageCreators();
        Folder = FreshTestFolder("report_clinic");
        Dialogs().ShowMessage = [this](QWidget*, const QString& text) { Messages.push_back(text); };
        Dialogs().ShowError = [this](QWidget*, const QString& text) { Errors.push_back(text); };
        Dialogs().GetSaveFileName = [this](QWidget*, const QString&, const QString&) { return SaveAnswer; };
        Dialogs().GetOpenFileName = [this](QWidget*, const QString&) { return OpenAnswer; };
        Dialogs().Ask = [](QWidget*, const QString&) { return true; }; // replacing an earlier file
        // 7 October 2015, 15:01:02.
        SetClockForTesting([] { return 42284.6257264583; });
        Form = std::make_unique<TForm1>();
        EnterWorkedExample(*Form);
    }
    void TearDown() override { SetClockForTesting({}); }

    static void Click(QAbstractButton* button)
    {
        RunGuarded([button] {
            button->click();
            return true;
        });
    }

    // "&PDF" under `settings` with `notes` in the memo.
    TForm2* Compose(const TReportSettings& settings, const QString& notes = {})
    {
        Settings.emplace(settings);
        Find<QPlainTextEdit>(Form.get(), "Memo1")->setPlainText(notes);
        Click(Find<QPushButton>(Form.get(), "Button3"));
        EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
        return Form2;
    }

    // "&Crear PDF" into the test's folder; the file's path.
    fs::path Save(TForm2* report, const std::string& name)
    {
        const fs::path file = Folder / name;
        SaveAnswer = QString::fromStdString(file.string());
        Click(Find<QPushButton>(report, "Button1"));
        EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
        EXPECT_EQ(RunTool("qpdf --check '" + file.string() + "'").ExitCode, 0);
        return file;
    }

    fs::path Picture(const std::string& name, int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB888);
        image.fill(QColor(20, 120, 60));
        const fs::path file = Folder / name;
        EXPECT_TRUE(image.save(QString::fromStdString(file.string())));
        return file;
    }

    fs::path Folder;
    std::optional<QString> SaveAnswer;
    std::optional<QString> OpenAnswer;
    std::vector<QString> Messages;
    std::vector<QString> Errors;
    TDialogsOverride RestoreDialogs;
    std::optional<ReportSettingsScope> Settings;
    std::unique_ptr<TForm1> Form;
};

TEST_F(ClinicReport, SettingsRoundTripThroughTheSettingsFile)
{
    const QString path = QString::fromStdString((Folder / "Orvanta.conf").string());
    TReportSettings chosen = Clinic();
    chosen.Logo = u"/srv/clínica/logo.png"_s;
    chosen.Paper = TReportPaper::Letter;
    chosen.Texts = TReportTexts::Design;
    {
        QSettings file(path, QSettings::IniFormat);
        SaveReportSettings(file, chosen);
    }
    QSettings file(path, QSettings::IniFormat);
    EXPECT_EQ(LoadReportSettings(file), chosen);
    // The keys a clinic writes by hand.
    EXPECT_EQ(file.value(u"informe/clinica"_s).toString(), u"Centro de Nutrición Las Acacias"_s);
    EXPECT_EQ(file.value(u"informe/colegiado"_s).toString(), u"AND-00123"_s);
    EXPECT_EQ(file.value(u"informe/papel"_s).toString(), u"Carta"_s);
    EXPECT_EQ(file.value(u"informe/textos"_s).toString(), u"diseño"_s);

    const struct {
        QString Paper, Texts;
        TReportPaper ReadPaper;
        TReportTexts ReadTexts;
    } values[] = {
        {u"A4"_s, u"corregidos"_s, TReportPaper::A4, TReportTexts::Corrected},
        {u"Diseño"_s, u"diseño"_s, TReportPaper::Design, TReportTexts::Design},
        {u"carta"_s, u"DISEÑO"_s, TReportPaper::Letter, TReportTexts::Design},
        {u"B5"_s, u"otros"_s, TReportPaper::A4, TReportTexts::Corrected}, // unknown: the defaults
        {QString(), QString(), TReportPaper::A4, TReportTexts::Corrected},
    };
    for (const auto& v : values) {
        file.setValue(u"informe/papel"_s, v.Paper);
        file.setValue(u"informe/textos"_s, v.Texts);
        const TReportSettings read = LoadReportSettings(file);
        EXPECT_EQ(read.Paper, v.ReadPaper) << v.Paper.toStdString();
        EXPECT_EQ(read.Texts, v.ReadTexts) << v.Texts.toStdString();
    }
    // A new installation: A4 and the corrected texts, no clinic.
    QSettings empty(QString::fromStdString((Folder / "nueva.conf").string()), QSettings::IniFormat);
    EXPECT_EQ(LoadReportSettings(empty), TReportSettings{});
}

TEST_F(ClinicReport, DialogKeepsWhatItShowsAndRefusesUnusableLogos)
{
    Settings.emplace(TReportSettings{});
    const fs::path logo = Picture("logo.png", 300, 150);
    const fs::path huge = Folder / "enorme.png";
    {
        std::ofstream out(huge, std::ios::binary);
        out << "\x89PNG\r\n\x1a\n";
    }
    fs::resize_file(huge, 21 * 1024 * 1024);
    std::ofstream(Folder / "texto.png") << "no es una imagen";

    TReportSettingsDialog* dialog = OpenReportSettings(Form.get());
    ASSERT_NE(dialog, nullptr);
    Find<QLineEdit>(dialog, "ClinicEdit")->setText(u"  Centro de Nutrición Las Acacias "_s);
    Find<QLineEdit>(dialog, "PractitionerEdit")->setText(u"Dra. Marta Ibáñez"_s);
    Find<QLineEdit>(dialog, "RegistrationEdit")->setText(u"AND-00123"_s);
    Find<QComboBox>(dialog, "PaperCombo")->setCurrentIndex(1);
    EXPECT_EQ(Find<QComboBox>(dialog, "PaperCombo")->currentText(), u"Carta (216 × 279 mm)"_s);

    OpenAnswer = QString::fromStdString(logo.string());
    Click(Find<QPushButton>(dialog, "ChooseLogoButton"));
    EXPECT_TRUE(Messages.empty());
    const struct {
        fs::path File;
        QString Says;
    } refused[] = {
        {Folder / "no-existe.png", u"No se encontró el logotipo"_s},
        {huge, u"ocupa más de 20 MB"_s},
        {Folder / "texto.png", u"no es una imagen PNG ni JPEG"_s},
    };
    for (const auto& r : refused) {
        Messages.clear();
        OpenAnswer = QString::fromStdString(r.File.string());
        Click(Find<QPushButton>(dialog, "ChooseLogoButton"));
        ASSERT_EQ(Messages.size(), 1u) << r.File;
        EXPECT_TRUE(Messages[0].contains(r.Says)) << Messages[0].toStdString();
        EXPECT_TRUE(Messages[0].endsWith(u"Se mantiene el logotipo anterior."_s));
        EXPECT_EQ(dialog->Chosen().Logo, QString::fromStdString(logo.string()));
    }
    OpenAnswer.reset(); // cancelled: nothing changes
    Click(Find<QPushButton>(dialog, "ChooseLogoButton"));
    EXPECT_EQ(dialog->Chosen().Logo, QString::fromStdString(logo.string()));

    Click(Find<QDialogButtonBox>(dialog, "ButtonBox")->button(QDialogButtonBox::Ok));
    const TReportSettings saved = CurrentReportSettings();
    EXPECT_EQ(saved.Clinic, u"Centro de Nutrición Las Acacias"_s);
    EXPECT_EQ(saved.Practitioner, u"Dra. Marta Ibáñez"_s);
    EXPECT_EQ(saved.Registration, u"AND-00123"_s);
    EXPECT_EQ(saved.Logo, QString::fromStdString(logo.string()));
    EXPECT_EQ(saved.Paper, TReportPaper::Letter);
    EXPECT_EQ(saved.Texts, TReportTexts::Corrected);
}

// The readers' view of the report with and without the clinic: the heading and the footers
// (pdftotext), Author and Title (pdfinfo) and the logo's pixels (pdfimages).
TEST_F(ClinicReport, TheClinicHeadsSignsAndNamesTheReport)
{
    const fs::path wide = Picture("ancho.png", 300, 150);
    const fs::path large = Picture("grande.jpg", 3000, 1000);
    TReportSettings withLogo = Clinic();
    withLogo.Logo = QString::fromStdString(wide.string());
    TReportSettings withLargeLogo = Clinic();
    withLargeLogo.Logo = QString::fromStdString(large.string());
    TReportSettings gone = Clinic();
    gone.Logo = QString::fromStdString((Folder / "borrado.png").string());
    const struct {
        const char* Name;
        TReportSettings Settings;
        std::vector<std::string> Lines;
        std::string Author, Title, Logo;
    } cases[] = {
        {"sin-clinica", TReportSettings{},
         {"Programado por : Ulvade", "Dudas y sugerencias : ulvade@example.org", "Programado en Vandrel 32bits"},
         "",
         "",
         "215   279"},
        {"clinica", withLogo,
         {"Centro de Nutrición Las Acacias", "Dra. Marta Ibáñez · Dietista-nutricionista · Nº de colegiado AND-00123",
          "C/ Mayor 12, 41001 Sevilla", "Tel. 954 000 000 · consulta@lasacacias.example"},
         "Dra. Marta Ibáñez",
         "Informe de valoración nutricional — Ana",
         "300   150"},
        {"logo-grande", withLargeLogo, {"Centro de Nutrición Las Acacias"}, "Dra. Marta Ibáñez",
         "Informe de valoración nutricional — Ana", "1024   341"},
        // A logo file removed since it was chosen: the original logo, and the report still made.
        {"logo-borrado", gone, {"Centro de Nutrición Las Acacias"}, "Dra. Marta Ibáñez",
         "Informe de valoración nutricional — Ana", "215   279"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TForm2* report = Compose(c.Settings);
        ASSERT_NE(report, nullptr);
        const fs::path file = Save(report, std::string(c.Name) + ".pdf");
        const std::string text = RunTool("pdftotext -layout '" + file.string() + "' -").Output;
        for (const std::string& line : c.Lines)
            EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        if (c.Settings.HasHeading()) {
            EXPECT_EQ(text.find("Ulvade"), std::string::npos) << text;
        }
        const std::string info = RunTool("pdfinfo '" + file.string() + "'").Output;
        EXPECT_EQ(InfoField(info, "Author"), c.Author);
        EXPECT_EQ(InfoField(info, "Title"), c.Title);
        const std::string images = RunTool("pdfimages -list '" + file.string() + "'").Output;
        EXPECT_NE(images.find(c.Logo + "  rgb"), std::string::npos) << images;
    }
}

// A clinic and a practitioner named in other scripts: the heading and the footers print them
// through the fallback fonts (embedded, as pdffonts lists them), pdftotext reads them back, and
// the information dictionary names the practitioner as typed.
TEST_F(ClinicReport, NamesBeyondTheWesternAlphabetPrintThroughTheFallbackFonts)
{
    const struct {
        const char* Language; // fontconfig's, for the font the machine must have
        QString Clinic, Practitioner;
    } names[] = {
        {"el", u"Κέντρο Διατροφής Αθηνά"_s, u"Δρ. Ελένη Παπαδοπούλου"_s},
        {"ru", u"Центр питания «Здоровье»"_s, u"Д-р Анна Смирнова"_s},
        {"ja", u"東京栄養クリニック"_s, u"山田花子"_s},
        {"ar", u"عيادة التغذية الصحية"_s, u"ليلى حسن"_s},
    };
    for (const auto& n : names) {
        SCOPED_TRACE(n.Language);
        if (!FontInstalledFor(n.Language))
            continue;
        TReportSettings settings = Clinic();
        settings.Clinic = n.Clinic;
        settings.Practitioner = n.Practitioner;
        TForm2* report = Compose(settings);
        ASSERT_NE(report, nullptr);
        const fs::path file = Save(report, std::string(n.Language) + ".pdf");
        // pdftotext marks where a right-to-left stretch begins and ends (U+202A to U+202C).
        const QString text = QString::fromStdString(RunTool("pdftotext -enc UTF-8 '" + file.string() + "' -").Output)
                                 .remove(QRegularExpression(u"[\\x{202A}-\\x{202C}]"_s));
        EXPECT_TRUE(text.contains(n.Clinic)) << text.toStdString();
        EXPECT_TRUE(text.contains(n.Practitioner)) << text.toStdString();
        EXPECT_FALSE(text.contains(u'?')) << "a character no font drew\n" << text.toStdString();
        const std::string fonts = RunTool("pdffonts '" + file.string() + "'").Output;
        int embedded = 0;
        for (const QString& row : QString::fromStdString(fonts).split(u'\n').mid(2))
            embedded += row.contains(u"CID TrueType"_s) && row.contains(u" yes "_s);
        EXPECT_GE(embedded, 1) << fonts;
        EXPECT_NE(fonts.find("Helvetica"), std::string::npos) << "the Latin texts keep the standard font\n" << fonts;
        EXPECT_EQ(InfoField(RunTool("pdfinfo '" + file.string() + "'").Output, "Author"), n.Practitioner.toStdString());
    }
}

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
// lines), 494 on Letter (35); the corrected results take 12 of them on the first page.
TEST_F(ClinicReport, NotesFillingAPageExactlyAndOneLineMore)
{
    const struct {
        TReportPaper Paper;
        int LinesPerPage;
    } papers[] = {{TReportPaper::A4, 37}, {TReportPaper::Letter, 35}, {TReportPaper::Design, 37}};
    for (const auto& p : papers) {
        const int firstPage = p.LinesPerPage - 12;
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
    // The grams keep the session's decimal separator, as the window shows them.
    const std::string carbohydrate =
        (u"Hidratos de carbono: 55 % — 199"_s + QLocale::system().decimalPoint() + u"92 g"_s).toStdString();
    EXPECT_NE(text.find(carbohydrate), std::string::npos) << text;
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

// Every text of the original layout that the corrected spelling mends, in the window and on the
// report; the refused key said beside its field; the date with its four-digit year.
TEST_F(ClinicReport, CorrectedSpellingOfTheWindowAndTheReport)
{
    Settings.emplace(TReportSettings{});
    auto form = std::make_unique<TForm1>();
    const struct {
        const char* Control;
        QString Corrected;
    } window[] = {
        {"Label5", u"cm"_s},
        {"Label6", u"años"_s},
        {"Label7", u"h"_s},
        {"Label29", u"kg"_s},
        {"Label30", u"Índice de Masa Corporal:"_s},
        {"Label9", u"Requerimientos Calóricos:"_s},
        {"Label10", u"Valor Calórico Basal:"_s},
        {"Label12", u"Energía diaria\n(con termogénesis):"_s},
        {"Label18", u"&Hidratos de carbono"_s},
        {"Label19", u"P&roteínas"_s},
    };
    for (const auto& w : window)
        EXPECT_EQ(Find<QLabel>(form.get(), w.Control)->text(), w.Corrected) << w.Control;
    EXPECT_EQ(Find<QGroupBox>(form.get(), "GroupBox1")->title(), u"Equilibrio Calórico"_s);
    EXPECT_EQ(Find<QRadioButton>(form.get(), "RadioButton9")->text(), u"Muy activa"_s);
    // A caption that grew stays clear of its field.
    auto* energy = Find<QLabel>(form.get(), "Label12");
    EXPECT_LE(energy->x() + energy->width(), Find<QLabel>(form.get(), "Label17")->x());
    EXPECT_GE(energy->x(), 0);

    form->show();
    auto* height = Find<QLineEdit>(form.get(), "Edit2");
    height->setFocus();
    height->setText(u"16"_s);
    QTest::keyClick(height, Qt::Key_A);
    EXPECT_EQ(height->text(), u"16"_s);
    EXPECT_TRUE(Messages.empty()) << "no box to close";
    auto* note = form->findChild<QLabel*>(u"RefusedKeyLabel"_s);
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), u"Tecla no válida"_s);
    EXPECT_TRUE(note->isVisible());
    QTest::keyClick(height, Qt::Key_0);
    EXPECT_EQ(height->text(), u"160"_s);
    EXPECT_FALSE(note->isVisible());

    Find<QRadioButton>(Form.get(), "RadioButton9")->setChecked(true);
    TForm2* report = Compose(TReportSettings{});
    ASSERT_NE(report, nullptr);
    const QStringList expected = {
        u"Estatura: 160 cm     Edad: 30 años     Sueño: 8 h     Peso actual: 60 kg"_s,
        u"Sexo: Femenino     Complexión: Delgada     Actividad: Muy activa"_s,
    };
    const QStringList& lines = Find<TPRText>(report, "PRText1")->GetLines();
    ASSERT_GE(lines.size(), 11);
    EXPECT_EQ(lines.mid(0, 2), expected);
    EXPECT_TRUE(lines[2].startsWith(u"Índice de Masa Corporal: "_s)) << lines[2].toStdString();
    EXPECT_TRUE(lines[7].startsWith(u"Energía diaria (con termogénesis): "_s)) << lines[7].toStdString();
    EXPECT_TRUE(lines[7].endsWith(u" kcal"_s)) << lines[7].toStdString();
    EXPECT_TRUE(lines[9].startsWith(u"Proteínas: 15 % — "_s)) << lines[9].toStdString();
    EXPECT_TRUE(lines[9].endsWith(u" g"_s)) << lines[9].toStdString();
    EXPECT_EQ(Find<TSaveDialog>(report, "SaveDialog1")->FileName(), u"Ana 2015-10-07.pdf"_s);

    const struct {
        TDateTime Moment;
        QString Text;
    } dates[] = {
        {42284.6257264583, u"7/10/2015 15:01"_s},
        {46371.3988425926, u"15/12/2026 9:34"_s},
        {46371.0, u"15/12/2026"_s},              // midnight: the date alone
        {-693593.0, u"1/1/0001"_s},              // the first year keeps its four digits
    };
    for (const auto& d : dates)
        EXPECT_EQ(SpanishDateText(d.Moment), d.Text);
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

} // namespace
