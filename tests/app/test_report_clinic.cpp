// The report a clinic hands over, offscreen: its settings kept in the user's settings file, the
// settings dialog and its logo checks, the heading, footers, logo and document information of the
// clinic, and the corrected spelling of the window and the report.
#include "clinic_report_fixture.h"
#include "current_report_settings.h"

#include <sys/stat.h>

namespace {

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
        {Folder / "no-existe.png", u"el archivo no existe"_s},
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
    // The settings name the copy kept beside them, not the file chosen.
    EXPECT_EQ(saved.Logo, QFileInfo(UserSettings()->fileName()).absoluteDir().absoluteFilePath(u"logotipo.png"_s));
    EXPECT_EQ(saved.Paper, TReportPaper::Letter);
    EXPECT_EQ(saved.Texts, TReportTexts::Corrected);
}

// The logo chosen is copied beside the settings, the owner's alone whatever the umask, so the
// report keeps it when the original is moved; a copy that cannot be written keeps the dialog open.
TEST_F(ClinicReport, TheChosenLogoIsKeptBesideTheSettings)
{
    const QDir settingsFolder = QFileInfo(UserSettings()->fileName()).absoluteDir();
    const fs::path png = fs::path(settingsFolder.absoluteFilePath(u"logotipo.png"_s).toStdString());
    const fs::path jpg = fs::path(settingsFolder.absoluteFilePath(u"logotipo.jpg"_s).toStdString());
    fs::remove_all(png);
    fs::remove_all(jpg);
    Settings.emplace(Clinic());
    const fs::path chosen = Picture("elegido.png", 300, 150);
    const std::string chosenBytes = ReadBytes(chosen);
    const auto choose = [&](const fs::path& file) {
        TReportSettingsDialog* dialog = OpenReportSettings(Form.get());
        OpenAnswer = QString::fromStdString(file.string());
        Click(Find<QPushButton>(dialog, "ChooseLogoButton"));
        Click(Find<QDialogButtonBox>(dialog, "ButtonBox")->button(QDialogButtonBox::Ok));
        return dialog;
    };

    const mode_t umaskBefore = ::umask(0);
    choose(chosen);
    ::umask(umaskBefore);
    EXPECT_TRUE(Messages.empty()) << Messages.front().toStdString();
    EXPECT_EQ(CurrentReportSettings().Logo, QString::fromStdString(png.string()));
    EXPECT_EQ(ReadBytes(png), chosenBytes);
    EXPECT_EQ(fs::status(png).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // The original moved away: the report still carries the clinic's logo, without a word.
    fs::rename(chosen, Folder / "movido.png");
    TForm2* report = Compose(CurrentReportSettings());
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(Messages.empty()) << Messages.front().toStdString();
    const fs::path file = Save(report, "logo-movido.pdf");
    EXPECT_NE(RunTool("pdfimages -list '" + file.string() + "'").Output.find("300   150  rgb"), std::string::npos);

    // A JPEG chosen later replaces the PNG's copy.
    QImage photo(64, 32, QImage::Format_RGB888);
    photo.fill(QColor(200, 40, 40));
    const fs::path jpeg = Folder / "foto.jpg";
    ASSERT_TRUE(photo.save(QString::fromStdString(jpeg.string())));
    choose(jpeg);
    EXPECT_EQ(CurrentReportSettings().Logo, QString::fromStdString(jpg.string()));
    EXPECT_EQ(ReadBytes(jpg), ReadBytes(jpeg));
    EXPECT_FALSE(fs::exists(png));

    // No copy can be written where a folder stands: the dialog says so and stays open, the settings
    // keep the logo they had.
    fs::create_directory(png);
    TReportSettingsDialog* dialog = choose(Folder / "movido.png");
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_TRUE(Messages[0].startsWith(u"No se pudo guardar la copia del logotipo en %1: "_s.arg(
        QString::fromStdString(png.string()))))
        << Messages[0].toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(CurrentReportSettings().Logo, QString::fromStdString(jpg.string()));
    dialog->reject();
    fs::remove_all(png);
    fs::remove_all(jpg);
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
    // A palette with a transparent entry (colour type 3 and tRNS, as Qt writes it).
    QImage palette(40, 20, QImage::Format_Indexed8);
    palette.setColorTable({qRgba(0, 0, 0, 0), qRgba(20, 120, 60, 255)});
    palette.fill(0);
    for (int y = 5; y < 15; ++y)
        for (int x = 10; x < 30; ++x)
            palette.setPixel(x, y, 1);
    const fs::path transparent = Folder / "transparente.png";
    ASSERT_TRUE(palette.save(QString::fromStdString(transparent.string())));
    TReportSettings withTransparentLogo = Clinic();
    withTransparentLogo.Logo = QString::fromStdString(transparent.string());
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
        // Laid on white: an RGB picture with no soft mask, in a file that stays PDF 1.2.
        {"logo-transparente", withTransparentLogo, {"Centro de Nutrición Las Acacias"}, "Dra. Marta Ibáñez",
         "Informe de valoración nutricional — Ana", "40    20"},
        // A clinic logo that can no longer be read: the report is made, without a logo rather than
        // with the original layout's picture, and the window says why.
        {"logo-borrado", gone, {"Centro de Nutrición Las Acacias"}, "Dra. Marta Ibáñez",
         "Informe de valoración nutricional — Ana", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Messages.clear();
        TForm2* report = Compose(c.Settings);
        ASSERT_NE(report, nullptr);
        if (c.Logo.empty()) {
            ASSERT_EQ(Messages.size(), 1u);
            EXPECT_EQ(Messages[0], u"No se pudo leer el logotipo «%1»: el archivo no existe (puede que se haya movido o "
                                   "borrado). Este informe va sin logotipo; elija el logotipo otra vez en "
                                   "«Configuración…»."_s.arg(c.Settings.Logo));
        } else {
            EXPECT_TRUE(Messages.empty()) << Messages.front().toStdString();
        }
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
        if (c.Logo.empty())
            EXPECT_EQ(images.find("rgb"), std::string::npos) << images;
        else
            EXPECT_NE(images.find(c.Logo + "  rgb"), std::string::npos) << images;
        EXPECT_EQ(images.find("smask"), std::string::npos) << images;
        const std::string bytes = ReadBytes(file);
        EXPECT_EQ(bytes.substr(0, 8), "%PDF-1.2");
        EXPECT_EQ(bytes.find("/SMask"), std::string::npos);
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
    const QStringList& lines = Find<TPRText>(report, "PRText1")->GetLines();
    for (const QString& line : {u"Paciente: Ana"_s, u"Edad: 30 años · Sexo: mujer"_s,
                                u"Fecha de la visita: 7/10/2015 15:01"_s, u"Peso: 60"_s + QLocale::system().decimalPoint() + u"0 kg · Estatura: 160 cm"_s,
                                u"Actividad física: muy activa · Complexión: delgada · Sueño: 8 h al día"_s})
        EXPECT_TRUE(lines.contains(line)) << line.toStdString() << "\n" << lines.join(u'\n').toStdString();
    const auto starting = [&lines](const QString& start) {
        const auto found = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(start); });
        return found == lines.end() ? QString() : *found;
    };
    EXPECT_TRUE(starting(u"Índice de masa corporal (IMC): "_s).endsWith(u" kg/m² — Peso normal"_s));
    EXPECT_TRUE(starting(u"Energía total: "_s).endsWith(u" kcal/día (con la termogénesis de los alimentos)"_s));
    EXPECT_TRUE(starting(u"Proteínas: 15 % — "_s).endsWith(u" g por kg de peso)"_s));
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

}  // namespace
