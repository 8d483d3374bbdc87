// Arrays, dictionary entries and dictionaries.
#include "PdfTypes.h"

#include <algorithm>
#include <charconv>

namespace {

[[noreturn]] void ThrowIndexOutOfBounds(int index)
{
    throw EError("List index out of bounds (" + std::to_string(index) + ")");
}

// What a container stores for an object it was handed by pointer: a fresh reference.
std::unique_ptr<TPdfObject> ReferenceTo(TPdfObject* object)
{
    if (object == nullptr)
        throw EPdfInvalidValue("internal error. wrong object.");
    // A direct object handed over by pointer would have no owner; containers take direct
    // objects only with their ownership.
    if (object->ObjectType() == otDirectObject)
        throw EPdfInvalidOperation("AddItem --a direct object must be handed over with its ownership.");
    // Only the number is kept, so the container neither owns the object nor holds a pointer to it.
    // A reference passed in is likewise remade from its number.
    return TPdfVirtualObject::CreateVirtual(object->ObjectNumber());
}

// An owned object must be direct or a reference; an indirect object belongs to its manager.
void CheckOwnable(const TPdfObject* object)
{
    if (object == nullptr)
        throw EPdfInvalidValue("internal error. wrong object.");
    if (object->ObjectType() == otIndirectObject)
        throw EPdfInvalidOperation("AddItem --an indirect object belongs to its object manager.");
}

TPdfObject* Resolve(TPdfObject* stored, TPdfObjectMgr* objectMgr)
{
    // References are looked up again on each read. Without a manager they resolve to null, while
    // direct objects are still returned.
    if (stored->ObjectType() != otVirtualObject)
        return stored;
    return objectMgr ? objectMgr->GetObject(stored->ObjectNumber()) : nullptr;
}

} // namespace

// --- TPdfArray ----------------------------------------------------------------------------

std::unique_ptr<TPdfArray> TPdfArray::CreateArray(TPdfObjectMgr* objectMgr)
{
    return std::make_unique<TPdfArray>(objectMgr);
}

std::unique_ptr<TPdfArray> TPdfArray::CreateNumArray(TPdfObjectMgr* objectMgr, const std::vector<int>& values)
{
    auto array = CreateArray(objectMgr);
    array->FArray.reserve(values.size());
    for (const int value : values)
        array->AddItem(TPdfNumber::CreateNumber(value));
    return array;
}

void TPdfArray::AddOwned(std::unique_ptr<TPdfObject> object)
{
    // The check comes before the array is touched, so a refused object leaves the array as it was.
    CheckOwnable(object.get());
    FArray.push_back(std::move(object));
}

void TPdfArray::AddItem(TPdfObject* object)
{
    // Only a direct object or a reference can already sit here as itself; indirect ones are
    // always referenced anew, so adding many pages to a page tree stays linear.
    if (object != nullptr && object->ObjectType() != otIndirectObject
        && std::any_of(FArray.begin(), FArray.end(), [object](const auto& item) { return item.get() == object; }))
        return;
    // Null skips the search above and is refused here. Adding the same indirect object twice gives
    // two entries.
    FArray.push_back(ReferenceTo(object));
}

TPdfObject* TPdfArray::GetItems(int index) const
{
    // The index is checked against the stored entries, but the result can still be null when the
    // entry is a reference that does not resolve.
    if (index < 0 || index >= GetItemCount())
        ThrowIndexOutOfBounds(index);
    return Resolve(FArray[static_cast<std::size_t>(index)].get(), FObjectMgr);
}

TPdfName* TPdfArray::FindName(std::string_view value) const
{
    for (int i = 0; i < GetItemCount(); ++i) {
        // The cast gives null for an unresolved reference as well as for an object of another
        // type, so both are passed over. The first match wins.
        auto* name = dynamic_cast<TPdfName*>(GetItems(i));
        if (name != nullptr && name->Value() == value)
            return name;
    }
    return nullptr;
}

void TPdfArray::InternalWriteStream(TPdfMemoryStream& stream)
{
    stream.WriteChar('[');
    for (const auto& item : FArray) {
        // Items are written as stored, not through GetItems, so a reference stays a reference and
        // its target is not copied into the array.
        item->WriteToStream(stream);
        stream.WriteChar(' ');
    }
    stream.WriteChar(']');
}

// --- TPdfReferenceList --------------------------------------------------------------------

void TPdfReferenceList::InternalWriteStream(TPdfMemoryStream& stream)
{
    // As an array of references writes itself: "n 0 R" and a space for each.
    std::string text;
    text.reserve(4096);
    text.push_back('[');
    for (const std::int32_t number : FNumbers) {
        // The longest 32-bit number, -2147483648, takes 11 characters, so the conversion always
        // fits. It writes no terminator, hence the end pointer.
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        text.append(digits, end);
        text.append(" 0 R ");
        // An entry adds at most 16 characters to a text shorter than 4000, so the buffer stays
        // within the 4096 reserved while long lists go out in pieces.
        if (text.size() >= 4000) {
            stream.Write(text);
            text.clear();
        }
    }
    text.push_back(']');
    stream.Write(text);
}

// --- TPdfDictionaryElement ----------------------------------------------------------------

TPdfDictionaryElement::TPdfDictionaryElement(std::string key, std::unique_ptr<TPdfObject> value, bool isInternal)
    : FKey(std::move(key)), FValue(std::move(value)), FIsInternal(isInternal)
{
    // Lookup and writing use the value without testing it for null and rely on this check.
    if (!FValue)
        throw EPdfInvalidValue("internal error. wrong object.");
}

std::unique_ptr<TPdfDictionaryElement> TPdfDictionaryElement::Create(std::string key, std::unique_ptr<TPdfObject> value)
{
    return std::make_unique<TPdfDictionaryElement>(std::move(key), std::move(value), false);
}

std::unique_ptr<TPdfDictionaryElement> TPdfDictionaryElement::CreateAsInternal(std::string key,
                                                                               std::unique_ptr<TPdfObject> value)
{
    return std::make_unique<TPdfDictionaryElement>(std::move(key), std::move(value), true);
}

const std::string& TPdfDictionaryElement::GetKey() const noexcept { return FKey.Value(); }

// --- TPdfDictionary -----------------------------------------------------------------------

std::unique_ptr<TPdfDictionary> TPdfDictionary::CreateDictionary(TPdfObjectMgr* objectMgr)
{
    return std::make_unique<TPdfDictionary>(objectMgr);
}

void TPdfDictionary::AddOwned(std::string key, std::unique_ptr<TPdfObject> value, bool isInternal)
{
    // The old entry goes first, even when the new value turns out to be unusable.
    RemoveItem(key);
    CheckOwnable(value.get());
    // A replaced key does not keep its place: the new entry goes to the end, which is also where
    // it is written.
    FArray.push_back(std::make_unique<TPdfDictionaryElement>(std::move(key), std::move(value), isInternal));
}

// Does not look for an existing entry, which saves the search when many keys are added. The caller
// must know that the key is new: with a duplicate, ValueByName would find the older entry while
// both would be written.
void TPdfDictionary::AppendOwned(std::string key, std::unique_ptr<TPdfObject> value)
{
    CheckOwnable(value.get());
    FArray.push_back(std::make_unique<TPdfDictionaryElement>(std::move(key), std::move(value), false));
}

void TPdfDictionary::AddReference(std::string key, TPdfObject* value, bool isInternal)
{
    // Check before removing: the value may be the very object stored under the key.
    if (value != nullptr && value->ObjectType() == otDirectObject)
        ReferenceTo(value);
    RemoveItem(key);
    // A null value is refused only here, when the old entry has already gone, as in AddOwned. A
    // direct object was refused above with the dictionary unchanged.
    auto reference = ReferenceTo(value);
    FArray.push_back(std::make_unique<TPdfDictionaryElement>(std::move(key), std::move(reference), isInternal));
}

void TPdfDictionary::AddItem(std::string key, TPdfObject* value) { AddReference(std::move(key), value, false); }

void TPdfDictionary::AddInternalItem(std::string key, TPdfObject* value) { AddReference(std::move(key), value, true); }

void TPdfDictionary::RemoveItem(std::string_view key)
{
    const auto found = std::find_if(FArray.begin(), FArray.end(), [key](const auto& e) { return e->GetKey() == key; });
    // A key that is not there is no error, so the adding methods can call this without asking
    // first.
    if (found != FArray.end())
        FArray.erase(found);
}

// Searches in entry order and resolves a reference before returning it. Internal entries are found
// too. Null can mean either a missing key or a reference that does not resolve.
TPdfObject* TPdfDictionary::ValueByName(std::string_view key) const
{
    for (const auto& element : FArray)
        if (element->GetKey() == key)
            return Resolve(element->Value(), FObjectMgr);
    return nullptr;
}

// The typed lookups turn a value of the wrong type into null, the same answer as for a missing
// key, so one null test covers both.
TPdfNumber* TPdfDictionary::PdfNumberByName(std::string_view key) const { return dynamic_cast<TPdfNumber*>(ValueByName(key)); }
TPdfReal* TPdfDictionary::PdfRealByName(std::string_view key) const { return dynamic_cast<TPdfReal*>(ValueByName(key)); }
TPdfName* TPdfDictionary::PdfNameByName(std::string_view key) const { return dynamic_cast<TPdfName*>(ValueByName(key)); }
TPdfText* TPdfDictionary::PdfTextByName(std::string_view key) const { return dynamic_cast<TPdfText*>(ValueByName(key)); }
TPdfBoolean* TPdfDictionary::PdfBooleanByName(std::string_view key) const
{
    return dynamic_cast<TPdfBoolean*>(ValueByName(key));
}
TPdfDictionary* TPdfDictionary::PdfDictionaryByName(std::string_view key) const
{
    return dynamic_cast<TPdfDictionary*>(ValueByName(key));
}
TPdfArray* TPdfDictionary::PdfArrayByName(std::string_view key) const { return dynamic_cast<TPdfArray*>(ValueByName(key)); }

TPdfDictionaryElement* TPdfDictionary::GetItems(int index) const
{
    // Unlike the array's GetItems, this returns the entry itself, with its value unresolved and
    // internal entries counted.
    if (index < 0 || index >= GetItemCount())
        ThrowIndexOutOfBounds(index);
    return FArray[static_cast<std::size_t>(index)].get();
}

void TPdfDictionary::InternalWriteStream(TPdfMemoryStream& stream)
{
    stream.Write("<<\r\n");
    for (const auto& element : FArray) {
        // Internal entries serve lookups in memory only and never reach the file.
        if (element->IsInternal())
            continue;
        element->Key()->WriteToStream(stream);
        stream.WriteChar(' ');
        // Written as stored, which also ends cycles: a page's Parent and its parent's Kids refer
        // to each other, and following them would never finish.
        element->Value()->WriteToStream(stream);
        stream.Write("\r\n");
    }
    stream.Write(">>");
}

std::string _GetTypeOf(const TPdfDictionary* dictionary)
{
    // A null dictionary, a missing Type and a Type that is not a name all give an empty string, so
    // callers can compare the result without checks of their own.
    const TPdfName* type = dictionary ? dictionary->PdfNameByName("Type") : nullptr;
    return type ? type->Value() : std::string();
}
