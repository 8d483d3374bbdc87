// The file of a print job that is written while it is printed: a temporary file beside the target
// that takes the document's bytes page by page and replaces the target only once the document is
// complete and on the disk, and then has the folder synced so that the rename is kept too. Every
// file-system call of the streamed save (sync, rename, modes) is here, so another system changes
// only this unit.
#pragma once

#include "PdfTypes.h"

#include <QFileDevice>
#include <QTemporaryFile>

#include <memory>
#include <string>

class TPRStreamedFile : public TPdfOutputSink {
public:
    // The temporary file in ATarget's folder, or none when the folder takes no new file (the job
    // is then saved whole, as a short one is). A private file is put in place with mode 0600.
    static std::unique_ptr<TPRStreamedFile> Create(const std::string& ATarget, bool APrivate = false);

    // Throws EWriteError naming the target and what the file system answered (a full disk).
    void Write(std::string_view bytes) override;
    void Flush() override;

    // Puts the complete file in place as ATarget (the target it was made for, or another name
    // given since): synced, with the mode of the file it replaces (0600 when private), renamed
    // over it, or copied through a save file where no rename reaches. Throws EFCreateError or
    // EWriteError; the temporary file then stays for another try.
    void PutInPlace(const std::string& ATarget);

private:
    TPRStreamedFile(std::string ATarget, std::unique_ptr<QTemporaryFile> AFile, bool APrivate);
    [[noreturn]] void Fail(const std::string& ATarget, const QFileDevice& AFile) const;
    // Puts the folder's entries (the rename just made) on the disk.
    static void SyncFolder(const QString& AFolder);

    std::string FTarget;
    std::unique_ptr<QTemporaryFile> FFile;
    bool FPrivate;
};
