// The order of a streamed report's system calls, as this test program records them by standing in
// for the C library's fsync and rename: the complete file is on the disk before it is renamed over
// the target, and the folder is synced after the rename, so a crash leaves the earlier report or
// the whole new one, never half of it or none.
#include "PReport.h"
#include "PdfFonts.h"
#include "PdfImages.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What was synced and renamed, by inode: the temporary file may have no name of its own until it
// is put in place.
struct TCall {
    std::string What;  // "fsync" or "rename"
    ino_t Inode;
    std::string To;    // the name a rename gives
};
std::vector<TCall> Calls;

std::string Shown()
{
    std::string shown;
    for (const TCall& call : Calls)
        shown += call.What + " " + std::to_string(call.Inode) + (call.To.empty() ? "" : " " + call.To) + "; ";
    return shown;
}

} // namespace

// Every fsync and rename of the program comes here first: recorded, then done.
extern "C" int fsync(int fd)
{
    static auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat status {};
    if (::fstat(fd, &status) == 0)
        Calls.push_back({"fsync", status.st_ino, {}});
    return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    static auto real = reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    struct stat status {};
    if (::stat(from, &status) == 0)
        Calls.push_back({"rename", status.st_ino, fs::path(to).filename().string()});
    return real(from, to);
}

namespace {

TEST(ReportSaveOrder, TheFileIsSyncedBeforeItsRenameAndTheFolderAfter)
{
    PdfRegisterStandardFonts();
    PdfRegisterImageCreators();
    const fs::path folder = fs::path(ORVANTA_TEST_TMP) / "report_save_order";
    fs::remove_all(folder);
    fs::create_directories(folder);
    // An earlier report of the same name, which the new one replaces.
    std::ofstream(folder / "informe.pdf") << "el informe anterior";

    TPRPage page;
    page.resize(300, 200);
    TPRLayoutPanel panel;
    panel.SetParent(&page);
    panel.setGeometry(10, 10, 280, 180);
    TPRLabel label;
    label.SetParent(&panel);
    label.setGeometry(10, 10, 200, 20);
    label.SetCaption(QStringLiteral("Complexión física"));
    TPReport report;
    report.SetFileName((folder / "informe.pdf").string());
    // Streamed from its first page, as a long report is.
    report.SetStreamAfterPages(0);
    Calls.clear();
    report.BeginDoc();
    report.Print(&page);
    report.Print(&page);
    report.EndDoc();

    const auto renamed = std::find_if(Calls.begin(), Calls.end(), [](const TCall& call) {
        return call.What == "rename" && call.To == "informe.pdf";
    });
    ASSERT_NE(renamed, Calls.end()) << Shown();
    const auto synced = std::find_if(Calls.begin(), renamed, [&](const TCall& call) {
        return call.What == "fsync" && call.Inode == renamed->Inode;
    });
    EXPECT_NE(synced, renamed) << "the file is not on the disk before its rename: " << Shown();
    struct stat folderStatus {};
    ASSERT_EQ(::stat(folder.c_str(), &folderStatus), 0);
    const auto folderSynced = std::find_if(renamed, Calls.end(), [&](const TCall& call) {
        return call.What == "fsync" && call.Inode == folderStatus.st_ino;
    });
    EXPECT_NE(folderSynced, Calls.end()) << "the folder is not synced after the rename: " << Shown();

    std::ifstream written(folder / "informe.pdf", std::ios::binary);
    std::string head(8, '\0');
    written.read(head.data(), 8);
    EXPECT_EQ(head, "%PDF-1.2");
}

} // namespace
