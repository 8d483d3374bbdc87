// The report window offscreen: its description, the composition from the assessment window, the
// "&Crear PDF" command with the save dialog answered through the seam, and the saved file as the
// independent readers see it.
#include "application.h"
#include "assessment_window.h"
#include "dialogs.h"
#include "report_settings_scope.h"
#include "file_size_limit.h"
#include "find_component.h"
#include "report_texts.h"
#include "report_window.h"
#include "test_folder.h"
#include "PReport.h"

#include "PdfFonts.h"
#include "PdfImages.h"
#include "pdf_tools.h"
#include "pdf_word_boxes.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <unistd.h>


#include <deque>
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

// A folder or file that even the superuser cannot write: read-only mode and, for root, the
// immutable attribute. Usable() is false where neither takes effect.
class ReadOnlyPath {
public:
    explicit ReadOnlyPath(fs::path path) : FPath(std::move(path)), FFolder(fs::is_directory(FPath))
    {
        fs::permissions(FPath, FFolder ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_read);
        if (geteuid() == 0)
            FImmutable = RunTool("chattr +i '" + FPath.string() + "'").ExitCode == 0;
    }
    ~ReadOnlyPath()
    {
        if (FImmutable)
            RunTool("chattr -i '" + FPath.string() + "'");
        fs::permissions(FPath, FFolder ? fs::perms::owner_all : fs::perms::owner_read | fs::perms::owner_write);
    }
    bool Usable() const { return geteuid() != 0 || FImmutable; }

private:
    fs::path FPath;
    bool FFolder;
    bool FImmutable = false;
};

class ReportWindow : public ::testing::Test {
protected:
    // The original layout's paper and texts, which these tests describe.
    ReportSettingsScope Design{DesignReportSettings()};
    void SetUp() override
    {
        PdfRegisterStandardFonts();
        PdfRegisterImageCreators();
        Folder = FreshTestFolder("report_window");

        Dialogs().ShowMessage = [this](QWidget*, const QString& text) { Messages.push_back(text); };
        Dialogs().ShowError = [this](QWidget*, const QString& text) { Errors.push_back(text); };
        Dialogs().GetSaveFileName = [this](QWidget*, const QString& fileName, const QString& suffix) {
            ProposedNames.push_back(fileName);
            ProposedSuffix = suffix;
            if (SaveAnswers.empty())
                return SaveAnswer;
            const std::optional<QString> answer = SaveAnswers.front();
            SaveAnswers.pop_front();
            return answer;
        };
        Dialogs().Ask = [this](QWidget*, const QString& text) {
            // The design's split totals 90 %: "&PDF" asks, and the tests go on.
            if (text.startsWith(u"Los porcentajes suman"_s))
                return true;
            Questions.push_back(text);
            // "No" brings the dialog back; unless the test says otherwise, it is then cancelled.
            if (!ReplaceAnswer && SaveAnswers.empty())
                SaveAnswers.push_back(std::nullopt);
            return ReplaceAnswer;
        };
        Dialogs().OpenFile = [this](const QString& path) {
            Opened.push_back(path);
            return true;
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
    static void Click(QAbstractButton* button)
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

    // The memo's text, then "&PDF".
    TForm2* OpenReportWithNotes(const QString& notes)
    {
        In<QPlainTextEdit>("Memo1")->setPlainText(notes);
        return OpenReport();
    }

    // "&PDF", with a file of other bytes already at `target` and "Sí" to replacing it.
    TForm2* OpenReportOverAnEarlierFile(const fs::path& target)
    {
        std::ofstream(target, std::ios::binary) << "earlier report";
        ReplaceAnswer = true;
        return OpenReport();
    }

    // "No se pudo guardar «<the file in the test's folder>»...": the Spanish failure box.
    void ExpectSaveFailure(const QString& error, const std::string& name, const QString& says) const
    {
        EXPECT_TRUE(error.startsWith(u"No se pudo guardar «"_s + PathIn(name) + u"»"_s)) << error.toStdString();
        EXPECT_TRUE(error.contains(says)) << error.toStdString();
    }

    QString PathIn(const std::string& name) const { return QString::fromStdString((Folder / name).string()); }

    fs::path Folder;
    std::vector<QString> Messages;
    std::vector<QString> Errors;
    std::vector<QString> ProposedNames;
    QString ProposedSuffix;
    // The save dialog's answer; SaveAnswers, while not empty, answer first, one per dialog.
    std::optional<QString> SaveAnswer;
    std::deque<std::optional<QString>> SaveAnswers;
    std::vector<QString> Questions;
    bool ReplaceAnswer = false;
    std::vector<QString> Opened;
    TDialogsOverride RestoreDialogs;
    std::unique_ptr<TForm1> Form;
};

TEST_F(ReportWindow, IsBuiltFromItsDescription)
{
    TForm2 window;
    const ReportParts r = PartsOf(&window);
    EXPECT_EQ(window.windowTitle(), u"Reporte"_s);

    struct Placed {
        QWidget* Widget;
        QRect Geometry;
    };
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
    EXPECT_EQ(ProposedNames, std::vector<QString>{u"Ana 2015-10-07.pdf"_s}); // the visit's day after the name
    EXPECT_EQ(ProposedSuffix, u"pdf"_s);
    EXPECT_TRUE(Questions.empty()) << "a new file needs no question";
    // The window stays and says where the file went, offering to open it.
    EXPECT_TRUE(report->isVisible());
    EXPECT_EQ(report->SavedPath(), PathIn("Ana.pdf"));
    EXPECT_TRUE(Find<QLabel>(report, "SavedLabel")->text().contains(PathIn("Ana.pdf")));
    Click(Find<QPushButton>(report, "OpenSavedButton"));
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
    EXPECT_EQ(PartsOf(report).SaveDialog1->FileName(), u"Reporte 2015-10-07.pdf"_s);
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

TEST_F(ReportWindow, ReplacingAFileAsksFirst)
{
    const fs::path target = Folder / "Ana.pdf";
    std::ofstream(target, std::ios::binary) << "earlier report";
    In("Edit1")->setText(u"Ana"_s);
    TForm2* report = OpenReport();
    ASSERT_NE(report, nullptr);

    // "No": the dialog comes again with the same name; cancelling it leaves the old file whole.
    SaveAnswers = {PathIn("Ana.pdf")};
    ReplaceAnswer = false;
    Click(PartsOf(report).Button1);
    ASSERT_EQ(Questions.size(), 1u);
    EXPECT_TRUE(Questions[0].contains(u"«Ana.pdf»"_s)) << Questions[0].toStdString();
    EXPECT_TRUE(Questions[0].contains(u"¿Desea reemplazarlo?"_s)) << Questions[0].toStdString();
    EXPECT_EQ(ProposedNames, (std::vector<QString>{u"Ana 2015-10-07.pdf"_s, PathIn("Ana.pdf")}));
    EXPECT_EQ(ReadBytes(target), "earlier report");
    EXPECT_TRUE(report->SavedPath().isEmpty());
    EXPECT_TRUE(Errors.empty());

    // "Sí": replaced.
    ReplaceAnswer = true;
    Save(report, "Ana.pdf");
    EXPECT_EQ(Questions.size(), 2u);
    EXPECT_TRUE(Errors.empty());
    EXPECT_EQ(InfoField(ReadBack(target).Info, "Pages"), "1");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"Ana.pdf"});
}

// A file the user may write is saved in a folder that takes no new files; one the user may not
// write is refused in Spanish and stays as it was.
TEST_F(ReportWindow, ReadOnlyFolderStillTakesAWritableFile)
{
    const fs::path target = Folder / "kept.pdf";
    TForm2* report = OpenReportOverAnEarlierFile(target);
    ASSERT_NE(report, nullptr);
    {
        ReadOnlyPath readOnly(Folder);
        if (!readOnly.Usable())
            GTEST_SKIP() << "cannot make a folder read-only for this user";
        Save(report, "kept.pdf");
        EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
        EXPECT_EQ(report->SavedPath(), PathIn("kept.pdf"));

        const std::string earlier = ReadBytes(target);
        ReadOnlyPath readOnlyFile(target);
        Save(report, "kept.pdf");
        ASSERT_EQ(Errors.size(), 1u);
        ExpectSaveFailure(Errors[0], "kept.pdf", u"no tiene permiso"_s);
        EXPECT_EQ(ReadBytes(target), earlier);
    }
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"kept.pdf"});
    EXPECT_TRUE(report->isVisible());
    ReadBack(target);
}

// A write that fails half-way, the way a full disk fails (here a limit on the size of files), is
// told with its reason rather than "Unknown error", and an earlier file stays whole, also when it
// is written in place.
TEST_F(ReportWindow, AFailedWriteIsToldAndKeepsTheEarlierFile)
{
    const fs::path target = Folder / "kept.pdf";
    TForm2* report = OpenReportOverAnEarlierFile(target);
    ASSERT_NE(report, nullptr);
    {
        FileSizeLimit limit(1000);
        Save(report, "kept.pdf");
        ReadOnlyPath readOnly(Folder);
        if (readOnly.Usable())
            Save(report, "kept.pdf");
    }
    ASSERT_FALSE(Errors.empty());
    for (const QString& error : Errors)
        ExpectSaveFailure(error, "kept.pdf", u"File too large"_s);
    EXPECT_EQ(ReadBytes(target), "earlier report");
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"kept.pdf"});
    EXPECT_TRUE(report->SavedPath().isEmpty());
}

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

TEST(ReportFileName, ProposedFromThePatientsName)
{
    const QString longName = QString(10000, u'a');
    const QString eñes = QString(200, u'ñ'); // two bytes each
    struct Case {
        QString Name;
        QString Proposed;
    };
    const Case cases[] = {
        {u"Ana"_s, u"Ana.pdf"_s},
        {u""_s, u"Reporte.pdf"_s},
        {u"   "_s, u"Reporte.pdf"_s},
        {u"  Ana López "_s, u"Ana López.pdf"_s},
        {u"a/b\\c:d*e?f\"g<h>i|j"_s, u"a_b_c_d_e_f_g_h_i_j.pdf"_s},
        {u"Ana\tLópez\n"_s, u"Ana_López.pdf"_s},
        {u".oculto"_s, u"oculto.pdf"_s},
        {u"..."_s, u"Reporte.pdf"_s},
        {longName, QString(251, u'a') + u".pdf"_s},
        {eñes, QString(125, u'ñ') + u".pdf"_s},
        {QString(250, u'a') + u"😀"_s, QString(250, u'a') + u".pdf"_s}, // never half a character
    };
    for (const Case& c : cases) {
        const QString proposed = ProposedReportFileName(c.Name);
        EXPECT_EQ(proposed, c.Proposed) << c.Name.left(40).toStdString();
        EXPECT_LE(proposed.toUtf8().size(), 255);
    }
    // With the visit's day, which a long name leaves room for.
    const TDateTime visit = 46371.3988425926; // 15 December 2026, 9:34
    EXPECT_EQ(ProposedReportFileName(u"Ana"_s, visit), u"Ana 2026-12-15.pdf"_s);
    EXPECT_EQ(ProposedReportFileName(u""_s, visit), u"Reporte 2026-12-15.pdf"_s);
    EXPECT_EQ(ProposedReportFileName(longName, visit), QString(240, u'a') + u" 2026-12-15.pdf"_s);
}

TEST(SaveDialog, OffersPdfFilesAndStartsInTheFolderUsedLast)
{
    QStandardPaths::setTestModeEnabled(true);
    QSettings(u"Orvanta"_s, u"Orvanta"_s).clear();
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString first = QFileInfo(documents).isDir() ? documents : QDir::homePath();
    const auto startsIn = [](const QString& folder) {
        const std::unique_ptr<QFileDialog> dialog = MakeSaveFileDialog(nullptr, u"Ana.pdf"_s, u"pdf"_s);
        EXPECT_EQ(dialog->nameFilters(), QStringList{u"Documentos PDF (*.pdf)"_s});
        EXPECT_EQ(dialog->defaultSuffix(), u"pdf"_s);
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(dialog->directory().absolutePath(), QDir(folder).absolutePath());
        EXPECT_EQ(QFileInfo(dialog->selectedFiles().value(0)).fileName(), u"Ana.pdf"_s);
    };
    startsIn(first);
    const fs::path folder = fs::path(ORVANTA_TEST_TMP) / "save_dialog_folder";
    fs::create_directories(folder);
    RememberSaveFolder(QString::fromStdString((folder / "Ana.pdf").string()));
    startsIn(QString::fromStdString(folder.string()));
    fs::remove_all(folder); // a folder that is gone: the first one again
    startsIn(first);
    QSettings(u"Orvanta"_s, u"Orvanta"_s).clear();
    QStandardPaths::setTestModeEnabled(false);
}

TEST(SaveFailure, ToldInTheUsersTerms)
{
    const fs::path folder = fs::path(ORVANTA_TEST_TMP) / "save_failure";
    fs::create_directories(folder / "carpeta.pdf");
    const QString inFolder = QString::fromStdString((folder / "x.pdf").string());
    struct Case {
        QString Path;
        int Error;
        QString Says;
    };
    const Case cases[] = {
        {inFolder, QFileDevice::ResourceError, u"el disco está lleno"_s},
        {u"/nonexistent-dir/x.pdf"_s, QFileDevice::OpenError, u"la carpeta «/nonexistent-dir» no existe"_s},
        {QString::fromStdString((folder / "carpeta.pdf").string()), QFileDevice::OpenError,
         u"ya hay una carpeta con ese nombre"_s},
        {inFolder, QFileDevice::WriteError, u"El sistema respondió: Unable to write"_s},
    };
    for (const Case& c : cases) {
        const QString text = SaveFailureText(c.Path, c.Error, u"Unable to write"_s);
        EXPECT_TRUE(text.startsWith(u"No se pudo guardar «"_s + c.Path + u"»"_s)) << text.toStdString();
        EXPECT_TRUE(text.contains(c.Says)) << text.toStdString();
    }
}

TEST_F(ReportWindow, ClosingTheAssessmentWindowEndsTheProgram)
{
    Form->show();
    TForm2* report = OpenReport();
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->isVisible());
    // The assessment typed is not saved: closing asks first, and "Descartar" lets it go.
    QStringList asked;
    Dialogs().AskChoice = [&asked](QWidget*, const QString& question, const QStringList&, int) {
        asked << question;
        return 1;
    };
    QTimer::singleShot(0, Form.get(), [this] { Form->close(); });
    // A guard, should the program fail to end: not a wait, it only fires in that case.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(asked, QStringList{u"La valoración de «Ana» no está guardada."_s});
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
