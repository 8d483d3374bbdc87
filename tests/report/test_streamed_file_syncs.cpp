// The order of the disk syncs of a report written as it prints, which no kill in a test can
// show: the hidden file is synced before it is renamed over the target, and the folder after the
// rename. This program records the system calls themselves: its own fsync, fdatasync and rename
// stand in for the C library's (the program's symbols come first), note what they were asked,
// and hand the call on.
#include "PReport.h"
#include "PdfFonts.h"
#include "PdfImages.h"
#include "pdf_tools.h"
#include "test_folder.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A call, the path it was made on and that file's inode: the writer's temporary file may be made
// without a name (O_TMPFILE) and named only when it is put in place, so a sync is matched to the
// rename by the file itself.
struct Call {
    std::string Text;
    std::string Path;
    ino_t Inode = 0;
};
std::mutex CallsGuard;
std::vector<Call> Calls;

void Note(std::string text, std::string path, ino_t inode)
{
    const std::lock_guard lock(CallsGuard);
    Calls.push_back({std::move(text), std::move(path), inode});
}

std::string PathOfDescriptor(int fd)
{
    std::error_code error;
    const fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    return error ? "fd " + std::to_string(fd) : path.string();
}

template <class Function>
Function* Real(const char* name)
{
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

ino_t InodeOf(int fd)
{
    struct stat status {};
    return ::fstat(fd, &status) == 0 ? status.st_ino : 0;
}

} // namespace

extern "C" int fsync(int fd)
{
    Note("fsync", PathOfDescriptor(fd), InodeOf(fd));
    static auto* const real = Real<int(int)>("fsync");
    return real(fd);
}

extern "C" int fdatasync(int fd)
{
    Note("fsync", PathOfDescriptor(fd), InodeOf(fd));
    static auto* const real = Real<int(int)>("fdatasync");
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    struct stat status {};
    Note(std::string("rename ") + from + " -> " + to, from, ::lstat(from, &status) == 0 ? status.st_ino : 0);
    static auto* const real = Real<int(const char*, const char*)>("rename");
    return real(from, to);
}

namespace {

class StreamedSyncsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdfRegisterStandardFonts();
        PdfRegisterImageCreators();
        Folder = fs::canonical(FreshTestFolder("streamed_syncs"));
        Page.resize(300, 200);
        Panel.SetParent(&Page);
        Panel.setGeometry(10, 10, 280, 180);
        Label.SetParent(&Panel);
        Label.setGeometry(10, 10, 200, 20);
        Label.SetCaption(QStringLiteral("Evolución"));
    }

    // The calls on files of the test's folder, with the folder's path written as "<carpeta>" and
    // the hidden file's random end as "*".
    std::vector<std::string> CallsInFolder() const
    {
        const std::lock_guard lock(CallsGuard);
        std::map<ino_t, std::string> renamed; // inode of each renamed file: its name before
        for (const Call& call : Calls)
            if (call.Text.rfind("rename ", 0) == 0 && call.Inode != 0)
                renamed[call.Inode] = call.Path;
        std::vector<std::string> calls;
        for (const Call& recorded : Calls) {
            std::string call = recorded.Text;
            if (call == "fsync") {
                const auto name = renamed.find(recorded.Inode);
                call += " " + (name != renamed.end() ? name->second : recorded.Path);
            }
            if (call.find(Folder.string()) == std::string::npos)
                continue;
            for (std::size_t at; (at = call.find(Folder.string())) != std::string::npos;)
                call.replace(at, Folder.string().size(), "<carpeta>");
            const std::string hidden = "<carpeta>/.informe.pdf.";
            for (std::size_t at = 0; (at = call.find(hidden, at)) != std::string::npos; at += hidden.size() + 1) {
                const std::size_t end = call.find(' ', at);
                call.replace(at + hidden.size(), (end == std::string::npos ? call.size() : end) - at - hidden.size(), "*");
            }
            calls.push_back(call);
        }
        return calls;
    }

    fs::path Folder;
    TPRPage Page;
    TPRLayoutPanel Panel;
    TPRLabel Label;
    TPReport Report;
};

TEST_F(StreamedSyncsTest, TheHiddenFileIsSyncedBeforeItsRenameAndTheFolderAfterIt)
{
    const std::string target = (Folder / "informe.pdf").string();
    std::ofstream(target, std::ios::binary) << "earlier contents";
    Report.SetStreamAfterPages(0);
    Report.SetFileName(target);
    Report.BeginDoc();
    for (int page = 1; page <= 3; ++page)
        Report.Print(&Page);
    ASSERT_TRUE(Report.IsStreaming());
    {
        const std::lock_guard lock(CallsGuard);
        Calls.clear();
    }
    Report.EndDoc();

    EXPECT_EQ(CallsInFolder(), (std::vector<std::string>{
                                   "fsync <carpeta>/.informe.pdf.*",
                                   "rename <carpeta>/.informe.pdf.* -> <carpeta>/informe.pdf",
                                   "fsync <carpeta>",
                               }));
    const ToolResult qpdf = RunTool("qpdf --check '" + target + "'");
    EXPECT_EQ(qpdf.ExitCode, 0) << qpdf.Output;
    EXPECT_EQ(InfoField(RunTool("pdfinfo '" + target + "'").Output, "Pages"), "3");
}

// Moved to another folder after printing began, the job is copied through a save file there; the
// folder that now names the report is synced once the copy is in place.
TEST_F(StreamedSyncsTest, AJobCopiedToAnotherFolderSyncsThatFolderLast)
{
    fs::create_directories(Folder / "otra");
    Report.SetStreamAfterPages(0);
    Report.SetFileName((Folder / "informe.pdf").string());
    Report.BeginDoc();
    Report.Print(&Page);
    ASSERT_TRUE(Report.IsStreaming());
    Report.SetFileName((Folder / "otra" / "copia.pdf").string());
    {
        const std::lock_guard lock(CallsGuard);
        Calls.clear();
    }
    Report.EndDoc();

    const std::vector<std::string> calls = CallsInFolder();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "fsync <carpeta>/.informe.pdf.*") << "the hidden file first";
    EXPECT_EQ(calls.back(), "fsync <carpeta>/otra") << "the folder that names the copy last";
    const ToolResult qpdf = RunTool("qpdf --check '" + (Folder / "otra" / "copia.pdf").string() + "'");
    EXPECT_EQ(qpdf.ExitCode, 0) << qpdf.Output;
}

} // namespace
