// The report window offscreen: its description, the composition from the assessment window, and
// the saved file as the independent readers see it.
#include "report_window_fixture.h"

namespace {

TEST_F(ReportWindow, IsBuiltFromItsDescription)
{
    // Built directly, with no assessment behind it, so the values below are the window's initial
    // ones.
    TForm2 window;
    const ReportParts r = PartsOf(&window);
    EXPECT_EQ(window.windowTitle(), u"Reporte"_s);

    struct Placed {
        QWidget* Widget;
        QRect Geometry;
    };
    // A widget's geometry is relative to its parent: PRLayoutPanel1 at 48, 16 is measured from
    // PRPage1. Moving a container therefore moves its contents on the page without changing their
    // rows here.
    const Placed placed[] = {
        {r.PRPage1, {0, 0, 760, 842}},      {r.PRLayoutPanel1, {48, 16, 664, 652}}, {r.PRLabel1, {48, 24, 392, 30}},
        {r.PRLabel2, {48, 64, 392, 30}},    {r.PRLabel3, {336, 64, 122, 30}},     {r.PRText1, {48, 112, 584, 525}},
        {r.PRImage1, {504, 0, 112, 112}},   {r.PRLabel4, {40, 634, 357, 16}},     {r.PRLabel5, {455, 636, 169, 18}},
    };
    for (const Placed& p : placed)
        EXPECT_EQ(p.Widget->geometry(), p.Geometry) << p.Widget->objectName().toStdString();
    EXPECT_EQ(r.PRLayoutPanel1->parentWidget(), r.PRPage1);
    // The page is shown through the preview, never itself; the commands lie beside it.
    EXPECT_TRUE(r.PRPage1->isHidden());
    EXPECT_FALSE(r.PRPage1->isAncestorOf(r.Button1));
    EXPECT_EQ(Find<QPushButton>(&window, "Button2")->text(), u"&Imprimir"_s);
    // Used only for a name too long for one line, and for a report of several pages.
    EXPECT_FALSE(Find<TPRText>(&window, "PRText2")->Printable());
    EXPECT_TRUE(Find<TPRLabel>(&window, "PRLabel6")->Caption().isEmpty());
    EXPECT_EQ(r.PRPage1->MarginLeft(), 32);

    struct Font {
        TPRCustomLabel* Item;
        float Size;
        bool Bold;
    };
    // Labels and the text block share the base TPRCustomLabel, so one loop can check the font of
    // both kinds.
    for (const Font& f : {Font{r.PRLabel1, 16, true}, Font{r.PRLabel2, 14, false}, Font{r.PRLabel3, 12, false},
                          Font{r.PRText1, 12, false}, Font{r.PRLabel4, 12, false}, Font{r.PRLabel5, 12, false}}) {
        SCOPED_TRACE(f.Item->objectName().toStdString());
        EXPECT_EQ(f.Item->FontName(), fnArial);
        EXPECT_EQ(f.Item->FontSize(), f.Size);
        EXPECT_EQ(f.Item->FontBold(), f.Bold);
        EXPECT_EQ(f.Item->FontColor(), 0);
        EXPECT_EQ(f.Item->CharSpace(), 0);
        EXPECT_EQ(f.Item->WordSpace(), 0);
    }
    EXPECT_EQ(r.PRText1->Leading(), 14);
    EXPECT_FALSE(r.PRText1->WordWrap());
    // The block starts empty; ComposesTheNineLinesAndTheNotes checks what composing puts into it.
    EXPECT_TRUE(r.PRText1->GetLines().isEmpty());
    EXPECT_TRUE(r.PRLabel4->Caption().startsWith(u"Dudas y sugerencias : "_s));
    EXPECT_TRUE(r.PRLabel4->Caption().endsWith(u"@example.org"_s));
    EXPECT_EQ(r.PRLabel5->Caption(), u"Programado en Vandrel 32bits    "_s);
    EXPECT_EQ(r.Button1->text(), u"&Crear PDF"_s);

    // The picture keeps its own 215 x 279 pixels, the size the saved file must show too. Stretch
    // without Proportional fits it to the 112 x 112 box, so its two sides are scaled by different
    // factors.
    EXPECT_EQ(r.PRImage1->Picture().Image.size(), QSize(215, 279));
    EXPECT_TRUE(r.PRImage1->SharedImage());
    EXPECT_TRUE(r.PRImage1->Stretch());
    EXPECT_FALSE(r.PRImage1->Proportional());

    EXPECT_EQ(r.SaveDialog1->DefaultExt(), u".pdf"_s);
    EXPECT_EQ(r.SaveDialog1->FileName(), u"Reporte.pdf"_s);
    EXPECT_EQ(r.PReport1->FileName(), "default.pdf");
    // A TDateTime counts days, with the time as the fraction: 42284 is 7 October 2015, and
    // 0.6257264583 of 86,400 seconds is about 54,062.8, that is 15:01:02.
    EXPECT_EQ(r.PReport1->CreationDate(), 42284.6257264583);
    EXPECT_EQ(r.PReport1->ModDate(), 0);
    EXPECT_FALSE(r.PReport1->UseOutlines());
    EXPECT_TRUE(r.PReport1->ViewerPreference().Empty());
    EXPECT_EQ(r.PReport1->PageLayout(), plSinglePage);
    EXPECT_EQ(r.PReport1->PageMode(), pmUseNone);
    // With no compression the page's text operators stay readable in the file, which the searches
    // for "(...) Tj" in the raw bytes depend on.
    EXPECT_EQ(r.PReport1->CompressionMethod(), cmNone);
}

TEST_F(ReportWindow, WorkedExampleEndToEnd)
{
    EnterWorkedExample();
    Click(In<QPushButton>("Button1")); // "&Calcular"
    // The streamed message is evaluated only when the assertion fails, so front() is not called on
    // an empty list.
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    TForm2* report = OpenReport();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(PartsOf(report).PRLabel3->Caption(), ReportDateText(42284.6257264583));

    Save(report, "Ana.pdf");
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    // Comparing the whole list also proves that a name was proposed just once. The file is saved
    // as "Ana.pdf", so the name chosen in the dialog wins over the proposed one.
    EXPECT_EQ(ProposedNames, std::vector<QString>{u"Ana 2015-10-07.pdf"_s}); // the visit's day after the name
    EXPECT_EQ(ProposedSuffix, u"pdf"_s);
    EXPECT_TRUE(Questions.empty()) << "a new file needs no question";
    // The window stays and says where the file went, offering to open it.
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(report->SavedPath(), PathIn("Ana.pdf"));
    EXPECT_TRUE(Find<QLabel>(report, "SavedLabel")->text().contains(PathIn("Ana.pdf")));
    Click(Find<QPushButton>(report, "OpenSavedButton"));
    // One click must open one file, hence the comparison with a list of a single path.
    EXPECT_EQ(Opened, std::vector<QString>{PathIn("Ana.pdf")});

    const SavedReport saved = ReadBack(Folder / "Ana.pdf");
    EXPECT_EQ(InfoField(saved.Info, "PDF version"), "1.2");
    EXPECT_EQ(InfoField(saved.Info, "Pages"), "1");
    EXPECT_EQ(InfoField(saved.Info, "Page size"), "760 x 842 pts");
    EXPECT_EQ(InfoField(saved.Info, "Producer"), "Quenbrel version 0.9");

    const std::string& text = saved.Text;
    EXPECT_NE(text.find(In<QLabel>("Label27")->text().toStdString()), std::string::npos) << text;
    EXPECT_NE(text.find("Nombre del Paciente: Ana"), std::string::npos) << text;
    const std::string line3 = LineWith(text, "Indice de Masa Corporal:");
    EXPECT_TRUE(line3.ends_with("52.24 kg")) << line3;
    // The lines are written exactly, blanks and all; pdftotext rebuilds blanks from the glyphs'
    // positions (a blank of Arial is narrower than its average character), so it is read with
    // the runs of blanks taken as one.
    EXPECT_NE(saved.Bytes.find("(Hidratos de Carbono:     55   ----  199.92) Tj"), std::string::npos);
    EXPECT_NE(saved.Bytes.find("Actividad:  Ligera) Tj"), std::string::npos);
    // \s+ accepts a run of blanks of any length, while the numbers and the dashes must match as
    // they are.
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Hidratos de Carbono:\s+55\s+----\s+199\.92)"))) << text;
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(Actividad:\s+Ligera)"))) << text;
    for (const char* accented : {"Física", "Complexión", "Sueño"})
        EXPECT_NE(text.find(accented), std::string::npos) << accented;
    EXPECT_NE(text.find("Programado en Vandrel 32bits"), std::string::npos);

    // One 215 x 279 RGB image: the header, its rule and one row.
    std::istringstream rows(saved.Images);
    std::vector<std::string> lines;
    for (std::string row; std::getline(rows, row);)
        lines.push_back(row);
    ASSERT_EQ(lines.size(), 3u) << saved.Images;
    // The columns are page, image number, type, width, height, colour, components and bits per
    // component. The ASSERT above makes sure that lines[2] exists.
    EXPECT_TRUE(std::regex_search(lines[2], std::regex(R"(^\s*1\s+0\s+image\s+215\s+279\s+rgb\s+3\s+8\s)")))
        << lines[2];

    // The keys are compared as an ordered list, so an added, missing or moved key fails.
    EXPECT_EQ(KeysOfDictionaryWith(saved.Bytes, "/Type /Catalog"),
              (std::vector<std::string>{"Type", "Pages", "PageMode", "PageLayout"}));
    EXPECT_EQ(KeysOfDictionaryWith(saved.Bytes, "/Producer"),
              (std::vector<std::string>{"Producer", "Author", "CreationDate", "Creator", "Keywords", "Subject",
                                        "Title", "ModDate"}));
    // Fields without a value are written as empty strings, not left out.
    for (const char* empty : {"/Author ()", "/Creator ()", "/Keywords ()", "/Subject ()", "/Title ()"})
        EXPECT_NE(saved.Bytes.find(empty), std::string::npos) << empty;
}

// The patient's name reaches the paper as typed, whatever its script: each through the whole
// report and read back by every independent reader. Characters beyond Windows-1252 come from an
// embedded font subset; a name that Windows-1252 holds is written as ever, in the standard font.
TEST_F(ReportWindow, EveryNameReadsBackExactly)
{
    struct Name {
        const char* Text;
        bool WindowsAnsi;
    };
    // The last name has accents too, but Windows-1252 holds them all, so it is the counterexample
    // that must not embed a font.
    std::vector<Name> names = {{"Łucja Wiśniewska", false},  {"Nguyễn Thị Minh Khai", false},
                               {"Ολυμπία Παπαδοπούλου", false}, {"Владимир Иванов", false},
                               {"Zoë Ångström-Ñúñez", true}};
    // The Chinese name is tried only where fontconfig lists a family for that language, since the
    // glyphs to embed must come from an installed font.
    if (!RunTool("fc-list :lang=zh family").Output.empty())
        names.push_back({"王小明", false});
    // Matches a row of pdffonts: six capitals and a plus sign mark a subset, and the three "yes"
    // columns say embedded, subset and mapped to Unicode. The Unicode map is what lets readers
    // recover the text.
    static const std::regex embeddedSubset(R"([A-Z]{6}\+\S+ +CID TrueType +Identity-H +yes +yes +yes)");
    EnterWorkedExample();
    int number = 0;
    for (const Name& name : names) {
        SCOPED_TRACE(name.Text);
        In("Edit1")->setText(QString::fromUtf8(name.Text));
        Click(In<QPushButton>("Button1"));
        TForm2* report = OpenReport();
        ASSERT_NE(report, nullptr);
        // A new file name each round, starting at name0.pdf, so that saving never meets an
        // existing file.
        const std::string file = "name" + std::to_string(number++) + ".pdf";
        Save(report, file);
        ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
        const fs::path path = Folder / file;
        const std::string quoted = "'" + path.string() + "'";
        const SavedReport saved = ReadBack(path);

        // The whole name and nothing more: the date label may follow it on the same line.
        const std::string text = RunTool("pdftotext -enc UTF-8 " + quoted + " -").Output;
        const std::string line = std::string("Nombre del Paciente: ") + name.Text;
        const std::size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << text;
        // If the name ends the text, the index equals the string's size; operator[] then yields a
        // null character, so the check fails without reading out of range.
        EXPECT_TRUE(text[at + line.size()] == ' ' || text[at + line.size()] == '\n') << text;
        const ToolResult fonts = RunTool("pdffonts " + quoted);
        EXPECT_EQ(fonts.ExitCode, 0) << fonts.Output;
        // Checks both directions: the embedded subset must be there for the other scripts and
        // absent for the Windows-1252 name.
        EXPECT_EQ(std::regex_search(fonts.Output, embeddedSubset), !name.WindowsAnsi) << fonts.Output;
        if (name.WindowsAnsi) {
            // The escapes are the Windows-1252 bytes, for example EB for ë. The literal is split
            // before "ez" because a hex escape takes in all hex digits that follow, and the "e"
            // would become part of F1.
            EXPECT_NE(saved.Bytes.find("(Nombre del Paciente: Zo\xEB \xC5ngstr\xF6m-\xD1\xFA\xF1" "ez) Tj"),
                      std::string::npos);
            EXPECT_EQ(saved.Bytes.find("/FontFile2"), std::string::npos);
        }
        const ToolResult mutool = RunTool("mutool draw -o /dev/null " + quoted);
        EXPECT_EQ(mutool.ExitCode, 0) << mutool.Output;
        // A reader can report trouble in a file and still exit with 0, so its messages are
        // searched as well.
        EXPECT_EQ(mutool.Output.find("error"), std::string::npos) << mutool.Output;
        // The nullpage device interprets the page without producing output, and -q silences the
        // usual messages, so anything printed is a complaint.
        const ToolResult gs = RunTool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=nullpage " + quoted);
        EXPECT_EQ(gs.ExitCode, 0) << gs.Output;
        EXPECT_TRUE(gs.Output.empty()) << gs.Output;
    }
}

TEST_F(ReportWindow, ComposesTheNineLinesAndTheNotes)
{
    // "&PDF" calculated the results it composes, without a "&Calcular" first.
    In("Edit1")->clear();
    In<QPlainTextEdit>("Memo1")->setPlainText(u"primera nota\nsegunda nota"_s);
    TForm2* report = OpenReport();
    ASSERT_NE(report, nullptr);
    // With no patient's name, "Reporte" takes its place before the visit's day.
    EXPECT_EQ(PartsOf(report).SaveDialog1->FileName(), u"Reporte 2015-10-07.pdf"_s);
    EXPECT_EQ(PartsOf(report).PRLabel2->Caption(), u"Nombre del Paciente: "_s);
    const QStringList lines = PartsOf(report).PRText1->GetLines();
    // Eight lines of results, one blank line and the two notes make 11. This must be an ASSERT, as
    // the checks below index up to lines[10].
    ASSERT_EQ(lines.size(), 11);
    // The composed numbers use the system's decimal point. The only dots in the expected line are
    // those of 23.44 and 52.24, so replacing every dot is exact.
    EXPECT_EQ(lines[2], u"Indice de Masa Corporal:  23.44 Peso normal       Peso ideal:              52.24 kg"_s.replace(
                            u'.', QLocale::system().decimalPoint()));
    // The separating line holds one blank; it is not an empty string.
    EXPECT_EQ(lines[8], u" "_s);
    EXPECT_EQ(lines[9], u"primera nota"_s);
    EXPECT_EQ(lines[10], u"segunda nota"_s);

    // The choice words of line 2.
    struct Choice {
        QRadioButton* Sex;
        QRadioButton* Build;
        QRadioButton* Activity;
        QString Line;
    };
    // Four rows are enough to use each of the nine buttons at least once, the four activities
    // setting the number.
    const Choice choices[] = {
        {Radio("RadioButton1"), Radio("RadioButton3"), Radio("RadioButton6"),
         u"Sexo:       Femenino     Complexión: Delgada     Actividad:  Ligera"_s},
        {Radio("RadioButton2"), Radio("RadioButton4"), Radio("RadioButton7"),
         u"Sexo:       Masculino     Complexión: Media     Actividad:  Moderada"_s},
        {Radio("RadioButton2"), Radio("RadioButton5"), Radio("RadioButton8"),
         u"Sexo:       Masculino     Complexión: Robusta     Actividad:  Activa"_s},
        {Radio("RadioButton1"), Radio("RadioButton5"), Radio("RadioButton9"),
         u"Sexo:       Femenino     Complexión: Robusta     Actividad:  Muy Activa"_s},
    };
    for (const Choice& choice : choices) {
        // Checking one button releases the others of its exclusive group, so nothing is left over
        // from the previous row.
        choice.Sex->setChecked(true);
        choice.Build->setChecked(true);
        choice.Activity->setChecked(true);
        TForm2* composed = OpenReport();
        ASSERT_NE(composed, nullptr);
        // Index 1 is the second line. A new report is opened for each row, since it is composed
        // from the choices made at that moment.
        EXPECT_EQ(PartsOf(composed).PRText1->GetLines().at(1), choice.Line);
    }
}

TEST_F(ReportWindow, TwoWindowsKeepTheirOwnTexts)
{
    In("Edit1")->setText(u"Ana"_s);
    TForm2* first = OpenReport();
    In("Edit1")->setText(u"Bea"_s);
    TForm2* second = OpenReport();
    ASSERT_TRUE(first && second);
    // Form2 follows the window opened last, while the first one stays open and keeps the texts it
    // was composed with.
    EXPECT_EQ(Form2.data(), second);
    EXPECT_TRUE(first->isVisible() && second->isVisible());

    Save(first, "first.pdf");
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    const std::string text = ReadBack(Folder / "first.pdf").Text;
    EXPECT_NE(text.find("Nombre del Paciente: Ana"), std::string::npos) << text;
    // The name was changed to "Bea" before the first window was saved, so finding it here would
    // mean that the window reads the form again or shares its texts.
    EXPECT_EQ(text.find("Bea"), std::string::npos);
    EXPECT_TRUE(second->isVisible());

    // Each window belongs to the assessment window and goes with it.
    QPointer<TForm2> watched = first;
    // Destroys both report windows too, leaving first and second dangling; from here on only the
    // QPointers, which turn null by themselves, may be asked.
    Form.reset();
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(Form2.isNull());
}

TEST_F(ReportWindow, ClosingTheAssessmentWindowEndsTheProgram)
{
    Form->show();
    TForm2* report = OpenReport();
    ASSERT_NE(report, nullptr);
    // The report must still be open, so that the test proves the program ends although another
    // window is visible.
    ASSERT_TRUE(report->isVisible());
    // The assessment typed is not saved: closing asks first, and "Descartar" lets it go.
    QStringList asked;
    // The lambda captures asked by reference and runs inside exec() below, while asked is still
    // alive.
    Dialogs().AskChoice = [&asked](QWidget*, const QString& question, const QStringList&, int) {
        asked << question;
        return 1;
    };
    // Queued so that the close happens once exec() runs; a quit requested before the event loop
    // starts would be lost. With the form as context, the call is dropped if the form is destroyed
    // first.
    QTimer::singleShot(0, Form.get(), [this] { Form->close(); });
    // A guard, should the program fail to end: not a wait, it only fires in that case.
    QTimer guard;
    guard.setSingleShot(true);
    // Exit code 99 makes exec() return something other than 0, so a program that hangs fails the
    // test after ten seconds and does not block the run.
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    // The list has one entry, so the question is asked once. This test types no name: "Ana" is
    // already in the form the fixture prepares.
    EXPECT_EQ(asked, QStringList{u"La valoración de «Ana» no está guardada."_s});
}

TEST(ReportDate, ShortDateAndLongTimeWithoutTheZone)
{
    struct Case {
        const char* Locale;
        TDateTime Moment;
        const char* Text;
    };
    // The last row is just past midnight: 0.0000116 of a day is about 1.002 seconds, so the time
    // appears again, as 00:00:01.
    const Case cases[] = {
        {"es_ES", 42284.6257264583, "7/10/15 15:01:02"},
        {"es_ES", 42284.0, "7/10/15"}, // exactly midnight: no time
        {"en_US", 42284.6257264583, "10/7/15 3:01:02 PM"},
        {"de_DE", 42284.0000116, "07.10.15 00:00:01"},
    };
    // The locale is passed explicitly, so the expected texts do not depend on the machine's own
    // settings.
    for (const Case& c : cases)
        EXPECT_EQ(ReportDateText(c.Moment, QLocale(QString::fromLatin1(c.Locale))).toStdString(), c.Text)
            << c.Locale << " " << c.Moment;
}

}  // namespace
