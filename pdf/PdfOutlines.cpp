// Destinations, the outline tree and the catalog's open action built from a destination.
#include "PdfOutlines.h"

#include "PdfObjectOwner.h"

#include <vector>

namespace {

// Indexed by the numeric value of TPdfDestinationType, so the order must stay that of the
// enumeration and a new type needs its name at the same place.
constexpr const char* kDestinationTypeNames[] = {"XYZ", "Fit", "FitH", "FitV", "FitR", "FitB", "FitBH", "FitBV"};

// Coordinates below -100 mean "leave as it is", which PDF writes as null.
void AddCoordinate(TPdfArray& array, std::int32_t value)
{
    // The limit itself is still a number: -100 is written as -100, -101 as null.
    if (value >= -100)
        array.AddItem(TPdfNumber::CreateNumber(value));
    else
        array.AddItem(TPdfNull::Create());
}

} // namespace

const char* PdfDestinationTypeName(TPdfDestinationType value)
{
    // A negative value turns into a very large index here, so it falls back to "Fit" just like one
    // past the end.
    const auto index = static_cast<std::size_t>(value);
    return index < std::size(kDestinationTypeNames) ? kDestinationTypeNames[index] : "Fit";
}

// ---------------------------------------------------------------------------------------------
// TPdfDestination

TPdfDestination::TPdfDestination(TPdfObjectOwner* ADoc, TPdfDictionary* APage, TPdfDestinationType AType)
    : FDoc(ADoc), FType(AType)
{
    SetPage(APage);
}

// The page must still be alive here, because its type and number are read now. Only an indirect
// page leaves a number; for the others FPageNumber is 0 and GetValue adds the page object itself.
void TPdfDestination::SetPage(TPdfDictionary* Value) noexcept
{
    FPage = Value;
    FPageNumber = Value && Value->ObjectType() == otIndirectObject ? Value->ObjectNumber() : 0;
}

TPdfDestination::~TPdfDestination() = default;

int TPdfDestination::GetElement(int Index) const
{
    if (Index < 0 || Index > 3)
        throw EPdfInvalidValue("GetElement --invalid index: " + std::to_string(Index));
    return FValues[static_cast<std::size_t>(Index)];
}

void TPdfDestination::SetElement(int Index, int Value)
{
    if (Index < 0 || Index > 3)
        throw EPdfInvalidValue("SetElement --invalid index: " + std::to_string(Index));
    FValues[static_cast<std::size_t>(Index)] = Value;
}

// Builds a fresh array on each call and gives it to the caller. For page object 12, type dtFitH
// and top 700 it holds 12 0 R, /FitH and 700; left, right and bottom are not used by that type.
std::unique_ptr<TPdfArray> TPdfDestination::GetValue()
{
    // FPage is only compared with null here. When the page has a number the pointer is not
    // followed, as the page may be gone by now.
    if (!FPage)
        throw EPdfInvalidOperation("GetValue --the page is nil.");
    auto result = TPdfArray::CreateArray(FDoc ? FDoc->GetXref() : nullptr);
    if (FPageNumber > 0)
        result->AddItem(TPdfVirtualObject::CreateVirtual(FPageNumber));
    else
        result->AddItem(FPage);
    result->AddItem(TPdfName::CreateName(PdfDestinationTypeName(FType)));
    switch (FType) {
    case dtXYZ:
        AddCoordinate(*result, FValues[0]);
        AddCoordinate(*result, FValues[1]);
        if (FZoom < 0)
            FZoom = 0;
        // In PDF a zoom of 0 keeps the reader's current magnification, as null does for a
        // coordinate.
        result->AddItem(TPdfReal::CreateReal(FZoom));
        break;
    case dtFit:
    case dtFitB:
        break;
    case dtFitH:
    case dtFitBH:
        AddCoordinate(*result, FValues[1]);
        break;
    case dtFitV:
    case dtFitBV:
        AddCoordinate(*result, FValues[0]);
        break;
    case dtFitR:
        // Each coordinate decides for itself: left, bottom, right, top.
        AddCoordinate(*result, FValues[0]);
        // FValues is stored as left, top, right, bottom, but FitR wants the bottom second and the
        // top last, hence the index order 0, 3, 2, 1.
        AddCoordinate(*result, FValues[3]);
        AddCoordinate(*result, FValues[2]);
        AddCoordinate(*result, FValues[1]);
        break;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// TPdfCatalog::SaveOpenAction lives here because it needs the destination.

void TPdfCatalog::SaveOpenAction()
{
    if (!FData)
        return;
    // An action that was cleared must not stay behind in the catalog dictionary from an earlier
    // save.
    if (!FOpenAction)
        FData->RemoveItem("OpenAction");
    else
        FData->AddItem("OpenAction", FOpenAction->GetValue());
}

// ---------------------------------------------------------------------------------------------
// TPdfOutlineEntry

TPdfOutlineEntry::~TPdfOutlineEntry() = default;

// Gives the entry its registered dictionary, which its neighbours refer to when they are saved.
// Without a document, or with none open, it throws before anything is registered.
void TPdfOutlineEntry::CreateData(TPdfObjectOwner* ADoc)
{
    TPdfXref* xref = ADoc ? ADoc->GetXref() : nullptr;
    if (!xref)
        throw EPdfInvalidOperation("CreateEntry --document is null.");
    SetData(xref->Register(TPdfDictionary::CreateDictionary(xref)));
}

TPdfOutlineEntry* TPdfOutlineEntry::CreateEntry(TPdfOutlineEntry* AParent)
{
    if (!AParent)
        throw EError("CreateEntry --invalid parent.");
    // The unique_ptr holds the entry until the document takes it over, so an exception from
    // CreateData frees it.
    auto entry = std::make_unique<TPdfOutlineEntry>(TCreateKey{});
    entry->FParent = AParent;
    entry->FCount = 0;
    entry->FDoc = AParent->FDoc;
    entry->CreateData(entry->FDoc);
    return entry->FDoc->AddObjectWrapper(std::move(entry));
}

// Links the entry at the end of its parent's child list, then updates the counts above it. A
// closed entry with a count of 3 adds 1 to its parent, an open one adds 4.
void TPdfOutlineEntry::LinkAsLastChild()
{
    if (!FParent)
        throw EPdfInvalidOperation("LinkAsLastChild --the entry has no parent.");
    if (IsLinked())
        throw EPdfInvalidOperation("LinkAsLastChild --the entry is linked already.");
    // The old last child has to be read before FLast is replaced below.
    FPrev = FParent->FLast;
    if (FPrev)
        FPrev->FNext = this;
    else
        FParent->FFirst = this;
    FParent->FLast = this;
    // The entry and its own visible descendants become visible in every open ancestor chain.
    AddToAncestorCounts(1 + (FOpened ? FCount : 0));
}

// The first closed ancestor still gets Delta, but the walk ends there. Under a closed entry in an
// open root, a new leaf raises the closed entry's count by 1 and leaves the root's as it was.
void TPdfOutlineEntry::AddToAncestorCounts(std::int32_t Delta) noexcept
{
    for (TPdfOutlineEntry* ancestor = FParent; ancestor && Delta != 0; ancestor = ancestor->FParent) {
        ancestor->FCount += Delta;
        // A closed entry counts what it would show, but shows nothing to the entries above it.
        if (!ancestor->FOpened)
            break;
    }
}

// The entry's own FCount stays the same; only the ancestors change. Closing a linked entry with a
// count of 4 takes 4 from its parent. On an unlinked entry just the flag changes, and
// LinkAsLastChild takes it into account later.
void TPdfOutlineEntry::SetOpened(bool Value) noexcept
{
    if (Value == FOpened)
        return;
    FOpened = Value;
    if (IsLinked())
        AddToAncestorCounts(Value ? FCount : -FCount);
}

void TPdfOutlineEntry::SetCount(std::int32_t Value) noexcept
{
    // The difference needs the old FCount, so this comes before the assignment: going from 2 to 5
    // passes on 3.
    if (FOpened && IsLinked())
        AddToAncestorCounts(Value - FCount);
    FCount = Value;
}

void TPdfOutlineEntry::Save()
{
    // Each entry saves its first child and then its next sibling; the entries still to come wait
    // on a list instead of the call stack (a bookmark tree may be as deep as it is long).
    std::vector<TPdfOutlineEntry*> pending{this};
    while (!pending.empty()) {
        TPdfOutlineEntry* entry = pending.back();
        pending.pop_back();
        entry->SaveKeys();
        // The sibling is pushed before the child, so the child is taken off first and a whole
        // subtree is saved before the next sibling.
        if (entry->FNext)
            pending.push_back(entry->FNext);
        if (entry->FFirst)
            pending.push_back(entry->FFirst);
    }
}

void TPdfOutlineEntry::SaveKeys()
{
    // A closed entry with 3 descendants to show is written as -3, an open one as 3, and an entry
    // without any as 0.
    FData->AddItem("Count", TPdfNumber::CreateNumber(SavedCount()));
    FData->AddItem("Title", TPdfText::CreateText(FTitle));
    if (FDest)
        FData->AddItem("Dest", FDest->GetValue());
    // The neighbours need not be saved yet: each entry got its dictionary when it was created, so
    // the links can be set in any order.
    if (FFirst)
        FData->AddItem("First", FFirst->Data());
    if (FLast)
        FData->AddItem("Last", FLast->Data());
    if (FPrev)
        FData->AddItem("Prev", FPrev->Data());
    if (FNext)
        FData->AddItem("Next", FNext->Data());
    // Every outline item needs its parent for a reader to walk the tree.
    if (FParent)
        FData->AddItem("Parent", FParent->Data());
}

// ---------------------------------------------------------------------------------------------
// TPdfOutlineRoot

TPdfOutlineRoot* TPdfOutlineRoot::CreateRoot(TPdfObjectOwner* ADoc)
{
    auto root = std::make_unique<TPdfOutlineRoot>(TCreateKey{});
    root->FCount = 0;
    root->FDoc = ADoc;
    // The root counts as open, so SavedCount writes its count without negating it.
    root->FOpened = true;
    root->CreateData(ADoc);
    root->FData->AddItem("Type", TPdfName::CreateName("Outlines"));
    return ADoc->AddObjectWrapper(std::move(root));
}

// Saving the first child is enough, because its Save also walks the siblings after it. The root
// writes no title, destination, sibling or parent keys.
void TPdfOutlineRoot::Save()
{
    FData->AddItem("Count", TPdfNumber::CreateNumber(SavedCount()));
    if (FFirst) {
        FData->AddItem("First", FFirst->Data());
        FFirst->Save();
    }
    if (FLast)
        FData->AddItem("Last", FLast->Data());
}
