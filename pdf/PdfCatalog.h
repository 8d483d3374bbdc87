// Thin wrappers over the dictionaries that describe the document as a whole: the catalog with
// its viewer settings and the document information.
#pragma once

#include "PdfTypes.h"

#include <cstdint>
#include <initializer_list>
#include <string>

class TPdfDestination; // PdfOutlines.h

// Fixed underlying type: stored settings may hold any number, which the setters then judge.
enum TPdfPageLayout : int { plSinglePage, plOneColumn, plTwoColumnLeft, plTwoColumnRight };
enum TPdfPageMode : int { pmUseNone, pmUseOutlines, pmUseThumbs, pmFullScreen };
enum TPdfViewerPreference : int { vpHideToolbar, vpHideMenubar, vpHideWindowUI, vpFitWindow, vpCenterWindow };

// A set of viewer preferences in one byte: bit i holds the preference of ordinal i.
class TPdfViewerPreferences {
public:
    constexpr TPdfViewerPreferences() = default;
    constexpr TPdfViewerPreferences(std::initializer_list<TPdfViewerPreference> values)
    {
        for (TPdfViewerPreference value : values)
            Include(value);
    }
    static constexpr TPdfViewerPreferences FromBits(std::uint8_t bits)
    {
        TPdfViewerPreferences result;
        result.FBits = static_cast<std::uint8_t>(bits & 0x1F);
        return result;
    }

    constexpr bool Contains(TPdfViewerPreference value) const { return (FBits >> value) & 1u; }
    constexpr void Include(TPdfViewerPreference value) { FBits = static_cast<std::uint8_t>(FBits | (1u << value)); }
    constexpr void Exclude(TPdfViewerPreference value) { FBits = static_cast<std::uint8_t>(FBits & ~(1u << value)); }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr std::uint8_t Bits() const { return FBits; }
    constexpr bool operator==(const TPdfViewerPreferences&) const = default;

private:
    std::uint8_t FBits = 0;
};

// PDF names of the enumerations ("SinglePage", "UseOutlines", "HideToolbar", ...).
const char* PdfPageLayoutName(TPdfPageLayout value);
const char* PdfPageModeName(TPdfPageMode value);
const char* PdfViewerPreferenceName(TPdfViewerPreference value);

// Holds a dictionary owned by the document's object manager (not by the wrapper).
class TPdfDictionaryWrapper : public TPdfPersistent {
public:
    // Makes the dictionary the wrapped one; the previous one is left alone.
    virtual void SetData(TPdfDictionary* value);
    TPdfDictionary* Data() const noexcept { return FData; }

protected:
    TPdfDictionary* FData = nullptr;
};

// The document information dictionary.
class TPdfInfo : public TPdfDictionaryWrapper {
public:
    void SetAuthor(const std::string& value);
    void SetCreator(const std::string& value);
    void SetKeywords(const std::string& value);
    void SetSubject(const std::string& value);
    void SetTitle(const std::string& value);
    // Both record the moment of the call (see _DateTimeToPdfDate).
    void SetCreationDate(TDateTime value);
    void SetModDate(TDateTime value);
};

// The document catalog.
class TPdfCatalog : public TPdfDictionaryWrapper {
public:
    void SetPageLayout(TPdfPageLayout value);
    void SetPageMode(TPdfPageMode value);
    void SetNonFullScreenPageMode(TPdfPageMode value);
    void SetViewerPreference(TPdfViewerPreferences value);
    // Adds the page-tree node under "Pages" when its Type is Pages; ignores anything else.
    void SetPages(TPdfDictionary* pages);
    // Writes or removes "OpenAction" from FOpenAction; defined with the destinations
    // (PdfOutlines.cpp).
    void SaveOpenAction();

    TPdfDestination* OpenAction() const noexcept { return FOpenAction; }
    void SetOpenAction(TPdfDestination* value) noexcept { FOpenAction = value; }

protected:
    // Not owned; none unless a caller sets it.
    TPdfDestination* FOpenAction = nullptr;
};
