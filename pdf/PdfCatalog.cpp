// The catalog and document-information wrappers.
#include "PdfCatalog.h"

namespace {

// Each table is indexed by the numeric value of its enum, so the entries must stay in enumerator
// order. A reordered entry would still compile and write the wrong name.
constexpr const char* kPageLayoutNames[] = {"SinglePage", "OneColumn", "TwoColumnLeft", "TwoColumnRight"};
constexpr const char* kPageModeNames[] = {"UseNone", "UseOutlines", "UseThumbs", "FullScreen"};
constexpr const char* kViewerPreferenceNames[] = {"HideToolbar", "HideMenubar", "HideWindowUI", "FitWindow",
                                                  "CenterWindow"};

// Changes an existing name in place, so the key keeps its position; adds it otherwise.
void SetNameKeepingPlace(TPdfDictionary& dictionary, const std::string& key, const char* value)
{
    if (TPdfName* name = dictionary.PdfNameByName(key))
        name->SetValue(value);
    else
        dictionary.AddItem(key, TPdfName::CreateName(value));
}

// N is deduced from the table, so the accepted range follows the number of names: 4 is refused for
// the four page layouts but gives "CenterWindow" among the five viewer preferences. The test for a
// negative value comes before the cast to an unsigned type.
template <std::size_t N>
const char* NameOf(const char* const (&names)[N], int value, const char* operation)
{
    if (value < 0 || static_cast<std::size_t>(value) >= N)
        throw EPdfInvalidValue(std::string(operation) + " --invalid value.");
    return names[value];
}

// A wrapper used before the document gave it its dictionary is a call in the wrong state.
TPdfDictionary& Dictionary(TPdfDictionary* data, const char* operation)
{
    if (data == nullptr)
        throw EPdfInvalidOperation(std::string(operation) + " --the dictionary is not set.");
    return *data;
}

} // namespace

const char* PdfPageLayoutName(TPdfPageLayout value) { return NameOf(kPageLayoutNames, value, "SetPageLayout"); }
const char* PdfPageModeName(TPdfPageMode value) { return NameOf(kPageModeNames, value, "SetPageMode"); }
const char* PdfViewerPreferenceName(TPdfViewerPreference value)
{
    return NameOf(kViewerPreferenceNames, value, "SetViewerPreference");
}

// Passing null puts the wrapper back in its unset state, in which the setters that go through
// Dictionary() throw.
void TPdfDictionaryWrapper::SetData(TPdfDictionary* value) { FData = value; }

// --- TPdfInfo -----------------------------------------------------------------------------

void TPdfInfo::SetAuthor(const std::string& value)
{
    // The object expression is evaluated before the arguments (C++17), so an unset dictionary
    // throws before a text object is created. The other information setters rely on the same
    // order.
    Dictionary(FData, "SetAuthor").AddItem("Author", TPdfText::CreateText(value));
}
void TPdfInfo::SetCreator(const std::string& value)
{
    Dictionary(FData, "SetCreator").AddItem("Creator", TPdfText::CreateText(value));
}
void TPdfInfo::SetKeywords(const std::string& value)
{
    Dictionary(FData, "SetKeywords").AddItem("Keywords", TPdfText::CreateText(value));
}
void TPdfInfo::SetSubject(const std::string& value)
{
    Dictionary(FData, "SetSubject").AddItem("Subject", TPdfText::CreateText(value));
}
void TPdfInfo::SetTitle(const std::string& value)
{
    Dictionary(FData, "SetTitle").AddItem("Title", TPdfText::CreateText(value));
}

void TPdfInfo::SetCreationDate(TDateTime value)
{
    Dictionary(FData, "SetCreationDate").AddItem("CreationDate", TPdfText::CreateText(_DateTimeToPdfDate(value)));
}

void TPdfInfo::SetModDate(TDateTime value)
{
    Dictionary(FData, "SetModDate").AddItem("ModDate", TPdfText::CreateText(_DateTimeToPdfDate(value)));
}

// --- TPdfCatalog --------------------------------------------------------------------------

void TPdfCatalog::SetPageLayout(TPdfPageLayout value)
{
    // Both arguments can throw, and both are evaluated before the call, so a refused value leaves
    // the catalog unchanged.
    SetNameKeepingPlace(Dictionary(FData, "SetPageLayout"), "PageLayout", PdfPageLayoutName(value));
}

void TPdfCatalog::SetPageMode(TPdfPageMode value)
{
    SetNameKeepingPlace(Dictionary(FData, "SetPageMode"), "PageMode", PdfPageModeName(value));
}

void TPdfCatalog::SetNonFullScreenPageMode(TPdfPageMode value)
{
    // Looked up first, so that an invalid value throws before a ViewerPreferences dictionary is
    // added. The error text names SetPageMode, because the lookup is shared with that setter.
    const char* name = PdfPageModeName(value);
    TPdfDictionary* preferences = Dictionary(FData, "SetNonFullScreenPageMode").PdfDictionaryByName("ViewerPreferences");
    if (preferences == nullptr)
        preferences = FData->AddItem("ViewerPreferences", TPdfDictionary::CreateDictionary(FData->ObjectMgr()));
    // UseNone is what a viewer assumes when the key is absent, and FullScreen is no valid value
    // for this key, so both are expressed by removing it.
    if (value == pmUseNone || value == pmFullScreen)
        preferences->RemoveItem("NonFullScreenPageMode");
    else
        SetNameKeepingPlace(*preferences, "NonFullScreenPageMode", name);
}

void TPdfCatalog::SetViewerPreference(TPdfViewerPreferences value)
{
    TPdfDictionary* preferences = Dictionary(FData, "SetViewerPreference").PdfDictionaryByName("ViewerPreferences");
    if (preferences == nullptr) {
        // With no dictionary there is no flag to clear, so an empty set adds nothing to the
        // catalog.
        if (value.Empty())
            return;
        preferences = FData->AddItem("ViewerPreferences", TPdfDictionary::CreateDictionary(FData->ObjectMgr()));
    }
    // The set replaces the earlier one: {vpFitWindow} after {vpHideToolbar} leaves FitWindow
    // alone. An absent flag counts as false. Other keys, such as NonFullScreenPageMode, are not
    // touched. A new flag needs an entry both here and in the name table.
    for (const TPdfViewerPreference flag : {vpHideToolbar, vpHideMenubar, vpHideWindowUI, vpFitWindow, vpCenterWindow}) {
        if (value.Contains(flag))
            preferences->AddItem(PdfViewerPreferenceName(flag), TPdfBoolean::CreateBoolean(true));
        else
            preferences->RemoveItem(PdfViewerPreferenceName(flag));
    }
}

void TPdfCatalog::SetPages(TPdfDictionary* pages)
{
    // A dictionary of another type is ignored without an error, and the catalog's own dictionary
    // is then not checked either.
    if (_GetTypeOf(pages) == "Pages")
        Dictionary(FData, "SetPages").AddItem("Pages", pages);
}
