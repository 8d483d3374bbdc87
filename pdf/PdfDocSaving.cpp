// Writing the document out: whole into a stream, or streamed to a sink page by page as it is built,
// with the cross-reference table and the trailer at the end.
#include "PdfDoc.h"

#include <string>

// ---------------------------------------------------------------------------------------------
// Saving

void TPdfDoc::CompleteObjects()
{
    GetInfo()->SetModDate(Now());
    FRoot->SaveOpenAction();
    if (FOutlineRoot)
        FOutlineRoot->Save();
    // Only now are all the glyphs known that each subset must hold.
    for (const auto& font : FFallbackFonts)
        font->Finish();
}

void TPdfDoc::WriteTableAndTrailer(TPdfMemoryStream& AStream)
{
    FTrailer->SetXrefAddress(static_cast<std::int64_t>(AStream.Position()));
    FXref->WriteToStream(AStream);
    FTrailer->Attributes()->PdfNumberByName("Size")->SetValue(FXref->GetItemCount());
    FTrailer->WriteToStream(AStream);
}

void TPdfDoc::SaveToStream(TPdfMemoryStream& AStream)
{
    RequireDoc("SaveToStream --there is no document to save.");
    if (IsStreamed())
        throw EPdfInvalidOperation("SaveToStream --a streamed document is written as it is built.");
    FCanvas->GetPage();
    CompleteObjects();

    const int count = FXref->GetItemCount();
    // Room for the whole file at once, so that a long document is not copied to an ever larger
    // buffer while it is written. Streams are counted before compression and every object gets
    // generous room for its dictionary; room that stays unwritten is never touched.
    std::size_t estimate = 1024;
    for (int n = 1; n < count; ++n) {
        estimate += 512;
        if (const auto* stream = dynamic_cast<const TPdfStream*>(FXref->GetObject(n)))
            estimate += stream->Stream().Size();
    }
    AStream.Reserve(estimate);

    AStream.SetPosition(0);
    FHeader->WriteToStream(AStream);
    // Offsets stay 64-bit all the way; one beyond the ten digits of the table raises as soon
    // as its object is reached instead of leaving a damaged file.
    for (int n = 1; n < count; ++n) {
        const auto offset = static_cast<std::int64_t>(AStream.Position());
        FXref->GetItem(n)->SetByteOffset(offset);
        FXref->GetObject(n)->WriteValueToStream(AStream);
    }
    WriteTableAndTrailer(AStream);
    // A shorter second save into the same stream must not leave the old tail behind it.
    AStream.SetSize(AStream.Position());
}

// ---------------------------------------------------------------------------------------------
// Streaming

void TPdfDoc::RequireStreamed(const char* Operation) const
{
    RequireDoc((std::string(Operation) + " --there is no document.").c_str());
    if (!IsStreamed())
        throw EPdfInvalidOperation(std::string(Operation) + " --the document is not streamed.");
}

void TPdfDoc::RequireOutput(const char* Operation) const
{
    if (!FOutputFailure.empty())
        throw EPdfInvalidOperation(std::string(Operation) + " --the output failed earlier: " + FOutputFailure);
}

template <class Write>
void TPdfDoc::Output(const char* Operation, Write&& AWrite)
{
    RequireOutput(Operation);
    try {
        AWrite();
    } catch (const std::exception& failure) {
        // Part of an object may have reached the sink: nothing more may follow it.
        FOutputFailure = failure.what();
        throw;
    }
}

void TPdfDoc::WriteOut(int ObjectNumber)
{
    Output("WriteObject", [&] { FXref->WriteObject(ObjectNumber, *FOut); });
}

void TPdfDoc::WritePage(TPdfDictionary* APage)
{
    const TPdfObject* contents = APage->ValueByName("Contents");
    const int pageNumber = APage->ObjectNumber();
    const int contentsNumber = contents ? contents->ObjectNumber() : 0;
    WriteOut(pageNumber);
    if (contentsNumber > 0 && FXref->GetObject(contentsNumber))
        WriteOut(contentsNumber);
}

void TPdfDoc::NewDoc(TPdfOutputSink& ASink)
{
    NewDoc();
    StartStreaming(ASink);
}

void TPdfDoc::StartStreaming(TPdfOutputSink& ASink)
{
    RequireDoc("StartStreaming --there is no document.");
    if (IsStreamed())
        throw EPdfInvalidOperation("StartStreaming --the document is streamed already.");
    if (FCanvas->IsVirtual())
        throw EPdfInvalidOperation("StartStreaming --a virtual document is never written.");

    // The kids move into a list of numbers, keeping the order of the page tree's keys.
    auto kids = TPdfReferenceList::Create();
    if (const TPdfArray* array = FCurrentPages->PdfArrayByName("Kids"))
        for (int i = 0; i < array->GetItemCount(); ++i)
            if (const TPdfObject* kid = array->GetItems(i))
                kids->Add(kid->ObjectNumber());
    const auto count = static_cast<std::int64_t>(kids->Count());
    FCurrentPages->RemoveItem("Kids");
    FCurrentPages->RemoveItem("Count");
    FKids = FCurrentPages->AddItem("Kids", std::move(kids));
    FCurrentPages->AddItem("Count", TPdfNumber::CreateNumber(count));

    FXref->StartStreaming();
    FOut = std::make_unique<TPdfMemoryStream>();
    FOut->SetSink(&ASink);
    FSink = &ASink;
    Output("StartStreaming", [&] { FHeader->WriteToStream(*FOut); });

    // Every page so far is finished, in page order.
    if (const TPdfStream* contents = FCanvas->Contents())
        FLastContentSize = contents->Stream().Size();
    FCanvas->Detach();
    for (std::size_t i = 0; i < FKids->Count(); ++i)
        if (auto* page = dynamic_cast<TPdfDictionary*>(FXref->GetObject(FKids->Item(i))))
            WritePage(page);
}

void TPdfDoc::FinishPage()
{
    RequireStreamed("FinishPage");
    RequireOutput("FinishPage");
    TPdfDictionary* page = FCanvas->Page();
    if (!page)
        return;
    if (const TPdfStream* contents = FCanvas->Contents())
        FLastContentSize = contents->Stream().Size();
    // A page is never attached again: its text state need not be kept in it.
    FCanvas->Detach();
    WritePage(page);
}

void TPdfDoc::FinishObject(TPdfObject* AObject)
{
    RequireStreamed("FinishObject");
    if (!AObject || AObject->ObjectType() != otIndirectObject)
        throw EPdfInvalidValue("FinishObject --the object is not an object of the document.");
    const int number = AObject->ObjectNumber();
    if (FXref->GetObject(number) != AObject)
        return;
    if (AObject == FCanvas->Page() || AObject == FCanvas->Contents()) {
        FinishPage();
        return;
    }
    WriteOut(number);
}

void TPdfDoc::FinishXObject(std::string_view AName)
{
    RequireStreamed("FinishXObject");
    const auto found = FXObjectNames.find(AName);
    if (found == FXObjectNames.end())
        throw EPdfInvalidValue("FinishXObject --XObject not found: " + std::string(AName));
    if (!found->second.Object)
        return;
    FinishObject(found->second.Object);
    found->second.Object = nullptr;
}

void TPdfDoc::FinishDoc()
{
    RequireStreamed("FinishDoc");
    RequireOutput("FinishDoc");
    if (!FCanvas->Page() && !FKids->Count())
        FCanvas->GetPage();
    FinishPage();
    CompleteObjects();
    for (const int number : FXref->HeldObjects())
        WriteOut(number);
    Output("FinishDoc", [&] {
        WriteTableAndTrailer(*FOut);
        FOut->Spill();
        FSink->Flush();
    });
    FreeDoc();
}
