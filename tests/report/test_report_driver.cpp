// The report driver: settings and their guard while a job runs, the print job's states, the
// written file as the independent readers see it, and the replace-only-when-complete save.
#include "PReport.h"
#include "PdfFonts.h"
#include "PdfImages.h"
#include "file_size_limit.h"
#include "pdf_tools.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// A fresh, empty folder per test under the build tree's scratch folder.
fs::path ScratchFolder()
{
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder carries the names of the suite and the test, for example
    // driver/DriverTest_FullScreenIsNoModeToReturnTo, so two tests never write into the same one.
    // GoogleTest gives a current test only while one runs, so this must be called from SetUp or a
    // test body.
    fs::path folder = fs::path(ORVANTA_TEST_TMP) / "driver" / (std::string(info->test_suite_name()) + "_" + info->name());
    // A folder left by an earlier run goes first, because several tests compare the complete
    // listing of their folder and a leftover would fail them. A folder that does not exist is no
    // error for remove_all.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// Bare names of files and folders directly inside the folder, hidden ones included, so a forgotten
// temporary file shows up in the comparisons.
std::vector<std::string> FolderEntries(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The directory iterator gives no fixed order, and the tests compare with lists written in
    // sorted order.
    std::sort(names.begin(), names.end());
    return names;
}

// A report page with one panel and one label: enough for the driver to print.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs before every test, so both registrations are repeated when several tests
        // share a process.
        PdfRegisterStandardFonts();
        PdfRegisterImageCreators();
        Folder = ScratchFolder();
        // This size comes back as the page size in points, 300 x 200, in
        // WritesOnePageWithCatalogAndInformationInOrder.
        Page.resize(300, 200);
        Panel.SetParent(&Page);
        Panel.setGeometry(10, 10, 280, 180);
        Label.SetParent(&Panel);
        Label.setGeometry(10, 10, 200, 20);
        // These two words are what the tests look for in the extracted text;
        // ALongJobIsWrittenAsItPrintsAndPutInPlaceWhenComplete also counts on there being exactly
        // two per page.
        Label.SetCaption(QStringLiteral("Complexión física"));
    }

    // Joins only, without creating anything: a name with a folder in it, such as otra/c.pdf, needs
    // that folder made first. The tool commands put the path between single quotes, so a name must
    // not contain one.
    std::string PathOf(const std::string& name) const { return (Folder / name).string(); }

    // Runs the readers over a written file and returns its bytes.
    std::string CheckedFile(const std::string& path)
    {
        // qpdf ends with 0 only when it finds neither errors nor warnings, so a mere warning fails
        // the test too. The check is an EXPECT because the ASSERT macros need a function that
        // returns void.
        const ToolResult qpdf = RunTool("qpdf --check '" + path + "'");
        EXPECT_EQ(qpdf.ExitCode, 0) << qpdf.Output;
        Info = RunTool("pdfinfo '" + path + "'").Output;
        Text = RunTool("pdftotext -layout '" + path + "' -").Output;
        return ReadBytes(path);
    }

    fs::path Folder;
    // The parent is declared before its child: members are destroyed in reverse order, so Label
    // goes before Panel and Panel before Page, and no parent is left holding a child that is
    // itself a member.
    TPRPage Page;
    TPRLayoutPanel Panel;
    TPRLabel Label;
    TPReport Report;
    // Info and Text hold what pdfinfo and pdftotext said about the file last given to CheckedFile.
    // They are empty before the first call and replaced by the next one, so read them before
    // checking another file.
    std::string Info;
    std::string Text;
};

TEST_F(DriverTest, StartsWithTheDocumentedDefaults)
{
    EXPECT_EQ(Report.FileName(), "default.pdf");
    EXPECT_EQ(Report.PageLayout(), plSinglePage);
    EXPECT_EQ(Report.PageMode(), pmUseNone);
    EXPECT_EQ(Report.NonFullScreenPageMode(), pmUseNone);
    EXPECT_EQ(Report.CompressionMethod(), cmNone);
    EXPECT_FALSE(Report.UseOutlines());
    EXPECT_TRUE(Report.ViewerPreference().Empty());
    EXPECT_EQ(Report.ModDate(), 0);
    // Only a lower bound can be checked, since the value differs from run to run.
    EXPECT_GT(Report.CreationDate(), 42000); // the moment of construction
    EXPECT_EQ(Report.Doc(), nullptr);
}

// Every setting is refused while a job runs and keeps its value; idle, each one is stored.
TEST_F(DriverTest, SettingsAreRefusedWhileAJobRuns)
{
    // One row per setter: the exact text of the refusal, the call itself, and a test of whether
    // its value arrived. The value must differ from the setting's default, or WasStored would be
    // true even after a refused call. SetFileName has no row because it is accepted while a job
    // runs, as JobKeepsItsSettingsAndWritesToTheLastFileName shows.
    struct Setting {
        const char* Message;
        std::function<void(TPReport&)> Set;
        std::function<bool(const TPReport&)> WasStored;
    };
    const Setting settings[] = {
        {"SetAuthor --invalid operation.", [](TPReport& r) { r.SetAuthor("Ana"); },
         [](const TPReport& r) { return r.Author() == "Ana"; }},
        {"SetCreationDate --invalid operation.", [](TPReport& r) { r.SetCreationDate(42284.5); },
         [](const TPReport& r) { return r.CreationDate() == 42284.5; }},
        {"SetCreator --invalid operation.", [](TPReport& r) { r.SetCreator("c"); },
         [](const TPReport& r) { return r.Creator() == "c"; }},
        {"SetKeyWords --invalid operation.", [](TPReport& r) { r.SetKeywords("k"); },
         [](const TPReport& r) { return r.Keywords() == "k"; }},
        {"SetModDate --invalid operation.", [](TPReport& r) { r.SetModDate(1.5); },
         [](const TPReport& r) { return r.ModDate() == 1.5; }},
        {"SetSubject --invalid operation.", [](TPReport& r) { r.SetSubject("s"); },
         [](const TPReport& r) { return r.Subject() == "s"; }},
        {"SetTitle --invalid operation.", [](TPReport& r) { r.SetTitle("t"); },
         [](const TPReport& r) { return r.Title() == "t"; }},
        {"SetPageLayout --invalid operation.", [](TPReport& r) { r.SetPageLayout(plTwoColumnLeft); },
         [](const TPReport& r) { return r.PageLayout() == plTwoColumnLeft; }},
        {"SetPageMode --invalid operation.", [](TPReport& r) { r.SetPageMode(pmUseThumbs); },
         [](const TPReport& r) { return r.PageMode() == pmUseThumbs; }},
        {"SetNonFullScreenPageMode --invalid operation.", [](TPReport& r) { r.SetNonFullScreenPageMode(pmUseOutlines); },
         [](const TPReport& r) { return r.NonFullScreenPageMode() == pmUseOutlines; }},
        {"SetUseOutlines --invalid operation.", [](TPReport& r) { r.SetUseOutlines(true); },
         [](const TPReport& r) { return r.UseOutlines(); }},
        {"SetViewerPreference --invalid operation.", [](TPReport& r) { r.SetViewerPreference({vpFitWindow}); },
         [](const TPReport& r) { return r.ViewerPreference() == TPdfViewerPreferences{vpFitWindow}; }},
    };
    for (const Setting& setting : settings) {
        SCOPED_TRACE(setting.Message);
        // A new report for each row keeps the values stored by earlier rows out of the check.
        TPReport report;
        report.BeginDoc();
        // The exception is caught by hand because its text is compared as well as its type.
        try {
            setting.Set(report);
            ADD_FAILURE() << "no error while a job runs";
        } catch (const EPdfInvalidOperation& e) {
            EXPECT_STREQ(e.what(), setting.Message);
        }
        // The same call is made twice: refused during the job without touching the value, then
        // stored once Abort has ended the job. The second half proves that the refusal came from
        // the running job and not from the value.
        EXPECT_FALSE(setting.WasStored(report));
        EXPECT_NE(report.Doc(), nullptr) << "the job goes on";
        report.Abort();
        setting.Set(report);
        EXPECT_TRUE(setting.WasStored(report));
    }
}

TEST_F(DriverTest, FullScreenIsNoModeToReturnTo)
{
    // The call raises no error; the mode simply reads as pmUseNone afterwards.
    Report.SetNonFullScreenPageMode(pmFullScreen);
    EXPECT_EQ(Report.NonFullScreenPageMode(), pmUseNone);
}

TEST_F(DriverTest, StoredPropertiesGoThroughTheSetters)
{
    // Qt's setProperty takes a name it does not know as a new dynamic property and leaves the
    // object's own fields alone. Reading back through the getters therefore shows that the names
    // are declared and lead to the stored settings.
    Report.setProperty("FileName", QStringLiteral("Año.pdf"));
    Report.setProperty("CreationDate", 42284.6257264583);
    Report.setProperty("Title", QStringLiteral("Señal"));
    Report.setProperty("PageMode", static_cast<int>(pmUseOutlines));
    EXPECT_EQ(Report.FileName(), "Año.pdf");
    EXPECT_EQ(Report.CreationDate(), 42284.6257264583);
    EXPECT_EQ(Report.Title(), "Señal");
    EXPECT_EQ(Report.PageMode(), pmUseOutlines);

    // A stored number outside its enumeration (a hand-edited description) is ignored, as the
    // report items ignore theirs: it never reaches the name tables and never stops a window.
    Report.setProperty("CompressionMethod", static_cast<int>(cmFlateDecode));
    // The number is a set of bits: 0x11 has bits 0 and 4 set and reads back below as two
    // preferences. Among the refused values, 0x20 is bit 5 alone and -1 has all bits set.
    Report.setProperty("ViewerPreference", 0x11);
    const struct {
        const char* Property;
        int Value;
    } outside[] = {{"PageLayout", 4},           {"PageLayout", -1}, {"PageMode", 7},          {"NonFullScreenPageMode", 4},
                   {"CompressionMethod", 2}, {"ViewerPreference", 0x20}, {"ViewerPreference", -1}};
    for (const auto& c : outside)
        EXPECT_NO_THROW(Report.setProperty(c.Property, c.Value)) << c.Property << " " << c.Value;
    // The values from before the loop must survive it. PageMode, CompressionMethod and
    // ViewerPreference hold something other than their defaults by then, so a bad number that
    // reset them would show.
    EXPECT_EQ(Report.PageLayout(), plSinglePage);
    EXPECT_EQ(Report.PageMode(), pmUseOutlines);
    EXPECT_EQ(Report.NonFullScreenPageMode(), pmUseNone);
    EXPECT_EQ(Report.CompressionMethod(), cmFlateDecode);
    EXPECT_EQ(Report.ViewerPreference(), (TPdfViewerPreferences{vpHideToolbar, vpCenterWindow}));
}

// Information texts reach every reader as given: PDFDocEncoding where it holds them (Latin-1
// texts keep their bytes), UTF-16BE with its byte-order mark otherwise.
TEST_F(DriverTest, InformationTextsReadBackAsGiven)
{
    // The five texts cover both encodings. PDFDocEncoding has Ł but not ś, so the title needs
    // UTF-16BE, as do the Greek keywords and the Chinese creator. The author fits in Latin-1, and
    // the subject's bullet and euro sign lie outside Latin-1 but inside PDFDocEncoding.
    Report.SetTitle("Łucja Wiśniewska");
    Report.SetAuthor("Zoë Ångström-Ñúñez");
    Report.SetSubject("Evaluación • 5 €");
    Report.SetKeywords("Ολυμπία Παπαδοπούλου");
    Report.SetCreator("李小龍");
    Report.SetFileName(PathOf("information.pdf"));
    Report.BeginDoc();
    Report.Print(&Page);
    Report.EndDoc();

    const std::string pdf = CheckedFile(PathOf("information.pdf"));
    // Naming the output encoding keeps the comparison independent of the tool's default.
    const std::string info = RunTool("pdfinfo -enc UTF-8 '" + PathOf("information.pdf") + "'").Output;
    EXPECT_EQ(InfoField(info, "Title"), "Łucja Wiśniewska");
    EXPECT_EQ(InfoField(info, "Author"), "Zoë Ångström-Ñúñez");
    EXPECT_EQ(InfoField(info, "Subject"), "Evaluación • 5 €");
    EXPECT_EQ(InfoField(info, "Keywords"), "Ολυμπία Παπαδοπούλου");
    EXPECT_EQ(InfoField(info, "Creator"), "李小龍");
    // The author is looked for as raw bytes, one per letter. The literal is split before "ez"
    // because e is a hexadecimal digit and would otherwise be read as part of the escape \xF1.
    EXPECT_NE(pdf.find("/Author (Zo\xEB \xC5ngstr\xF6m-\xD1\xFA\xF1" "ez)"), std::string::npos);
}

TEST_F(DriverTest, WritesOnePageWithCatalogAndInformationInOrder)
{
    Report.SetFileName(PathOf("one.pdf"));
    Report.BeginDoc();
    EXPECT_EQ(Report.PageCount(), 0);
    Report.Print(&Page);
    EXPECT_EQ(Report.PageCount(), 1);
    Report.EndDoc();
    // A successful EndDoc ends the job, which is why the document is gone.
    EXPECT_EQ(Report.Doc(), nullptr);

    const std::string pdf = CheckedFile(PathOf("one.pdf"));
    EXPECT_EQ(InfoField(Info, "Pages"), "1");
    EXPECT_EQ(InfoField(Info, "Page size"), "300 x 200 pts");
    EXPECT_EQ(InfoField(Info, "PDF version"), "1.2");
    EXPECT_NE(Text.find("Complexión física"), std::string::npos) << Text;
    // Both lists are compared as vectors, so the order of the keys counts as well as their
    // presence. The information keys are expected even though no text was set; the author, for
    // one, is written as an empty string.
    EXPECT_EQ(KeysOfDictionaryWith(pdf, "/Type /Catalog"),
              (std::vector<std::string>{"Type", "Pages", "PageMode", "PageLayout"}));
    EXPECT_EQ(KeysOfDictionaryWith(pdf, "/Producer"),
              (std::vector<std::string>{"Producer", "Author", "CreationDate", "Creator", "Keywords", "Subject",
                                        "Title", "ModDate"}));
    EXPECT_NE(pdf.find("/Author ()"), std::string::npos);
    EXPECT_NE(pdf.find("/PageMode /UseNone"), std::string::npos);
    EXPECT_NE(pdf.find("/PageLayout /SinglePage"), std::string::npos);
    EXPECT_EQ(pdf.find("/ViewerPreferences"), std::string::npos);
}

TEST_F(DriverTest, JobKeepsItsSettingsAndWritesToTheLastFileName)
{
    Report.SetAuthor("Ulvade");
    // Full screen is not kept as the mode to return to, so this call must leave no
    // /ViewerPreferences in the file, as the last check confirms.
    Report.SetNonFullScreenPageMode(pmFullScreen);
    Report.SetFileName(PathOf("first.pdf"));
    Report.BeginDoc();
    EXPECT_THROW(Report.SetAuthor("x"), EPdfInvalidOperation);
    Report.Print(&Page);
    Report.Print(&Page);
    // The file name may change during a job because it takes effect at EndDoc: first.pdf never
    // comes into being.
    Report.SetFileName(PathOf("second.pdf"));
    Report.EndDoc();

    EXPECT_FALSE(fs::exists(PathOf("first.pdf")));
    const std::string pdf = CheckedFile(PathOf("second.pdf"));
    EXPECT_EQ(InfoField(Info, "Author"), "Ulvade");
    EXPECT_EQ(InfoField(Info, "Pages"), "2");
    // The same page printed twice gives two pages of the same contents.
    const ToolResult first = RunTool("pdftotext -f 1 -l 1 -layout '" + PathOf("second.pdf") + "' -");
    const ToolResult second = RunTool("pdftotext -f 2 -l 2 -layout '" + PathOf("second.pdf") + "' -");
    EXPECT_EQ(first.Output, second.Output);
    EXPECT_EQ(pdf.find("/ViewerPreferences"), std::string::npos);
}

TEST_F(DriverTest, IdleJobCallsAndRestartedJobs)
{
    Report.SetFileName(PathOf("x.pdf"));
    // Calls without a job raise EInvalidOperation, whereas setters refused during a job raise
    // EPdfInvalidOperation; the text must match exactly here too.
    const auto expectDocumentIsNull = [](const std::function<void()>& call) {
        try {
            call();
            ADD_FAILURE() << "no error without a job";
        } catch (const EInvalidOperation& e) {
            EXPECT_STREQ(e.what(), "document is null..");
        }
    };
    expectDocumentIsNull([&] { Report.EndDoc(); });
    expectDocumentIsNull([&] { Report.Print(&Page); });
    Report.Abort(); // nothing to end: no effect

    Report.BeginDoc();
    Report.Print(&Page);
    Report.BeginDoc(); // drops the first job without a file
    EXPECT_NE(Report.Doc(), nullptr);
    // The page printed into the dropped job is not carried over, so the file ends with one page
    // and not two.
    EXPECT_EQ(Report.PageCount(), 0);
    Report.Print(&Page);
    Report.EndDoc();
    expectDocumentIsNull([&] { Report.EndDoc(); });

    CheckedFile(PathOf("x.pdf"));
    EXPECT_EQ(InfoField(Info, "Pages"), "1");

    Report.BeginDoc();
    Report.Abort();
    EXPECT_EQ(Report.Doc(), nullptr);
    EXPECT_THROW(Report.Print(nullptr), EInvalidOperation);
}

TEST_F(DriverTest, OutlinesAndCompressionReachTheFile)
{
    // These settings have to come before BeginDoc, since SetUseOutlines and SetViewerPreference
    // are refused once a job runs.
    Report.SetUseOutlines(true);
    Report.SetCompressionMethod(cmFlateDecode);
    Report.SetViewerPreference({vpHideToolbar, vpFitWindow});
    Report.SetFileName(PathOf("outlines.pdf"));
    Report.BeginDoc();
    // An ASSERT, because the next lines dereference the pointer. They check that the report's
    // outline root and the document's own point at each other.
    ASSERT_NE(Report.OutlineRoot(), nullptr);
    EXPECT_EQ(Report.OutlineRoot()->Root(), Report.Doc()->GetOutlineRoot());
    EXPECT_EQ(Report.Doc()->GetOutlineRoot()->Reference(), Report.OutlineRoot());
    Report.Print(&Page);
    Report.EndDoc();
    EXPECT_EQ(Report.OutlineRoot(), nullptr);

    const std::string pdf = CheckedFile(PathOf("outlines.pdf"));
    EXPECT_NE(pdf.find("/Outlines"), std::string::npos);
    EXPECT_NE(pdf.find("/Type /Outlines"), std::string::npos);
    // No outline entry was added, so the root counts none.
    EXPECT_NE(pdf.find("/Count 0"), std::string::npos);
    EXPECT_NE(pdf.find("/FlateDecode"), std::string::npos);
    EXPECT_NE(pdf.find("/ViewerPreferences"), std::string::npos);
    // The reader had to decompress the page contents to find this text, so it also proves the
    // Flate data intact.
    EXPECT_NE(Text.find("Complexión física"), std::string::npos) << Text;
}

// A failed save leaves an earlier file as it was, leaves no temporary file and keeps the job.
TEST_F(DriverTest, FailedSaveKeepsTheEarlierFileAndTheJob)
{
    const std::string target = PathOf("kept.pdf");
    // The stream is a temporary that closes at the end of this statement, so the contents are on
    // file before the job starts.
    std::ofstream(target, std::ios::binary) << "earlier contents";
    Report.SetFileName(target);

    Report.BeginDoc();
    try {
        Report.EndDoc(); // no page was printed
        ADD_FAILURE() << "saving a document without pages succeeded";
    } catch (const EError& e) {
        EXPECT_STREQ(e.what(), "GetPage --the Page is nil");
    }
    EXPECT_EQ(ReadBytes(target), "earlier contents");
    EXPECT_EQ(FolderEntries(Folder), std::vector<std::string>{"kept.pdf"});
    ASSERT_NE(Report.Doc(), nullptr);

    // The failed EndDoc kept the job open, so printing a page into it is enough to make the next
    // save succeed.
    Report.Print(&Page);
    Report.EndDoc();
    CheckedFile(target);
    EXPECT_EQ(FolderEntries(Folder), std::vector<std::string>{"kept.pdf"});
}

TEST_F(DriverTest, UncreatableFileNamesItAndKeepsTheJob)
{
    const std::string blocker = PathOf("plain-file");
    std::ofstream(blocker) << "x";
    // Four ways a name can fail: its folder is missing, its parent is a plain file, it is a folder
    // itself, or it is empty.
    const std::string cases[] = {
        PathOf("missing-folder/a.pdf"),
        blocker + "/a.pdf",
        Folder.string(), // a folder, not a file
        "",
    };
    Report.BeginDoc();
    Report.Print(&Page);
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        Report.SetFileName(path);
        try {
            Report.EndDoc();
            ADD_FAILURE() << "no error";
        } catch (const EFCreateError& e) {
            // rfind with position 0 asks whether the message starts with this text; whatever
            // follows the name is left open.
            EXPECT_EQ(std::string(e.what()).rfind("Unable to create file \"" + path + "\"", 0), 0u) << e.what();
        }
        EXPECT_NE(Report.Doc(), nullptr);
    }
    EXPECT_EQ(FolderEntries(Folder), std::vector<std::string>{"plain-file"});
    // The page printed before the loop is still in the job after four refusals, so only a usable
    // name is needed to save it.
    Report.SetFileName(PathOf("b.pdf"));
    Report.EndDoc();
    CheckedFile(PathOf("b.pdf"));
}

// --- long jobs, written as they print --------------------------------------------------------

// A job past fifty pages is written as it prints, into a temporary file beside the target (one
// without a name where the system allows it) that replaces the target only once complete; the
// readers see what a job saved whole shows.
TEST_F(DriverTest, ALongJobIsWrittenAsItPrintsAndPutInPlaceWhenComplete)
{
    const std::string target = PathOf("informe.pdf");
    std::ofstream(target, std::ios::binary) << "earlier contents";
    ::chmod(target.c_str(), 0640);
    Report.SetFileName(target);
    Report.BeginDoc();
    // Fifty pages is the last count that is still held whole; the later loop goes past it.
    for (int page = 1; page <= 50; ++page)
        Report.Print(&Page);
    EXPECT_FALSE(Report.IsStreaming());
    EXPECT_EQ(FolderEntries(Folder), std::vector<std::string>{"informe.pdf"});
    for (int page = 51; page <= 400; ++page)
        Report.Print(&Page);
    EXPECT_TRUE(Report.IsStreaming());
    // The loop passes with or without a visible temporary file: besides the target it accepts only
    // names that begin with ".informe.pdf.".
    for (const std::string& entry : FolderEntries(Folder))
        EXPECT_TRUE(entry == "informe.pdf" || entry.rfind(".informe.pdf.", 0) == 0) << entry;
    EXPECT_EQ(ReadBytes(target), "earlier contents");

    Report.EndDoc();
    EXPECT_EQ(Report.Doc(), nullptr);
    EXPECT_EQ(FolderEntries(Folder), std::vector<std::string>{"informe.pdf"});
    // The keyword struct is needed because the function stat has the same name.
    struct stat mode {};
    ASSERT_EQ(::stat(target.c_str(), &mode), 0);
    EXPECT_EQ(mode.st_mode & 0777, 0640u) << "the replaced file's mode stays";
    const std::string streamed = CheckedFile(target);
    EXPECT_EQ(InfoField(Info, "Pages"), "400");

    // With -1 the job never streams, so 400 pages are saved whole for comparison.
    Report.SetStreamAfterPages(-1);
    Report.SetFileName(PathOf("whole.pdf"));
    Report.BeginDoc();
    for (int page = 1; page <= 400; ++page)
        Report.Print(&Page);
    EXPECT_FALSE(Report.IsStreaming());
    Report.EndDoc();
    const std::string whole = CheckedFile(PathOf("whole.pdf"));
    EXPECT_EQ(streamed.size(), whole.size());
    // The words and their boxes, after the head with the two jobs' dates.
    const auto words = [](const std::string& path) {
        const std::string page = RunReader("pdftotext -bbox '" + path + "' -").Output;
        // If "<doc>" is missing, find gives npos and the smaller value is the text's size, so the
        // result is empty instead of an out_of_range error.
        return page.substr(std::min(page.find("<doc>"), page.size()));
    };
    const std::string streamedWords = words(target);
    // One line opens the document, each of the 400 pages takes four (its start, two words, its
    // end) and three lines close the file: 1604. This also keeps two empty outputs from passing as
    // equal below.
    EXPECT_EQ(std::count(streamedWords.begin(), streamedWords.end(), '\n'), 1 + 400 * 4 + 3);
    // Compared inside EXPECT_TRUE so that a failure does not print both long texts.
    EXPECT_TRUE(streamedWords == words(PathOf("whole.pdf"))) << "the streamed job shows other words or places";
}

// A new file written as it printed gets the mode a job saved whole gets under the same umask, so a
// user who keeps reports to themselves (umask 077) finds every report 0600.
TEST_F(DriverTest, ANewStreamedFileTakesTheModeOfAWholeSave)
{
    // Each mode is 0666 less the bits of the umask: 0666 without 027 leaves 0640.
    const struct {
        mode_t Umask;
        unsigned Mode;
    } cases[] = {{022, 0644}, {027, 0640}, {077, 0600}};
    for (const auto& c : cases) {
        // The umask belongs to the whole process, so it is put back before the files are examined.
        // The check in between is an EXPECT, which does not return early and leave the mask
        // changed.
        const mode_t was = ::umask(c.Umask);
        // The mode is written in decimal, so 0644 gives 420-streamed.pdf and 420-whole.pdf. The
        // names differ from round to round, which keeps every file a new one.
        const std::string name = std::to_string(c.Mode);
        // 0 streams from the first page on, -1 not at all.
        for (const int streamAfter : {0, -1}) {
            Report.SetStreamAfterPages(streamAfter);
            Report.SetFileName(PathOf(name + (streamAfter == 0 ? "-streamed.pdf" : "-whole.pdf")));
            Report.BeginDoc();
            Report.Print(&Page);
            EXPECT_EQ(Report.IsStreaming(), streamAfter == 0);
            Report.EndDoc();
        }
        ::umask(was);
        for (const char* kind : {"-streamed.pdf", "-whole.pdf"}) {
            struct stat mode {};
            ASSERT_EQ(::stat(PathOf(name + kind).c_str(), &mode), 0);
            EXPECT_EQ(mode.st_mode & 0777, c.Mode) << name << kind;
        }
    }
}

// A private file is its owner's alone whatever the umask, written as it printed or whole, new or
// over an earlier file that others could read; the default stays as above.
TEST_F(DriverTest, APrivateFileIsTheOwnersAloneWhateverTheUmask)
{
    EXPECT_FALSE(Report.PrivateFile());
    Report.SetPrivateFile(true);
    // Under umask 0000 nothing is taken away from a new file's mode, so 0600 can then come only
    // from the private setting.
    for (const mode_t mask : {0000, 0022, 0077}) {
        for (const int streamAfter : {0, -1}) {
            const std::string name = "private-" + std::to_string(mask) + (streamAfter == 0 ? "-streamed" : "-whole");
            std::ofstream(PathOf(name + "-earlier.pdf")) << "earlier";
            // chmod sets 0666 exactly, where creating the file would have been cut down by the
            // umask in force.
            ASSERT_EQ(::chmod(PathOf(name + "-earlier.pdf").c_str(), 0666), 0);
            const mode_t was = ::umask(mask);
            Report.SetStreamAfterPages(streamAfter);
            for (const char* kind : {".pdf", "-earlier.pdf"}) {
                Report.SetFileName(PathOf(name + kind));
                Report.BeginDoc();
                Report.Print(&Page);
                EXPECT_EQ(Report.IsStreaming(), streamAfter == 0);
                Report.EndDoc();
            }
            ::umask(was);
            for (const char* kind : {".pdf", "-earlier.pdf"}) {
                struct stat mode {};
                ASSERT_EQ(::stat(PathOf(name + kind).c_str(), &mode), 0);
                // The mask 07777 takes in the set-user, set-group and sticky bits, which must be
                // clear as well.
                EXPECT_EQ(mode.st_mode & 07777, 0600u) << name << kind;
                // The file must start as a PDF, which shows that the earlier one was replaced and
                // not just given a new mode.
                EXPECT_EQ(ReadBytes(PathOf(name + kind)).substr(0, 5), "%PDF-") << name << kind;
            }
        }
    }
}

// The name set last decides where a streamed job goes: the same folder (a rename), another folder
// (a copy); a name that cannot be a file is refused and the complete job waits for another.
TEST_F(DriverTest, ALongJobGoesToTheNameSetLast)
{
    fs::create_directories(Folder / "otra");
    for (const std::string& last : {PathOf("b.pdf"), PathOf("otra/c.pdf")}) {
        SCOPED_TRACE(last);
        Report.SetFileName(PathOf("a.pdf"));
        Report.BeginDoc();
        // Sixty pages are past the fifty at which a job starts to stream, so the temporary file
        // already stands beside a.pdf when the name changes.
        for (int page = 1; page <= 60; ++page)
            Report.Print(&Page);
        // A folder cannot be the target; the refusal must leave the finished job in place for the
        // next name.
        Report.SetFileName(Folder.string());
        EXPECT_THROW(Report.EndDoc(), EFCreateError);
        ASSERT_NE(Report.Doc(), nullptr);
        Report.SetFileName(last);
        Report.EndDoc();
        CheckedFile(last);
        EXPECT_EQ(InfoField(Info, "Pages"), "60");
    }
    // Neither a.pdf nor a temporary file may remain after the two rounds; b.pdf is from the first
    // and otra holds the second's.
    EXPECT_EQ(FolderEntries(Folder), (std::vector<std::string>{"b.pdf", "otra"}));
    EXPECT_EQ(FolderEntries(Folder / "otra"), std::vector<std::string>{"c.pdf"});
}

// A disk that fills up while a long job prints (here a file-size limit of 100 KiB): the error
// names the file and says why, the hidden file goes, the earlier file stays whole, and the job
// can only be aborted or begun anew.
TEST_F(DriverTest, AFileSystemFailingHalfWayThroughALongJobKeepsTheEarlierFile)
{
    const std::string target = PathOf("kept.pdf");
    std::ofstream(target, std::ios::binary) << "earlier contents";
    Report.SetFileName(target);
    std::string message;
    {
        // The limit object lives only in this block, so it is gone before the new job below.
        FileSizeLimit limit(100 * 1024);
        try {
            Report.BeginDoc();
            // The limit is 102400 bytes, so 2000 pages pass it at an average of only 52 bytes
            // each.
            for (int page = 1; page <= 2000; ++page)
                Report.Print(&Page);
            // The error has to come from Print. If the loop runs to its end, the test has failed
            // even when EndDoc then raises the expected error.
            ADD_FAILURE() << "the limit was not reached while printing";
            Report.EndDoc();
        } catch (const EWriteError& error) {
            message = error.what();
            EXPECT_EQ(error.FileError(), QFileDevice::WriteError);
        }
    }
    EXPECT_EQ(message.rfind("Unable to write file \"" + target + "\": ", 0), 0u) << message;
    EXPECT_NE(message.find("File too large"), std::string::npos) << message;
    EXPECT_EQ(FolderEntries(Folder), std::vector<std::string>{"kept.pdf"});
    EXPECT_EQ(ReadBytes(target), "earlier contents");
    // After a write error the document still exists but takes neither pages nor a save; the two
    // refusals must also leave the earlier file untouched.
    ASSERT_NE(Report.Doc(), nullptr);
    EXPECT_THROW(Report.Print(&Page), EInvalidOperation);
    EXPECT_THROW(Report.EndDoc(), EInvalidOperation);
    EXPECT_EQ(ReadBytes(target), "earlier contents");

    // BeginDoc discards the failed job, and sixty pages make the new one stream to the same target
    // again.
    Report.BeginDoc();
    for (int page = 1; page <= 60; ++page)
        Report.Print(&Page);
    Report.EndDoc();
    CheckedFile(target);
    EXPECT_EQ(InfoField(Info, "Pages"), "60");
}

} // namespace
