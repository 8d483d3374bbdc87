#include "PRReport.h"

#include "PRPage.h"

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
    FDoc->AddPage();
    ++FPage;
    FCanvas->SetPdfCanvas(FDoc->GetCanvas());
    APage->Print(FCanvas.get());
}

void TPReport::EndDoc()
{
    RequireDoc();
    WriteFileAtomically();
    FDoc.reset();
    FOutlineRoot = nullptr;
}

void TPReport::WriteFileAtomically()
{
    // The document goes into a temporary file beside the target, which replaces the target only
    // once everything is written. Whatever fails, the temporary file is removed by QSaveFile and
    // an earlier file of the name stays as it was.
    const auto createError = [this](const std::string& reason) {
        return EFCreateError("Unable to create file \"" + FFileName + "\": " + reason);
    };
    // QSaveFile would accept an empty name and fail only when putting the file in place.
    if (FFileName.empty())
        throw createError("No file name specified");
    QSaveFile file(QString::fromStdString(FFileName));
    if (!file.open(QIODevice::WriteOnly))
        throw createError(file.errorString().toStdString());

    TPdfMemoryStream stream;
    FDoc->SaveToStream(stream);

    const auto size = static_cast<qint64>(stream.Size());
    if (file.write(stream.Data(), size) != size || !file.commit())
        throw EWriteError("Unable to write file \"" + FFileName + "\": " + file.errorString().toStdString());
}

void TPReport::Abort()
{
    // The outline wrapper belongs to the document's outline root and goes with it.
    FOutlineRoot = nullptr;
    FDoc.reset();
}
