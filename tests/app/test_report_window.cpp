// The report window offscreen: its description, the composition from the assessment window, the
// "&Crear PDF" command with the save dialog answered through the seam, and the saved file as the
// independent readers see it.
#include "application.h"
#include "assessment_window.h"
#include "dialogs.h"
#include "find_component.h"
#include "report_window.h"
#include "PReport.h"

#include "PdfFonts.h"
#include "PdfImages.h"
#include "pdf_tools.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

namespace {

// What the readers say about a saved report.
struct SavedReport {
    std::string Bytes;
    std::string Info;
    std::string Text;
    std::string Images;
};

SavedReport ReadBack(const fs::path& path)
{
    const std::string quoted = "'" + path.string() + "'";
    const ToolResult qpdf = RunTool("qpdf --check " + quoted);
    EXPECT_EQ(qpdf.ExitCode, 0) << qpdf.Output;
    const ToolResult info = RunTool("pdfinfo " + quoted);
    EXPECT_EQ(info.ExitCode, 0) << info.Output;
    const ToolResult text = RunTool("pdftotext -layout " + quoted + " -");
    EXPECT_EQ(text.ExitCode, 0) << text.Output;
    const ToolResult images = RunTool("pdfimages -list " + quoted);
    EXPECT_EQ(images.ExitCode, 0) << images.Output;
    return {ReadBytes(path), info.Output, text.Output, images.Output};
}

// The report window's components, found by their design names.
struct ReportParts {
    TPRPage* PRPage1;
    TPRLayoutPanel* PRLayoutPanel1;
    TPRLabel* PRLabel1;
    TPRLabel* PRLabel2;
    TPRLabel* PRLabel3;
    TPRText* PRText1;
    TPRImage* PRImage1;
    TPRLabel* PRLabel4;
    TPRLabel* PRLabel5;
    QPushButton* Button1;
    TSaveDialog* SaveDialog1;
    TPReport* PReport1;
};

ReportParts PartsOf(TForm2* window)
{
    return {Find<TPRPage>(window, "PRPage1"),    Find<TPRLayoutPanel>(window, "PRLayoutPanel1"),
            Find<TPRLabel>(window, "PRLabel1"),  Find<TPRLabel>(window, "PRLabel2"),
            Find<TPRLabel>(window, "PRLabel3"),  Find<TPRText>(window, "PRText1"),
            Find<TPRImage>(window, "PRImage1"),  Find<TPRLabel>(window, "PRLabel4"),
            Find<TPRLabel>(window, "PRLabel5"),  Find<QPushButton>(window, "Button1"),
            Find<TSaveDialog>(window, "SaveDialog1"), Find<TPReport>(window, "PReport1")};
}

// The line of the text that contains `piece`, without its line break.
std::string LineWith(const std::string& text, const std::string& piece)
{
    const std::size_t at = text.find(piece);
    if (at == std::string::npos)
        return "<missing: " + piece + ">";
    const std::size_t begin = text.rfind('\n', at) + 1;
    return text.substr(begin, text.find('\n', at) - begin);
}

// A folder that even the superuser cannot write into: read-only mode and, for root, the
// immutable attribute. Usable() is false where neither takes effect.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(fs::path folder) : FFolder(std::move(folder))
    {
        fs::permissions(FFolder, fs::perms::owner_read | fs::perms::owner_exec);
        if (geteuid() == 0)
            FImmutable = RunTool("chattr +i '" + FFolder.string() + "'").ExitCode == 0;
    }
    ~ReadOnlyFolder()
    {
        if (FImmutable)
            RunTool("chattr -i '" + FFolder.string() + "'");
        fs::permissions(FFolder, fs::perms::owner_all);
    }
    bool Usable() const { return geteuid() != 0 || FImmutable; }

private:
    fs::path FFolder;
    bool FImmutable = false;
};

class ReportWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdfRegisterStandardFonts();
        PdfRegisterImageCreators();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        Folder = fs::path(ORVANTA_TEST_TMP) / "report_window" / info->name();
        fs::remove_all(Folder);
        fs::create_directories(Folder);

        Dialogs().ShowMessage = [this](QWidget*, const QString& text) { Messages.push_back(text); };
        Dialogs().ShowError = [this](QWidget*, const QString& text) { Errors.push_back(text); };
        Dialogs().GetSaveFileName = [this](QWidget*, const QString& fileName, const QString& suffix) {
            ProposedNames.push_back(fileName);
            ProposedSuffix = suffix;
            return SaveAnswer;
        };
        SetClockForTesting([] { return 42284.6257264583; });
        Form = std::make_unique<TForm1>();
        // "&PDF" calculates before it composes, so every report starts from valid inputs.
        EnterWorkedExample();
    }
    void TearDown() override { SetClockForTesting({}); }

    template <class T = QLineEdit>
    T* In(const char* name) { return Find<T>(Form.get(), name); }
    QRadioButton* Radio(const char* name) { return In<QRadioButton>(name); }

    // Clicks a button under the application's error handler, as the event loop would.
    static void Click(QPushButton* button)
    {
        RunGuarded([button] {
            button->click();
            return true;
        });
    }

    // The worked example: a woman of 160 cm, 30 years, 8 hours of sleep and 60 kg.
    void EnterWorkedExample()
    {
        In("Edit1")->setText(u"Ana"_s);
        In("Edit2")->setText(u"160"_s);
        In("Edit3")->setText(u"30"_s);
        In("Edit4")->setText(u"8"_s);
        In("Edit8")->setText(u"60"_s);
        Radio("RadioButton1")->setChecked(true);
        Radio("RadioButton3")->setChecked(true);
        Radio("RadioButton6")->setChecked(true);
        In("Edit5")->setText(u"55"_s);
        In("Edit6")->setText(u"15"_s);
        In("Edit7")->setText(u"20"_s);
    }

    // "&PDF": the report window it opened.
    TForm2* OpenReport()
    {
        TForm2* before = Form2;
        Click(In<QPushButton>("Button3"));
        EXPECT_NE(Form2.data(), before) << "no new report window";
        return Form2;
    }

    // "&Crear PDF" of the report window, saving to `name` in the test's folder.
    void Save(TForm2* report, const std::string& name)
    {
        SaveAnswer = QString::fromStdString((Folder / name).string());
        Click(PartsOf(report).Button1);
    }

    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path Folder;
    std::vector<QString> Messages;
    std::vector<QString> Errors;
    std::vector<QString> ProposedNames;
    QString ProposedSuffix;
    std::optional<QString> SaveAnswer;
    TDialogsOverride RestoreDialogs;
    std::unique_ptr<TForm1> Form;
};

TEST_F(ReportWindow, IsBuiltFromItsDescription)
{
    TForm2 window;
    const ReportParts r = PartsOf(&window);
    EXPECT_EQ(window.windowTitle(), u"Reporte"_s);
    EXPECT_EQ(window.size(), QSize(663, 660));

    struct Placed {
        QWidget* Widget;
        QRect Geometry;
    };
    const Placed placed[] = {
        {r.PRPage1, {-70, -11, 760, 842}},  {r.PRLayoutPanel1, {48, 16, 664, 652}}, {r.PRLabel1, {48, 24, 392, 30}},
        {r.PRLabel2, {48, 64, 392, 30}},    {r.PRLabel3, {336, 64, 122, 30}},     {r.PRText1, {48, 112, 584, 525}},
        {r.PRImage1, {504, 0, 112, 112}},   {r.PRLabel4, {40, 634, 357, 16}},     {r.PRLabel5, {455, 636, 169, 18}},
        {r.Button1, {352, 16, 75, 25}},
    };
    for (const Placed& p : placed)
        EXPECT_EQ(p.Widget->geometry(), p.Geometry) << p.Widget->objectName().toStdString();
    EXPECT_EQ(r.PRLayoutPanel1->parentWidget(), r.PRPage1);
    EXPECT_EQ(r.Button1->parentWidget(), r.PRPage1);
    EXPECT_EQ(r.PRPage1->MarginLeft(), 32);

    struct Font {
        TPRCustomLabel* Item;
        float Size;
        bool Bold;
    };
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
    EXPECT_TRUE(r.PRText1->GetLines().isEmpty());
    EXPECT_TRUE(r.PRLabel4->Caption().startsWith(u"Dudas y sugerencias : "_s));
    EXPECT_TRUE(r.PRLabel4->Caption().endsWith(u"@example.org"_s));
    EXPECT_EQ(r.PRLabel5->Caption(), u"Programado en Vandrel 32bits    "_s);
    EXPECT_EQ(r.Button1->text(), u"&Crear PDF"_s);

    EXPECT_EQ(r.PRImage1->Picture().Image.size(), QSize(215, 279));
    EXPECT_TRUE(r.PRImage1->SharedImage());
    EXPECT_TRUE(r.PRImage1->Stretch());
    EXPECT_FALSE(r.PRImage1->Proportional());

    EXPECT_EQ(r.SaveDialog1->DefaultExt(), u".pdf"_s);
    EXPECT_EQ(r.SaveDialog1->FileName(), u"Reporte.pdf"_s);
    EXPECT_EQ(r.PReport1->FileName(), "default.pdf");
    EXPECT_EQ(r.PReport1->CreationDate(), 42284.6257264583);
    EXPECT_EQ(r.PReport1->ModDate(), 0);
    EXPECT_FALSE(r.PReport1->UseOutlines());
    EXPECT_TRUE(r.PReport1->ViewerPreference().Empty());
    EXPECT_EQ(r.PReport1->PageLayout(), plSinglePage);
    EXPECT_EQ(r.PReport1->PageMode(), pmUseNone);
    EXPECT_EQ(r.PReport1->CompressionMethod(), cmNone);
}

TEST_F(ReportWindow, WorkedExampleEndToEnd)
{
    EnterWorkedExample();
    Click(In<QPushButton>("Button1")); // "&Calcular"
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    TForm2* report = OpenReport();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(PartsOf(report).PRLabel3->Caption(), ReportDateText(42284.6257264583));

    Save(report, "Ana.pdf");
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    EXPECT_EQ(ProposedNames, std::vector<QString>{u"Ana.pdf"_s});
    EXPECT_EQ(ProposedSuffix, u"pdf"_s);
    EXPECT_FALSE(report->isVisible()) << "saving hides the window";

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
    EXPECT_TRUE(std::regex_search(lines[2], std::regex(R"(^\s*1\s+0\s+image\s+215\s+279\s+rgb\s+3\s+8\s)")))
        << lines[2];

    EXPECT_EQ(KeysOfDictionaryWith(saved.Bytes, "/Type /Catalog"),
              (std::vector<std::string>{"Type", "Pages", "PageMode", "PageLayout"}));
    EXPECT_EQ(KeysOfDictionaryWith(saved.Bytes, "/Producer"),
              (std::vector<std::string>{"Producer", "Author", "CreationDate", "Creator", "Keywords", "Subject",
                                        "Title", "ModDate"}));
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
    std::vector<Name> names = {{"Łucja Wiśniewska", false},  {"Nguyễn Thị Minh Khai", false},
                               {"Ολυμπία Παπαδοπούλου", false}, {"Владимир Иванов", false},
                               {"Zoë Ångström-Ñúñez", true}};
    if (!RunTool("fc-list :lang=zh family").Output.empty())
        names.push_back({"王小明", false});
    static const std::regex embeddedSubset(R"([A-Z]{6}\+\S+ +CID TrueType +Identity-H +yes +yes +yes)");
    EnterWorkedExample();
    int number = 0;
    for (const Name& name : names) {
        SCOPED_TRACE(name.Text);
        In("Edit1")->setText(QString::fromUtf8(name.Text));
        Click(In<QPushButton>("Button1"));
        TForm2* report = OpenReport();
        ASSERT_NE(report, nullptr);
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
        EXPECT_TRUE(text[at + line.size()] == ' ' || text[at + line.size()] == '\n') << text;
        const ToolResult fonts = RunTool("pdffonts " + quoted);
        EXPECT_EQ(fonts.ExitCode, 0) << fonts.Output;
        EXPECT_EQ(std::regex_search(fonts.Output, embeddedSubset), !name.WindowsAnsi) << fonts.Output;
        if (name.WindowsAnsi) {
            EXPECT_NE(saved.Bytes.find("(Nombre del Paciente: Zo\xEB \xC5ngstr\xF6m-\xD1\xFA\xF1" "ez) Tj"),
                      std::string::npos);
            EXPECT_EQ(saved.Bytes.find("/FontFile2"), std::string::npos);
        }
        const ToolResult mutool = RunTool("mutool draw -o /dev/null " + quoted);
        EXPECT_EQ(mutool.ExitCode, 0) << mutool.Output;
        EXPECT_EQ(mutool.Output.find("error"), std::string::npos) << mutool.Output;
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
    EXPECT_EQ(PartsOf(report).SaveDialog1->FileName(), u".pdf"_s);
    EXPECT_EQ(PartsOf(report).PRLabel2->Caption(), u"Nombre del Paciente: "_s);
    const QStringList lines = PartsOf(report).PRText1->GetLines();
    ASSERT_EQ(lines.size(), 11);
    EXPECT_EQ(lines[2], u"Indice de Masa Corporal:  23.44 Peso normal       Peso ideal:              52.24 kg"_s.replace(
                            u'.', QLocale::system().decimalPoint()));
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
        choice.Sex->setChecked(true);
        choice.Build->setChecked(true);
        choice.Activity->setChecked(true);
        TForm2* composed = OpenReport();
        ASSERT_NE(composed, nullptr);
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
    EXPECT_EQ(Form2.data(), second);
    EXPECT_TRUE(first->isVisible() && second->isVisible());

    Save(first, "first.pdf");
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    const std::string text = ReadBack(Folder / "first.pdf").Text;
    EXPECT_NE(text.find("Nombre del Paciente: Ana"), std::string::npos) << text;
    EXPECT_EQ(text.find("Bea"), std::string::npos);
    EXPECT_TRUE(second->isVisible());

    // Each window belongs to the assessment window and goes with it.
    QPointer<TForm2> watched = first;
    Form.reset();
    EXPECT_TRUE(watched.isNull());
    EXPECT_TRUE(Form2.isNull());
}

TEST_F(ReportWindow, CancelledDialogWritesNothing)
{
    TForm2* report = OpenReport();
    ASSERT_NE(report, nullptr);
    SaveAnswer.reset();
    Click(PartsOf(report).Button1);
    EXPECT_TRUE(Errors.empty());
    EXPECT_TRUE(report->isVisible());
    EXPECT_TRUE(FolderEntries().empty());
    EXPECT_EQ(PartsOf(report).PReport1->Doc(), nullptr) << "no job was started";
}

TEST_F(ReportWindow, UnwritableFolderKeepsTheEarlierFileAndTheWindow)
{
    const fs::path target = Folder / "kept.pdf";
    std::ofstream(target, std::ios::binary) << "earlier report";
    TForm2* report = OpenReport();
    ASSERT_NE(report, nullptr);
    {
        ReadOnlyFolder readOnly(Folder);
        if (!readOnly.Usable())
            GTEST_SKIP() << "cannot make a folder read-only for this user";
        Save(report, "kept.pdf");
    }
    ASSERT_EQ(Errors.size(), 1u);
    EXPECT_TRUE(Errors[0].startsWith(u"Unable to create file "_s)) << Errors[0].toStdString();
    EXPECT_TRUE(Errors[0].contains(QString::fromStdString(target.string()))) << Errors[0].toStdString();
    EXPECT_EQ(ReadBytes(target), "earlier report");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"kept.pdf"});
    EXPECT_TRUE(report->isVisible());

    // The job stayed open; the next attempt starts afresh and succeeds.
    Save(report, "kept.pdf");
    EXPECT_EQ(Errors.size(), 1u);
    EXPECT_FALSE(report->isVisible());
    ReadBack(target);
}

TEST_F(ReportWindow, FortyNoteLinesAreCutAtTheBlocksLastLine)
{
    QStringList notes;
    for (int n = 1; n <= 40; ++n)
        notes << u"Nota %1"_s.arg(n);
    In<QPlainTextEdit>("Memo1")->setPlainText(notes.join(u'\n'));
    TForm2* report = OpenReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(PartsOf(report).PRText1->GetLines().size(), 49);
    Save(report, "notes.pdf");
    EXPECT_TRUE(Errors.empty());
    // 37 lines fit: the nine result lines and the first 28 notes.
    const std::string text = ReadBack(Folder / "notes.pdf").Text;
    EXPECT_NE(text.find("Nota 28"), std::string::npos) << text;
    EXPECT_EQ(text.find("Nota 29"), std::string::npos) << text;
}

TEST_F(ReportWindow, ClosingTheAssessmentWindowEndsTheProgram)
{
    Form->show();
    TForm2* report = OpenReport();
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->isVisible());
    QTimer::singleShot(0, Form.get(), [this] { Form->close(); });
    // A guard, should the program fail to end: not a wait, it only fires in that case.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST(ReportDate, ShortDateAndLongTimeWithoutTheZone)
{
    struct Case {
        const char* Locale;
        TDateTime Moment;
        const char* Text;
    };
    const Case cases[] = {
        {"es_ES", 42284.6257264583, "7/10/15 15:01:02"},
        {"es_ES", 42284.0, "7/10/15"}, // exactly midnight: no time
        {"en_US", 42284.6257264583, "10/7/15 3:01:02 PM"},
        {"de_DE", 42284.0000116, "07.10.15 00:00:01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReportDateText(c.Moment, QLocale(QString::fromLatin1(c.Locale))).toStdString(), c.Text)
            << c.Locale << " " << c.Moment;
}

} // namespace
