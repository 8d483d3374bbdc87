// The report driver: turns report pages into a PDF file, one PDF page per printed report page.
#pragma once

#include "PRCanvas.h"
#include "PRErrors.h"
#include "PdfCatalog.h"
#include "PdfClock.h"
#include "PdfDoc.h"
#include "PdfErrors.h"
#include "PdfOutlines.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

class TPRPage;
class TPRStreamedFile;

// Wraps an outline entry of the document of a running print job.
class TPROutlineEntry : public TPdfPersistent {
public:
    TPdfOutlineEntry* Data() const noexcept { return FData; }

protected:
    TPdfOutlineEntry* FData = nullptr;
};

// Wraps the document's outline root; the root owns the wrapper and frees it with the document.
class TPROutlineRoot : public TPROutlineEntry {
public:
    // Fails with the document's errors when no document is open or it has no outlines.
    static TPROutlineRoot* CreateRoot(TPdfDoc* ADoc);

    TPdfOutlineRoot* Root() const noexcept { return static_cast<TPdfOutlineRoot*>(FData); }
};

// A non-visual component of a window, owned by it.
class TAbstractPReport : public QObject {
    Q_OBJECT

public:
    explicit TAbstractPReport(QObject* AOwner = nullptr) : QObject(AOwner) {}
};

// The report driver. Settings may change only while no job runs; FileName and CompressionMethod
// may change at any time.
class TPReport : public TAbstractPReport {
    Q_OBJECT
    // The settings a window description stores; each one goes through its setter.
    Q_PROPERTY(QString FileName READ FileNameProperty WRITE SetFileNameProperty)
    Q_PROPERTY(QString Author READ AuthorProperty WRITE SetAuthorProperty)
    Q_PROPERTY(double CreationDate READ CreationDate WRITE SetCreationDate)
    Q_PROPERTY(QString Creator READ CreatorProperty WRITE SetCreatorProperty)
    Q_PROPERTY(QString Keywords READ KeywordsProperty WRITE SetKeywordsProperty)
    Q_PROPERTY(double ModDate READ ModDate WRITE SetModDate)
    Q_PROPERTY(QString Subject READ SubjectProperty WRITE SetSubjectProperty)
    Q_PROPERTY(QString Title READ TitleProperty WRITE SetTitleProperty)
    Q_PROPERTY(int PageLayout READ PageLayoutProperty WRITE SetPageLayoutProperty)
    Q_PROPERTY(int PageMode READ PageModeProperty WRITE SetPageModeProperty)
    Q_PROPERTY(int NonFullScreenPageMode READ NonFullScreenPageModeProperty WRITE SetNonFullScreenPageModeProperty)
    Q_PROPERTY(int CompressionMethod READ CompressionMethodProperty WRITE SetCompressionMethodProperty)
    Q_PROPERTY(bool UseOutlines READ UseOutlines WRITE SetUseOutlines)
    Q_PROPERTY(int ViewerPreference READ ViewerPreferenceProperty WRITE SetViewerPreferenceProperty)

public:
    explicit TPReport(QObject* AOwner = nullptr);
    ~TPReport() override;

    // Starts a print job with a fresh document; a running job is discarded first.
    void BeginDoc();
    // Adds a PDF page and prints APage onto it.
    void Print(TPRPage* APage);
    // Writes the job's document to FileName and ends the job. The file is replaced only by a
    // complete save: on any failure an earlier file stays as it was and the job stays open. An
    // existing file in a folder that takes no new files is written in place, and put back as it
    // was should that write fail.
    // A job longer than StreamAfterPages is streamed: from the next page on it is written, page by
    // page, to a temporary file beside FileName, which EndDoc completes and puts in place. Should
    // a write fail, Print or EndDoc raises it, the temporary file is removed and the job can only
    // be aborted (or begun anew).
    void EndDoc();
    // Ends the job without writing anything.
    void Abort();

    // Pages printed whole before a job goes on streamed; 0 streams from the first page, a negative
    // number never. Read when a job's pages pass it.
    static constexpr int kStreamAfterPages = 50;
    int StreamAfterPages() const noexcept { return FStreamAfterPages; }
    void SetStreamAfterPages(int Value) noexcept { FStreamAfterPages = Value; }
    // Whether the running job is being written as it prints.
    bool IsStreaming() const noexcept { return FStreamedFile != nullptr; }
    // A private file is saved readable and writable by its owner only (0600), whatever the umask
    // and the mode of a file it replaces; otherwise a new file takes the umask's mode and a
    // replaced one keeps its own.
    bool PrivateFile() const noexcept { return FPrivateFile; }
    void SetPrivateFile(bool Value) noexcept { FPrivateFile = Value; }

    const std::string& FileName() const noexcept { return FFileName; }
    void SetFileName(std::string Value) { FFileName = std::move(Value); }
    TPdfCompressionMethod CompressionMethod() const noexcept { return FCompressionMethod; }
    void SetCompressionMethod(TPdfCompressionMethod Value) noexcept { FCompressionMethod = Value; }

    const std::string& Author() const noexcept { return FAuthor; }
    TDateTime CreationDate() const noexcept { return FCreationDate; }
    const std::string& Creator() const noexcept { return FCreator; }
    const std::string& Keywords() const noexcept { return FKeywords; }
    TDateTime ModDate() const noexcept { return FModDate; }
    const std::string& Subject() const noexcept { return FSubject; }
    const std::string& Title() const noexcept { return FTitle; }
    TPdfPageLayout PageLayout() const noexcept { return FPageLayout; }
    TPdfPageMode PageMode() const noexcept { return FPageMode; }
    TPdfPageMode NonFullScreenPageMode() const noexcept { return FNonFullScreenPageMode; }
    bool UseOutlines() const noexcept { return FUseOutlines; }
    TPdfViewerPreferences ViewerPreference() const noexcept { return FViewerPreference; }

    void SetAuthor(const std::string& Value);
    void SetCreationDate(TDateTime Value);
    void SetCreator(const std::string& Value);
    void SetKeywords(const std::string& Value);
    void SetModDate(TDateTime Value);
    void SetSubject(const std::string& Value);
    void SetTitle(const std::string& Value);
    void SetPageLayout(TPdfPageLayout Value);
    void SetPageMode(TPdfPageMode Value);
    // pmFullScreen makes no sense after leaving full-screen mode and is stored as pmUseNone.
    void SetNonFullScreenPageMode(TPdfPageMode Value);
    void SetUseOutlines(bool Value);
    void SetViewerPreference(TPdfViewerPreferences Value);

    // The job's document, page count and outline wrapper; none / 0 while idle.
    TPdfDoc* Doc() const noexcept { return FDoc.get(); }
    int PageCount() const noexcept { return FPage; }
    TPROutlineRoot* OutlineRoot() const noexcept { return FOutlineRoot; }
    TPRCanvas* Canvas() const noexcept { return FCanvas.get(); }

private:
    void CheckIdle(const char* Message) const;
    void RequireDoc() const;
    void WriteFileAtomically();
    void StartStreaming();
    void FinishStreaming();
    // Runs a step of a streamed job; a failure discards the temporary file before it goes on.
    template <class Step>
    void Streamed(Step&& AStep);
    void WriteFileInPlace(const TPdfMemoryStream& AStream);

    // Adapters between the stored properties and the typed settings.
    QString FileNameProperty() const { return QString::fromStdString(FFileName); }
    void SetFileNameProperty(const QString& Value) { FFileName = Value.toStdString(); }
    QString AuthorProperty() const { return QString::fromStdString(FAuthor); }
    void SetAuthorProperty(const QString& Value) { SetAuthor(Value.toStdString()); }
    QString CreatorProperty() const { return QString::fromStdString(FCreator); }
    void SetCreatorProperty(const QString& Value) { SetCreator(Value.toStdString()); }
    QString KeywordsProperty() const { return QString::fromStdString(FKeywords); }
    void SetKeywordsProperty(const QString& Value) { SetKeywords(Value.toStdString()); }
    QString SubjectProperty() const { return QString::fromStdString(FSubject); }
    void SetSubjectProperty(const QString& Value) { SetSubject(Value.toStdString()); }
    QString TitleProperty() const { return QString::fromStdString(FTitle); }
    void SetTitleProperty(const QString& Value) { SetTitle(Value.toStdString()); }
    int PageLayoutProperty() const { return FPageLayout; }
    void SetPageLayoutProperty(int Value);
    int PageModeProperty() const { return FPageMode; }
    void SetPageModeProperty(int Value);
    int NonFullScreenPageModeProperty() const { return FNonFullScreenPageMode; }
    void SetNonFullScreenPageModeProperty(int Value);
    int CompressionMethodProperty() const { return FCompressionMethod; }
    void SetCompressionMethodProperty(int Value);
    int ViewerPreferenceProperty() const { return FViewerPreference.Bits(); }
    void SetViewerPreferenceProperty(int Value);

    std::string FFileName;
    int FPage = 0;
    std::string FAuthor;
    TDateTime FCreationDate = 0;
    std::string FCreator;
    std::string FKeywords;
    TDateTime FModDate = 0;
    std::string FSubject;
    std::string FTitle;
    std::unique_ptr<TPRCanvas> FCanvas;
    std::unique_ptr<TPdfDoc> FDoc;
    TPdfPageMode FPageMode = pmUseNone;
    TPdfPageMode FNonFullScreenPageMode = pmUseNone;
    TPdfPageLayout FPageLayout = plSinglePage;
    TPdfCompressionMethod FCompressionMethod = cmNone;
    bool FUseOutlines = false;
    TPROutlineRoot* FOutlineRoot = nullptr;
    TPdfViewerPreferences FViewerPreference;
    int FStreamAfterPages = kStreamAfterPages;
    bool FPrivateFile = false;
    std::unique_ptr<TPRStreamedFile> FStreamedFile;
};
