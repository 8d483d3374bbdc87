// What the parts of a document that only add objects to it (outline entries, destinations) need
// of it: the object manager their dictionaries are registered on and a list that keeps their
// wrappers as long as the document lives. The document is one; the outlines see only this, so
// they do not depend on its pages, fonts and saving.
#pragma once

#include "PdfTypes.h"
#include "PdfXref.h"

#include <memory>
#include <vector>

class TPdfObjectOwner {
public:
    // The object manager of the open document (none while no document is open).
    TPdfXref* GetXref() const noexcept { return FXref.get(); }

    // Hands an outline wrapper to the document, which frees it with the document.
    template <class T>
    T* AddObjectWrapper(std::unique_ptr<T> AWrapper)
    {
        T* added = AWrapper.get();
        FObjectList.push_back(std::move(AWrapper));
        return added;
    }

protected:
    TPdfObjectOwner() = default;
    ~TPdfObjectOwner() = default;

    std::unique_ptr<TPdfXref> FXref;
    std::vector<std::unique_ptr<TPdfDictionaryWrapper>> FObjectList;
};
