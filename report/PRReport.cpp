#include "PRReport.h"

#include "PRPage.h"
#include "PRStreamedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

TPROutlineRoot* TPROutlineRoot::CreateRoot(TPdfDoc* ADoc)
{
    auto wrapper = std::make_unique<TPROutlineRoot>();
    TPdfOutlineRoot* root = ADoc->GetOutlineRoot();
    wrapper->FData = root;
    TPROutlineRoot* result = wrapper.get();
    root->SetReference(std::move(wrapper));
    return result;
}

TPReport::TPReport(QObject* AOwner)
    : TAbstractPReport(AOwner), FFileName("default.pdf"), FCreationDate(Now()),
      FCanvas(std::make_unique<TPRCanvas>())
{
}

TPReport::~TPReport()
{
    FCanvas.reset();
    Abort();
}

template <class Step>
void TPReport::Streamed(Step&& AStep)
{
    try {
        AStep();
    } catch (...) {
        // What reached the temporary file is of no use now; the error goes on to the caller.
        if (FDoc && FDoc->OutputFailed())
            FStreamedFile.reset();
        throw;
    }
}

void TPReport::StartStreaming()
{
    FStreamedFile = TPRStreamedFile::Create(FFileName, FPrivateFile);
    // A folder that takes no new file gets the job whole at the end, as before.
    if (!FStreamedFile)
        return;
    Streamed([this] { FDoc->StartStreaming(*FStreamedFile); });
}

void TPReport::FinishStreaming()
{
    if (FDoc->HasDoc())
        Streamed([this] { FDoc->FinishDoc(); });
    // A file that cannot be put in place stays complete for another EndDoc, under another name.
    FStreamedFile->PutInPlace(FFileName);
    FStreamedFile.reset();
}

void TPReport::CheckIdle(const char* Message) const
{
    if (FDoc)
        throw EPdfInvalidOperation(Message);
}

void TPReport::RequireDoc() const
{
    if (!FDoc)
        throw EInvalidOperation("document is null..");
}

void TPReport::SetAuthor(const std::string& Value)
{
    CheckIdle("SetAuthor --invalid operation.");
    FAuthor = Value;
}

void TPReport::SetCreationDate(TDateTime Value)
{
    CheckIdle("SetCreationDate --invalid operation.");
    FCreationDate = Value;
}

void TPReport::SetCreator(const std::string& Value)
{
    CheckIdle("SetCreator --invalid operation.");
    FCreator = Value;
}

void TPReport::SetKeywords(const std::string& Value)
{
    CheckIdle("SetKeyWords --invalid operation.");
    FKeywords = Value;
}

void TPReport::SetModDate(TDateTime Value)
{
    CheckIdle("SetModDate --invalid operation.");
    FModDate = Value;
}

void TPReport::SetSubject(const std::string& Value)
{
    CheckIdle("SetSubject --invalid operation.");
    FSubject = Value;
}

void TPReport::SetTitle(const std::string& Value)
{
    CheckIdle("SetTitle --invalid operation.");
    FTitle = Value;
}

void TPReport::SetPageLayout(TPdfPageLayout Value)
{
    CheckIdle("SetPageLayout --invalid operation.");
    FPageLayout = Value;
}

void TPReport::SetPageMode(TPdfPageMode Value)
{
    CheckIdle("SetPageMode --invalid operation.");
    FPageMode = Value;
}

void TPReport::SetNonFullScreenPageMode(TPdfPageMode Value)
{
    CheckIdle("SetNonFullScreenPageMode --invalid operation.");
    FNonFullScreenPageMode = Value == pmFullScreen ? pmUseNone : Value;
}

void TPReport::SetUseOutlines(bool Value)
{
    CheckIdle("SetUseOutlines --invalid operation.");
    FUseOutlines = Value;
}

void TPReport::SetViewerPreference(TPdfViewerPreferences Value)
{
    CheckIdle("SetViewerPreference --invalid operation.");
    FViewerPreference = Value;
}

// A window description stores the enumerations as numbers. One outside its enumeration (a
// hand-edited description) is ignored, as the report items ignore theirs: it must never reach the
// PDF name tables, and a window must not fail to open over a setting it can do without.
namespace {

bool InRange(int Value, int Last) { return Value >= 0 && Value <= Last; }

} // namespace

void TPReport::SetPageLayoutProperty(int Value)
{
    if (InRange(Value, plTwoColumnRight))
        SetPageLayout(static_cast<TPdfPageLayout>(Value));
}

void TPReport::SetPageModeProperty(int Value)
{
    if (InRange(Value, pmFullScreen))
        SetPageMode(static_cast<TPdfPageMode>(Value));
}

void TPReport::SetNonFullScreenPageModeProperty(int Value)
{
    if (InRange(Value, pmFullScreen))
        SetNonFullScreenPageMode(static_cast<TPdfPageMode>(Value));
}

void TPReport::SetCompressionMethodProperty(int Value)
{
    if (InRange(Value, cmFlateDecode))
        FCompressionMethod = static_cast<TPdfCompressionMethod>(Value);
}

void TPReport::SetViewerPreferenceProperty(int Value)
{
    if (InRange(Value, 0x1F))
        SetViewerPreference(TPdfViewerPreferences::FromBits(static_cast<std::uint8_t>(Value)));
}

void TPReport::BeginDoc()
{
    Abort();

    // The document is complete before the driver takes it, so a failure here leaves it idle.
    auto doc = std::make_unique<TPdfDoc>();
    doc->SetUseOutlines(FUseOutlines);
    doc->SetCompressionMethod(FCompressionMethod);
    doc->NewDoc();
    TPROutlineRoot* outlineRoot = doc->UseOutlines() ? TPROutlineRoot::CreateRoot(doc.get()) : nullptr;

    TPdfCatalog* root = doc->GetRoot();
    root->SetPageMode(FPageMode);
    root->SetPageLayout(FPageLayout);
    if (FNonFullScreenPageMode != pmUseNone)
        root->SetNonFullScreenPageMode(FNonFullScreenPageMode);
    if (!FViewerPreference.Empty())
        root->SetViewerPreference(FViewerPreference);

    TPdfInfo* info = doc->GetInfo();
    info->SetAuthor(FAuthor);
    info->SetCreationDate(FCreationDate);
    info->SetCreator(FCreator);
    info->SetKeywords(FKeywords);
    info->SetModDate(FModDate);
    info->SetSubject(FSubject);
    info->SetTitle(FTitle);

    FDoc = std::move(doc);
    FOutlineRoot = outlineRoot;
    FPage = 0;
}

void TPReport::Print(TPRPage* APage)
{
    RequireDoc();
    if (!APage)
        throw EPdfInvalidValue("Print --the page is nil.");
    if (FStreamAfterPages >= 0 && FPage == FStreamAfterPages && !FDoc->IsStreamed())
        StartStreaming();
    if (FDoc->IsStreamed() && !FStreamedFile)
        throw EInvalidOperation("Print --the job's file failed; abort it or begin another.");
    Streamed([&] {
        FDoc->AddPage();
        ++FPage;
        FCanvas->SetPdfCanvas(FDoc->GetCanvas());
        APage->Print(FCanvas.get());
    });
}

void TPReport::EndDoc()
{
    RequireDoc();
    if (FDoc->IsStreamed() || (FStreamedFile && !FDoc->HasDoc())) {
        if (!FStreamedFile)
            throw EInvalidOperation("EndDoc --the job's file failed; abort it or begin another.");
        FinishStreaming();
    } else {
        WriteFileAtomically();
    }
    FDoc.reset();
    FOutlineRoot = nullptr;
}

namespace {

// Writes all the bytes and flushes them. The file system may take part of a write before it
// fails; the rest is written again, so that the failure comes with its own reason (a full disk)
// rather than as a short count with no error.
bool WriteAll(QFileDevice& AFile, const TPdfMemoryStream& AStream)
{
    const char* data = AStream.Data();
    auto left = static_cast<qint64>(AStream.Size());
    while (left > 0) {
        const qint64 written = AFile.write(data, left);
        if (written <= 0)
            return false;
        data += written;
        left -= written;
    }
    return AFile.flush();
}

} // namespace

void TPReport::WriteFileAtomically()
{
    // The document goes into a temporary file beside the target, which replaces the target only
    // once everything is written. Whatever fails, the temporary file is removed by QSaveFile and
    // an earlier file of the name stays as it was.
    const QString name = QString::fromStdString(FFileName);
    const auto createError = [this](const QFileDevice& file) {
        return EFCreateError("Unable to create file \"" + FFileName + "\": " + file.errorString().toStdString(),
                             file.error());
    };
    // QSaveFile would accept an empty name and fail only when putting the file in place.
    if (FFileName.empty())
        throw EFCreateError("Unable to create file \"\": No file name specified", QFileDevice::OpenError);
    QSaveFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        // No temporary file can be made in the folder; a file that is there may still be
        // writable itself.
        const QFileInfo existing(name);
        if (!existing.isFile() || !existing.isWritable())
            throw createError(file);
        TPdfMemoryStream stream;
        FDoc->SaveToStream(stream);
        WriteFileInPlace(stream);
        return;
    }
    // QSaveFile gave the temporary file the mode of the file it replaces, or the umask's.
    if (FPrivateFile)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    TPdfMemoryStream stream;
    FDoc->SaveToStream(stream);

    // The write error is taken before commit(), which cancels the file and forgets why.
    if (!WriteAll(file, stream)) {
        const EWriteError error("Unable to write file \"" + FFileName + "\": " + file.errorString().toStdString(),
                                file.error());
        file.cancelWriting();
        throw error;
    }
    if (!file.commit())
        throw EWriteError("Unable to write file \"" + FFileName + "\": " + file.errorString().toStdString(),
                          file.error());
}

void TPReport::WriteFileInPlace(const TPdfMemoryStream& AStream)
{
    QFile file(QString::fromStdString(FFileName));
    if (!file.open(QIODevice::ReadWrite))
        throw EFCreateError("Unable to create file \"" + FFileName + "\": " + file.errorString().toStdString(),
                            file.error());
    // The owner's file, or one the owner may not change the mode of: then it keeps its own.
    if (FPrivateFile)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray earlier = file.readAll();
    if (file.seek(0) && WriteAll(file, AStream) && file.resize(static_cast<qint64>(AStream.Size())))
        return;
    const EWriteError error("Unable to write file \"" + FFileName + "\": " + file.errorString().toStdString(),
                            file.error());
    // The earlier bytes go back over the blocks the file already had, so they fit again.
    if (file.seek(0) && file.write(earlier) == earlier.size() && file.flush())
        file.resize(earlier.size());
    throw error;
}

void TPReport::Abort()
{
    // The outline wrapper belongs to the document's outline root and goes with it.
    FOutlineRoot = nullptr;
    FDoc.reset();
    FStreamedFile.reset();
}
