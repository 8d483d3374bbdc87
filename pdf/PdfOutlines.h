// The outline tree (bookmarks) of a document and the destination arrays that outline entries and
// the catalog's open action point to.
#pragma once

#include "PdfCatalog.h"
#include "PdfTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class TPdfObjectOwner;

enum TPdfDestinationType { dtXYZ, dtFit, dtFitH, dtFitV, dtFitR, dtFitB, dtFitBH, dtFitBV };

// "XYZ", "Fit", "FitH", ... in the order of the enumeration.
const char* PdfDestinationTypeName(TPdfDestinationType value);

// A target page and a view of it. Coordinates below -100 are written as null ("keep as is").
class TPdfDestination {
public:
    TPdfDestination(TPdfObjectOwner* ADoc, TPdfDictionary* APage, TPdfDestinationType AType = dtXYZ);
    TPdfDestination(const TPdfDestination&) = delete;
    TPdfDestination& operator=(const TPdfDestination&) = delete;
    virtual ~TPdfDestination();

    // FValues[Index], Index 0 to 3 = left, top, right, bottom.
    int GetElement(int Index) const;
    void SetElement(int Index, int Value);
    // A new direct array: the page reference, the type name and the type's parameters. A
    // negative zoom is set to 0 here first.
    std::unique_ptr<TPdfArray> GetValue();

    TPdfObjectOwner* Doc() const noexcept { return FDoc; }
    // In a streamed document the page may be written and freed before the destination is: only
    // its number, taken here, is used then.
    TPdfDictionary* Page() const noexcept { return FPage; }
    void SetPage(TPdfDictionary* Value) noexcept;
    TPdfDestinationType DestinationType() const noexcept { return FType; }
    void SetDestinationType(TPdfDestinationType Value) noexcept { FType = Value; }
    int Left() const noexcept { return FValues[0]; }
    int Top() const noexcept { return FValues[1]; }
    int Right() const noexcept { return FValues[2]; }
    int Bottom() const noexcept { return FValues[3]; }
    void SetLeft(int Value) noexcept { FValues[0] = Value; }
    void SetTop(int Value) noexcept { FValues[1] = Value; }
    void SetRight(int Value) noexcept { FValues[2] = Value; }
    void SetBottom(int Value) noexcept { FValues[3] = Value; }
    float Zoom() const noexcept { return FZoom; }
    void SetZoom(float Value) noexcept { FZoom = Value; }
    // An object a caller attaches; owned by the destination.
    TPdfPersistent* Reference() const noexcept { return FReference.get(); }
    void SetReference(std::unique_ptr<TPdfPersistent> Value) noexcept { FReference = std::move(Value); }

private:
    TPdfObjectOwner* FDoc;
    TPdfDictionary* FPage;
    int FPageNumber = 0;
    TPdfDestinationType FType;
    std::array<std::int32_t, 4> FValues{};
    float FZoom = 0;
    std::unique_ptr<TPdfPersistent> FReference;
};

// One bookmark. Entries are made with CreateEntry and owned by the document's wrapper list;
// their dictionaries are owned by the document's object manager.
class TPdfOutlineEntry : public TPdfDictionaryWrapper {
public:
    // Makes an entry with its own registered dictionary, owned by AParent's document. It is not
    // linked under AParent; LinkAsLastChild does that. Throws EError
    // "CreateEntry --invalid parent." without a parent.
    static TPdfOutlineEntry* CreateEntry(TPdfOutlineEntry* AParent);
    ~TPdfOutlineEntry() override;

    // Fills the entry's dictionary and those of its children and of the siblings after it, with
    // theirs. The tree is walked without recursion, so its depth is not bound by the stack.
    virtual void Save();

    // Appends the entry after the last child of its parent and counts it in the open ancestors.
    void LinkAsLastChild();

    TPdfOutlineEntry* Parent() const noexcept { return FParent; }
    TPdfOutlineEntry* Next() const noexcept { return FNext; }
    TPdfOutlineEntry* Prev() const noexcept { return FPrev; }
    TPdfOutlineEntry* First() const noexcept { return FFirst; }
    TPdfOutlineEntry* Last() const noexcept { return FLast; }
    void SetNext(TPdfOutlineEntry* Value) noexcept { FNext = Value; }
    void SetPrev(TPdfOutlineEntry* Value) noexcept { FPrev = Value; }
    void SetFirst(TPdfOutlineEntry* Value) noexcept { FFirst = Value; }
    void SetLast(TPdfOutlineEntry* Value) noexcept { FLast = Value; }
    TPdfObjectOwner* Doc() const noexcept { return FDoc; }
    // Not owned; the caller keeps the destination alive until the document is saved.
    TPdfDestination* Dest() const noexcept { return FDest; }
    void SetDest(TPdfDestination* Value) noexcept { FDest = Value; }
    const std::string& Title() const noexcept { return FTitle; }
    void SetTitle(std::string Value) { FTitle = std::move(Value); }
    bool Opened() const noexcept { return FOpened; }
    // Opening or closing a linked entry shows or hides its visible descendants in the counts of
    // its ancestors, as linking does.
    void SetOpened(bool Value) noexcept;
    // Number of visible descendants (as if the entry were open); written negated for a closed
    // entry. A change on a linked, open entry reaches its ancestors' counts too.
    std::int32_t Count() const noexcept { return FCount; }
    void SetCount(std::int32_t Value) noexcept;
    // An object a caller attaches (the report driver's outline wrapper); owned by the entry.
    TPdfPersistent* Reference() const noexcept { return FReference.get(); }
    void SetReference(std::unique_ptr<TPdfPersistent> Value) noexcept { FReference = std::move(Value); }

protected:
    // Only CreateEntry and CreateRoot make entries, so every entry has a registered dictionary
    // and an owner.
    struct TCreateKey {
        explicit TCreateKey() = default;
    };

public:
    explicit TPdfOutlineEntry(TCreateKey) {}

protected:
    // A new dictionary on the document's object manager, registered and wrapped.
    void CreateData(TPdfObjectOwner* ADoc);
    std::int32_t SavedCount() const noexcept { return FOpened ? FCount : -FCount; }
    // The keys of this entry alone: Count, Title, Dest and the links.
    void SaveKeys();
    bool IsLinked() const noexcept { return FParent && (FPrev || FNext || FParent->FFirst == this); }
    // Adds Delta visible entries to the parent and on up through every open ancestor.
    void AddToAncestorCounts(std::int32_t Delta) noexcept;

    TPdfOutlineEntry* FParent = nullptr;
    TPdfOutlineEntry* FNext = nullptr;
    TPdfOutlineEntry* FPrev = nullptr;
    TPdfOutlineEntry* FFirst = nullptr;
    TPdfOutlineEntry* FLast = nullptr;
    TPdfDestination* FDest = nullptr;
    TPdfObjectOwner* FDoc = nullptr;
    std::string FTitle;
    bool FOpened = false;
    std::int32_t FCount = 0;
    std::unique_ptr<TPdfPersistent> FReference;
};

// The outline dictionary ("Type" "Outlines") that the catalog refers to.
class TPdfOutlineRoot : public TPdfOutlineEntry {
public:
    // Registers a new outline dictionary on ADoc's object manager (it takes the next object
    // number) and hands the root to ADoc's wrapper list.
    static TPdfOutlineRoot* CreateRoot(TPdfObjectOwner* ADoc);

    void Save() override;

    explicit TPdfOutlineRoot(TCreateKey AKey) : TPdfOutlineEntry(AKey) {}
};
