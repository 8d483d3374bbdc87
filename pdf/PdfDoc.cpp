// The document: its life cycle, page tree, font and XObject registries. Writing it out, whole or
// streamed, is in PdfDocSaving.cpp.
#include "PdfDoc.h"

#include <string>

namespace {

constexpr const char* kProducer = "Quenbrel version 0.9";

// Type and Subtype of an XObject's attributes.
bool IsImageXObject(const TPdfXObject* object)
{
    if (!object || !object->Attributes())
        return false;
    // Both entries must be PDF names; a text object holding the same characters does not count.
    const TPdfName* type = object->Attributes()->PdfNameByName("Type");
    const TPdfName* subtype = object->Attributes()->PdfNameByName("Subtype");
    return type && type->Value() == "XObject" && subtype && subtype->Value() == "Image";
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Page-tree helpers

void _Pages_AddKids(TPdfDictionary* AParent, TPdfDictionary* AKid)
{
    TPdfArray* kids = AParent->PdfArrayByName("Kids");
    if (!kids)
        kids = AParent->AddItem("Kids", TPdfArray::CreateArray(AParent->ObjectMgr()));
    // Stored as a reference, so AKid must already be registered; a direct dictionary is refused
    // with an exception.
    kids->AddItem(AKid);
    // An existing Count is changed in place, which keeps its position in the dictionary and any
    // pointer to it valid.
    if (TPdfNumber* count = AParent->PdfNumberByName("Count"))
        count->SetValue(kids->GetItemCount());
    else
        AParent->AddItem("Count", TPdfNumber::CreateNumber(kids->GetItemCount()));
}

TPdfDictionary* _Page_GetResources(TPdfDictionary* APage, std::string_view AName)
{
    TPdfDictionary* resources = APage->PdfDictionaryByName("Resources");
    // Missing levels are added as direct dictionaries, so they are written inside the page and
    // take no object number of their own.
    if (!resources)
        resources = APage->AddItem("Resources", TPdfDictionary::CreateDictionary(APage->ObjectMgr()));
    TPdfDictionary* result = resources->PdfDictionaryByName(AName);
    if (!result)
        result = resources->AddItem(std::string(AName), TPdfDictionary::CreateDictionary(APage->ObjectMgr()));
    return result;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

TPdfDoc::TPdfDoc() : FCanvas(std::make_unique<TPdfCanvas>(this)) {}

TPdfDoc::~TPdfDoc() { FreeDoc(); }

void TPdfDoc::NewDoc()
{
    FreeDoc();
    // The object manager comes first because the trailer, the XObject list and every dictionary
    // made below are given a pointer to it.
    FXref = std::make_unique<TPdfXref>();
    FHeader = std::make_unique<TPdfHeader>();
    FTrailer = std::make_unique<TPdfTrailer>(FXref.get());
    FFontList.clear();
    FFallbackFonts.clear();
    FXObjectList = TPdfArray::CreateArray(FXref.get());
    FXObjectNames.clear();
    FObjectList.clear();

    auto root = std::make_unique<TPdfCatalog>();
    // CreateCatalog enters the catalog in the trailer as Root, so the trailer has to exist by now.
    root->SetData(CreateCatalog());
    FRoot = AddObjectWrapper(std::move(root));
    // Must follow the assignment of FRoot, since the outline root is linked from the catalog's
    // dictionary.
    if (FUseOutlines)
        CreateOutlines();
    CreateInfo();
    FInfo->SetCreationDate(Now());
    FCurrentPages = CreatePages(nullptr);
    FRoot->SetPages(FCurrentPages);
    // Set last, so that after an exception on the way here the accessors still refuse the
    // unfinished document.
    FHasDoc = true;
}

void TPdfDoc::FreeDoc()
{
    // A manager without FHasDoc is what a NewDoc that threw midway leaves behind; it is cleared
    // away as well.
    if (!FHasDoc && !FXref)
        return;
    // The lists, fonts and wrappers go while FXref still holds the dictionaries they refer to.
    FXObjectList.reset();
    FXObjectNames.clear();
    while (!FFontList.empty())
        FFontList.pop_back();
    FFallbackFonts.clear();
    // Wrappers go from last to first: outline entries before the root that links them.
    while (!FObjectList.empty())
        FObjectList.pop_back();
    FXref.reset();
    FHeader.reset();
    FTrailer.reset();
    // These point to wrappers or dictionaries released above. AddPage also relies on the null
    // FCurrentPages to see that no document is open.
    FInfo = nullptr;
    FRoot = nullptr;
    FOutlineRoot = nullptr;
    FCurrentPages = nullptr;
    // The canvas lives as long as the TPdfDoc and serves its next document, so it is detached
    // rather than destroyed.
    FCanvas->Detach();
    FOut.reset();
    FSink = nullptr;
    FKids = nullptr;
    FLastContentSize = 0;
    FOutputFailure.clear();
    // Page size, compression method and outline setting are not reset and carry over to the next
    // document.
    FHasDoc = false;
}

void TPdfDoc::SetVirtualMode()
{
    NewDoc();
    AddPage();
    FCanvas->SetVirtual();
}

// ---------------------------------------------------------------------------------------------
// Structure

TPdfDictionary* TPdfDoc::CreateCatalog()
{
    // Register takes ownership and returns the plain pointer. Once registered, the dictionary can
    // be entered elsewhere by pointer, which stores a reference.
    TPdfDictionary* catalog = FXref->Register(TPdfDictionary::CreateDictionary(FXref.get()));
    catalog->AddItem("Type", TPdfName::CreateName("Catalog"));
    FTrailer->Attributes()->AddItem("Root", catalog);
    return catalog;
}

void TPdfDoc::CreateInfo()
{
    TPdfDictionary* info = FXref->Register(TPdfDictionary::CreateDictionary(FXref.get()));
    info->AddItem("Producer", TPdfText::CreateText(kProducer));
    FTrailer->Attributes()->AddItem("Info", info);
    auto wrapper = std::make_unique<TPdfInfo>();
    wrapper->SetData(info);
    FInfo = AddObjectWrapper(std::move(wrapper));
}

void TPdfDoc::CreateOutlines()
{
    FOutlineRoot = TPdfOutlineRoot::CreateRoot(this);
    FRoot->Data()->AddItem("Outlines", FOutlineRoot->Data());
}

TPdfDictionary* TPdfDoc::CreatePages(TPdfDictionary* Parent)
{
    TPdfDictionary* pages = FXref->Register(TPdfDictionary::CreateDictionary(FXref.get()));
    pages->AddItem("Type", TPdfName::CreateName("Pages"));
    pages->AddItem("Kids", TPdfArray::CreateArray(FXref.get()));
    // Kids and Count exist from the start; the FKids branch of AddPage uses Count without testing
    // for null.
    pages->AddItem("Count", TPdfNumber::CreateNumber(0));
    // Without a parent of type Pages the new node is hung directly under the catalog.
    if (Parent && _GetTypeOf(Parent) == "Pages")
        _Pages_AddKids(Parent, pages);
    else
        FRoot->SetPages(pages);
    return pages;
}

void TPdfDoc::AddPage()
{
    if (!FCurrentPages)
        throw EPdfInvalidOperation("AddPage --current pages null.");
    // The previous page is written and freed before the next one is registered, so a streamed
    // document does not pile up pages.
    if (IsStreamed()) {
        RequireOutput("AddPage");
        FinishPage();
    }
    TPdfObjectMgr* mgr = FXref.get();
    TPdfDictionary* page = FXref->Register(TPdfDictionary::CreateDictionary(mgr));
    // With FKids the parent keeps bare object numbers, which stay usable after the pages
    // themselves are freed. Count is then taken from that list: the third number makes it 3.
    if (FKids) {
        FKids->Add(page->ObjectNumber());
        FCurrentPages->PdfNumberByName("Count")->SetValue(static_cast<std::int64_t>(FKids->Count()));
    } else {
        _Pages_AddKids(FCurrentPages, page);
    }

    page->AddItem("Type", TPdfName::CreateName("Page"));
    page->AddItem("Parent", FCurrentPages);
    // With the initial settings this is [0 0 596 842]. The size is copied into the page, so a
    // later change of the defaults leaves it alone.
    page->AddItem("MediaBox", TPdfArray::CreateNumArray(mgr, {0, 0, FDefaultPageWidth, FDefaultPageHeight}));
    TPdfDictionary* resources = page->AddItem("Resources", TPdfDictionary::CreateDictionary(mgr));
    resources->AddItem("Font", TPdfDictionary::CreateDictionary(mgr));
    resources->AddItem("XObject", TPdfDictionary::CreateDictionary(mgr));
    TPdfArray* procSet = resources->AddItem("ProcSet", TPdfArray::CreateArray(mgr));
    for (const char* name : {"PDF", "Text", "ImageC"})
        procSet->AddItem(TPdfName::CreateName(name));

    TPdfStream* contents = FXref->Register(TPdfStream::CreateStream(mgr));
    // Pages of one document tend to be alike: the new page's operators get the room that the
    // last page's took, instead of growing into it step by step.
    if (const TPdfStream* previous = FCanvas->Contents())
        contents->Stream().Reserve(previous->Stream().Size());
    else if (FLastContentSize != 0)
        contents->Stream().Reserve(FLastContentSize);
    // Relies on CreateStream having put a Filter array into the attributes, as the lookup is not
    // tested for null.
    if (FCompressionMethod == cmFlateDecode)
        contents->Attributes()->PdfArrayByName("Filter")->AddItem(TPdfName::CreateName("FlateDecode"));
    page->AddItem("Contents", contents);

    // Comes last so that the canvas receives a page with its Resources and Contents in place, and
    // because the reservation above still needs the previous page's stream.
    FCanvas->SetPage(page);
}

// ---------------------------------------------------------------------------------------------
// Access

void TPdfDoc::RequireDoc(const char* Message) const
{
    if (!FHasDoc)
        throw EPdfInvalidOperation(Message);
}

TPdfCanvas* TPdfDoc::GetCanvas() const
{
    // The canvas object exists even without a document, so only this check keeps callers from
    // drawing on nothing.
    RequireDoc("GetCanvas --Document is null");
    return FCanvas.get();
}

TPdfInfo* TPdfDoc::GetInfo()
{
    RequireDoc("GetInfo --this method can not use this state..");
    if (!FInfo)
        CreateInfo();
    return FInfo;
}

TPdfCatalog* TPdfDoc::GetRoot() const
{
    RequireDoc("GetRoot --this method can not use this state..");
    return FRoot;
}

TPdfOutlineRoot* TPdfDoc::GetOutlineRoot() const
{
    RequireDoc("GetOutlineRoot --document is null..");
    // Null here means that outlines were off when NewDoc ran; switching them on later does not
    // create the root.
    if (!FOutlineRoot)
        throw EPdfInvalidOperation("GetOutlineRoot --not use outline mode..");
    return FOutlineRoot;
}

// ---------------------------------------------------------------------------------------------
// Fonts

TPdfFont* TPdfDoc::GetFont(const std::string& FontName)
{
    RequireDoc("GetFont --document is null.");
    for (const auto& font : FFontList)
        if (font->Name() == FontName)
            return font.get();
    return CreateFont(FontName);
}

TPdfFont* TPdfDoc::CreateFont(const std::string& FontName)
{
    // FontName serves as a class name: the registered class builds a bare object, and Create below
    // supplies the manager and the name it could not receive at construction.
    std::unique_ptr<TPdfPersistent> instance = PdfVandrelFindClass(FontName).Construct();
    auto* font = dynamic_cast<TPdfFont*>(instance.get());
    if (!font)
        throw EPdfInvalidOperation("CreateFont --" + FontName + " is not a font.");
    // Released only after the cast has succeeded; on the exception above, instance still deletes
    // the object that is not a font.
    instance.release();
    std::unique_ptr<TPdfFont> owned(font);
    owned->Create(FXref.get(), FontName);
    if (!owned->Data())
        throw EPdfInvalidOperation("CreateFont --" + FontName + " made no font dictionary.");
    // Numbered by the fonts already listed, so the third becomes F2. A font that fails before this
    // point uses up no number.
    owned->Data()->AddItem("Name", TPdfName::CreateName("F" + std::to_string(FFontList.size())));
    FFontList.push_back(std::move(owned));
    return font;
}

TPdfFallbackFont* TPdfDoc::GetFallbackFont(const TPdfFontFace& Face)
{
    RequireDoc("GetFallbackFont --document is null.");
    // Faces are compared by address, not by content: two equal faces held in different places get
    // a font each.
    for (const auto& font : FFallbackFonts)
        if (&font->Face() == &Face)
            return font.get();
    FFallbackFonts.push_back(
        std::make_unique<TPdfFallbackFont>(FXref.get(), Face, "FB" + std::to_string(FFallbackFonts.size())));
    return FFallbackFonts.back().get();
}

// ---------------------------------------------------------------------------------------------
// XObjects

TPdfXObject* TPdfDoc::GetXObject(std::string_view AName) const
{
    const auto found = FXObjectNames.find(AName);
    return found != FXObjectNames.end() ? found->second.Object : nullptr;
}

int TPdfDoc::XObjectNumber(std::string_view AName) const
{
    const auto found = FXObjectNames.find(AName);
    return found != FXObjectNames.end() ? found->second.Number : 0;
}

void TPdfDoc::AddXObject(const std::string& AName, std::unique_ptr<TPdfXObject> AXObject)
{
    RequireDoc("AddXObject --document is null.");
    if (HasXObject(AName))
        throw EError("AddImage --the image named " + AName + " is already exists..");
    if (!IsImageXObject(AXObject.get()))
        throw EError("AddImage --the image is not valid TPdfImage..");
    // Registered only after both checks, so a refused image is freed with AXObject and the
    // document stays as it was.
    TPdfXObject* object = FXref->Register(std::move(AXObject));
    RegisterXObject(object, AName);
}

void TPdfDoc::RegisterXObject(std::unique_ptr<TPdfXObject> AObject, const std::string& AName)
{
    if (!AObject)
        throw EPdfInvalidValue("RegisterXObject --AObject is null");
    if (_GetTypeOf(AObject->Attributes()) != "XObject")
        throw EPdfInvalidValue("RegisterXObject --not XObject");
    RequireDoc("RegisterXObject --document is null.");
    RegisterXObject(FXref->Register(std::move(AObject)), AName);
}

void TPdfDoc::RegisterXObject(TPdfXObject* AObject, const std::string& AName)
{
    if (!AObject)
        throw EPdfInvalidValue("RegisterXObject --AObject is null");
    if (_GetTypeOf(AObject->Attributes()) != "XObject")
        throw EPdfInvalidValue("RegisterXObject --not XObject");
    RequireDoc("RegisterXObject --document is null.");
    // Only an object the document already owns can be entered through a plain pointer.
    if (AObject->ObjectType() != otIndirectObject || FXref->GetObject(AObject->ObjectNumber()) != AObject)
        throw EPdfInvalidValue("RegisterXObject --the object does not belong to this document");
    // An object that already has a Name keeps it, and AName is ignored without an error, even if
    // it is taken.
    if (AObject->Attributes()->ValueByName("Name"))
        return;
    if (HasXObject(AName))
        throw EPdfInvalidValue("RegisterXObject --dupulicate name: " + AName);
    // The number is kept beside the pointer so that XObjectNumber can answer from the table
    // without touching the object.
    FXObjectNames.emplace(AName, TXObjectEntry{AObject, AObject->ObjectNumber()});
    FXObjectList->AddItem(AObject);
    // This entry also marks the object as registered: the test for Name above makes a second call
    // for it do nothing.
    AObject->Attributes()->AddItem("Name", TPdfName::CreateName(AName));
}
