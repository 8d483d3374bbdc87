// The PDF object model: value objects that write themselves byte for byte, the in-memory byte
// stream they write into, the text and number encoders shared with the page canvas, and the
// process-wide class registry through which fonts and image creators are made from a name.
#pragma once

#include "PdfClock.h"
#include "PdfErrors.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Byte output
// ---------------------------------------------------------------------------------------------

// Where the bytes of a streamed document go: a file, or any other sink. Write takes all the bytes
// or throws an error that says why; nothing written is ever taken back.
class TPdfOutputSink {
public:
    virtual ~TPdfOutputSink();
    virtual void Write(std::string_view bytes) = 0;
    // Hands on whatever the sink still holds (a file's buffer); throws on failure.
    virtual void Flush() {}
};

// A growable in-memory byte buffer with a write position. Every Write... operation of the PDF
// writer takes one; a stream's content lives in one and a document is saved into one.
// Writing at the end appends; writing before the end overwrites and grows the buffer as needed;
// a position beyond the end is filled with zero bytes by the next write.
// A stream given a sink only appends: whenever SpillSize bytes have gathered they go on to the
// sink (a write of that size or more goes straight through), so it holds little however much
// passes; Position and Size count every byte written, the ones passed on included.
class TPdfMemoryStream {
public:
    static constexpr std::size_t kSpillSize = 64 * 1024;

    void Write(std::string_view bytes)
    {
        if (FSink) {
            WriteToSink(bytes);
            return;
        }
        if (FPosition == FBuffer.size())
            FBuffer.append(bytes);
        else
            WriteInside(bytes);
        FPosition += bytes.size();
    }
    void Write(const void* data, std::size_t count) { Write(std::string_view(static_cast<const char*>(data), count)); }
    void WriteChar(char c)
    {
        if (FSink) {
            WriteToSink(std::string_view(&c, 1));
            return;
        }
        if (FPosition == FBuffer.size())
            FBuffer.push_back(c);
        else
            WriteInside(std::string_view(&c, 1));
        ++FPosition;
    }

    std::size_t Position() const noexcept { return FPassed + FPosition; }
    void SetPosition(std::size_t position) noexcept { FPosition = position; }
    std::size_t Size() const noexcept { return FPassed + FBuffer.size(); }
    // Truncates or zero-extends; the position is kept within the new size.
    void SetSize(std::size_t size);
    void Clear() noexcept
    {
        FBuffer.clear();
        FPosition = 0;
    }
    void Reserve(std::size_t capacity) { FBuffer.reserve(capacity); }

    // From now on the bytes go on to ASink (not owned); only for an empty stream.
    void SetSink(TPdfOutputSink* ASink, std::size_t ASpillSize = kSpillSize);
    // The bytes gathered so far go to the sink now.
    void Spill();

    // The bytes held (for a stream with a sink, those not yet passed on).
    const char* Data() const noexcept { return FBuffer.data(); }
    std::string_view View() const noexcept { return FBuffer; }
    const std::string& Bytes() const noexcept { return FBuffer; }

private:
    void WriteInside(std::string_view bytes);
    void WriteToSink(std::string_view bytes);

    std::string FBuffer;
    std::size_t FPosition = 0;
    TPdfOutputSink* FSink = nullptr;
    std::size_t FSpillSize = kSpillSize;
    // Bytes already handed to the sink.
    std::size_t FPassed = 0;
};

// ---------------------------------------------------------------------------------------------
// Shared records
// ---------------------------------------------------------------------------------------------

struct TPdfRect {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;
};

enum TPdfAlignment { paLeftJustify, paRightJustify, paCenter };

// ---------------------------------------------------------------------------------------------
// Object model
// ---------------------------------------------------------------------------------------------

enum TPdfObjectType { otDirectObject = 0, otIndirectObject = 1, otVirtualObject = 2 };

class TPdfObject;
class TPdfNumber;
class TPdfReal;
class TPdfText;
class TPdfName;
class TPdfBoolean;
class TPdfArray;
class TPdfDictionary;

// Numbers and owns indirect objects; TPdfXref is the one implementation.
class TPdfObjectMgr {
public:
    virtual ~TPdfObjectMgr();
    // Takes ownership of a direct object and gives it the next object number.
    virtual void AddObject(std::unique_ptr<TPdfObject> object) = 0;
    // The object registered under the number, or none.
    virtual TPdfObject* GetObject(int objectNumber) = 0;

    // AddObject that hands back the registered object, typed as given.
    template <class T>
    T* Register(std::unique_ptr<T> object)
    {
        T* registered = object.get();
        AddObject(std::move(object));
        return registered;
    }
};

class TPdfObject {
public:
    TPdfObject() = default;
    TPdfObject(const TPdfObject&) = delete;
    TPdfObject& operator=(const TPdfObject&) = delete;
    virtual ~TPdfObject();

    // A positive number makes the object indirect, anything else direct again. A reference keeps
    // its kind and only takes the number.
    void SetObjectNumber(int objectNumber);

    TPdfObjectType ObjectType() const noexcept { return FObjectType; }
    int ObjectNumber() const noexcept { return FObjectNumber; }
    int GenerationNumber() const noexcept { return FGenerationNumber; }

    // The in-place form: the value when direct, "n g R" otherwise.
    void WriteToStream(TPdfMemoryStream& stream);
    // The numbered definition "n g obj\r\n" value "\r\nendobj\r\n"; only for indirect objects.
    void WriteValueToStream(TPdfMemoryStream& stream);

protected:
    // Writes the value; the base writes nothing.
    virtual void InternalWriteStream(TPdfMemoryStream& stream);

    TPdfObjectType FObjectType = otDirectObject;
    int FObjectNumber = -1;
    int FGenerationNumber = 0;
};

// A reference to an indirect object by its number.
class TPdfVirtualObject : public TPdfObject {
public:
    explicit TPdfVirtualObject(int objectNumber);
    static std::unique_ptr<TPdfVirtualObject> CreateVirtual(int objectNumber);
    // A reference without a number is refused: always throws EError.
    static std::unique_ptr<TPdfVirtualObject> Create();
};

class TPdfNull : public TPdfObject {
public:
    static std::unique_ptr<TPdfNull> Create() { return std::make_unique<TPdfNull>(); }

protected:
    void InternalWriteStream(TPdfMemoryStream& stream) override;
};

class TPdfBoolean : public TPdfObject {
public:
    explicit TPdfBoolean(bool value = false) : FValue(value) {}
    static std::unique_ptr<TPdfBoolean> CreateBoolean(bool value) { return std::make_unique<TPdfBoolean>(value); }
    bool Value() const noexcept { return FValue; }
    void SetValue(bool value) noexcept { FValue = value; }

protected:
    void InternalWriteStream(TPdfMemoryStream& stream) override;

private:
    bool FValue;
};

class TPdfNumber : public TPdfObject {
public:
    explicit TPdfNumber(std::int64_t value = 0) : FValue(value) {}
    static std::unique_ptr<TPdfNumber> CreateNumber(std::int64_t value) { return std::make_unique<TPdfNumber>(value); }
    std::int64_t Value() const noexcept { return FValue; }
    void SetValue(std::int64_t value) noexcept { FValue = value; }

protected:
    void InternalWriteStream(TPdfMemoryStream& stream) override;

private:
    // 64-bit: a stream's Length may pass 4 GiB.
    std::int64_t FValue;
};

class TPdfReal : public TPdfObject {
public:
    explicit TPdfReal(double value = 0) : FValue(value) {}
    static std::unique_ptr<TPdfReal> CreateReal(double value) { return std::make_unique<TPdfReal>(value); }
    double Value() const noexcept { return FValue; }
    void SetValue(double value) noexcept { FValue = value; }

protected:
    void InternalWriteStream(TPdfMemoryStream& stream) override;

private:
    double FValue;
};

// A literal text string (document information, bookmark titles): the value is UTF-8 and is
// written in PDFDocEncoding, or as UTF-16BE after the byte-order mark FE FF when PDFDocEncoding
// cannot hold it, so that readers show every character as given.
class TPdfText : public TPdfObject {
public:
    explicit TPdfText(std::string value = {}) : FValue(std::move(value)) {}
    static std::unique_ptr<TPdfText> CreateText(std::string value) { return std::make_unique<TPdfText>(std::move(value)); }
    const std::string& Value() const noexcept { return FValue; }
    void SetValue(std::string value) { FValue = std::move(value); }

protected:
    void InternalWriteStream(TPdfMemoryStream& stream) override;

private:
    std::string FValue;
};

// A name; the value excludes the leading "/".
class TPdfName : public TPdfObject {
public:
    explicit TPdfName(std::string value = {}) : FValue(std::move(value)) {}
    static std::unique_ptr<TPdfName> CreateName(std::string value) { return std::make_unique<TPdfName>(std::move(value)); }
    const std::string& Value() const noexcept { return FValue; }
    void SetValue(std::string value) { FValue = std::move(value); }

    // The value with # escapes for delimiters, bytes below 33 and bytes above 126 (no "/").
    static std::string EscapeName(std::string_view value);

protected:
    void InternalWriteStream(TPdfMemoryStream& stream) override;

private:
    std::string FValue;
};

// An ordered list of values. Direct objects are owned; indirect objects are stored as references.
class TPdfArray : public TPdfObject {
public:
    explicit TPdfArray(TPdfObjectMgr* objectMgr) : FObjectMgr(objectMgr) {}
    static std::unique_ptr<TPdfArray> CreateArray(TPdfObjectMgr* objectMgr);
    static std::unique_ptr<TPdfArray> CreateNumArray(TPdfObjectMgr* objectMgr, const std::vector<int>& values);

    // Stores a direct object (or a reference) and owns it; returns it.
    template <class T>
    T* AddItem(std::unique_ptr<T> object)
    {
        T* added = object.get();
        AddOwned(std::move(object));
        return added;
    }
    // Stores a reference to an indirect object. Adding an object already stored here does
    // nothing; a direct object not yet stored must be handed over with AddItem(unique_ptr).
    void AddItem(TPdfObject* object);

    int GetItemCount() const noexcept { return static_cast<int>(FArray.size()); }
    // The item at i (0-based); a reference is resolved through the manager (none without one).
    TPdfObject* GetItems(int index) const;
    // The first item that is a name with exactly this value.
    TPdfName* FindName(std::string_view value) const;
    TPdfObjectMgr* ObjectMgr() const noexcept { return FObjectMgr; }

protected:
    void InternalWriteStream(TPdfMemoryStream& stream) override;

private:
    void AddOwned(std::unique_ptr<TPdfObject> object);

    std::vector<std::unique_ptr<TPdfObject>> FArray;
    TPdfObjectMgr* FObjectMgr;
};

// References held as their object numbers alone, written exactly as an array of those references
// ("[4 0 R 7 0 R ]"): the kids of a streamed document's page tree, which may be very many.
class TPdfReferenceList : public TPdfObject {
public:
    static std::unique_ptr<TPdfReferenceList> Create() { return std::make_unique<TPdfReferenceList>(); }
    void Add(std::int32_t objectNumber) { FNumbers.push_back(objectNumber); }
    std::size_t Count() const noexcept { return FNumbers.size(); }
    std::int32_t Item(std::size_t index) const { return FNumbers.at(index); }

protected:
    void InternalWriteStream(TPdfMemoryStream& stream) override;

private:
    // In blocks, so that a growing list is never copied.
    std::deque<std::int32_t> FNumbers;
};

// One key/value pair of a dictionary. Internal entries are found by lookups but never written.
class TPdfDictionaryElement {
public:
    // Throws EPdfInvalidValue "internal error. wrong object." when value is none.
    TPdfDictionaryElement(std::string key, std::unique_ptr<TPdfObject> value, bool isInternal = false);
    static std::unique_ptr<TPdfDictionaryElement> Create(std::string key, std::unique_ptr<TPdfObject> value);
    static std::unique_ptr<TPdfDictionaryElement> CreateAsInternal(std::string key, std::unique_ptr<TPdfObject> value);

    const std::string& GetKey() const noexcept;
    TPdfName* Key() const noexcept { return &FKey; }
    TPdfObject* Value() const noexcept { return FValue.get(); }
    bool IsInternal() const noexcept { return FIsInternal; }

private:
    // Held in place: every entry of every dictionary has a key, and a separate allocation for
    // each would double the allocations of building a page.
    mutable TPdfName FKey;
    std::unique_ptr<TPdfObject> FValue;
    bool FIsInternal;
};

// Key/value entries in insertion order; adding a key again replaces it and moves it to the end.
class TPdfDictionary : public TPdfObject {
public:
    explicit TPdfDictionary(TPdfObjectMgr* objectMgr) : FObjectMgr(objectMgr) {}
    static std::unique_ptr<TPdfDictionary> CreateDictionary(TPdfObjectMgr* objectMgr);

    // Direct value (or a reference), owned by the dictionary; returns it.
    template <class T>
    T* AddItem(std::string key, std::unique_ptr<T> value)
    {
        T* added = value.get();
        AddOwned(std::move(key), std::move(value), false);
        return added;
    }
    template <class T>
    T* AddInternalItem(std::string key, std::unique_ptr<T> value)
    {
        T* added = value.get();
        AddOwned(std::move(key), std::move(value), true);
        return added;
    }
    // AddItem for a key that the caller knows is absent: appended without looking for it.
    template <class T>
    T* AddNewItem(std::string key, std::unique_ptr<T> value)
    {
        T* added = value.get();
        AppendOwned(std::move(key), std::move(value));
        return added;
    }
    // Stores a reference to an indirect object under the key.
    void AddItem(std::string key, TPdfObject* value);
    void AddInternalItem(std::string key, TPdfObject* value);
    // Removes and frees the first entry with the key; nothing when absent.
    void RemoveItem(std::string_view key);

    // The value of the first entry with the key (letter case matters), references resolved.
    TPdfObject* ValueByName(std::string_view key) const;
    TPdfNumber* PdfNumberByName(std::string_view key) const;
    TPdfReal* PdfRealByName(std::string_view key) const;
    TPdfName* PdfNameByName(std::string_view key) const;
    TPdfText* PdfTextByName(std::string_view key) const;
    TPdfBoolean* PdfBooleanByName(std::string_view key) const;
    TPdfDictionary* PdfDictionaryByName(std::string_view key) const;
    TPdfArray* PdfArrayByName(std::string_view key) const;

    int GetItemCount() const noexcept { return static_cast<int>(FArray.size()); }
    // The entry at i (0-based), internal entries included, references not resolved.
    TPdfDictionaryElement* GetItems(int index) const;
    TPdfObjectMgr* ObjectMgr() const noexcept { return FObjectMgr; }

protected:
    void InternalWriteStream(TPdfMemoryStream& stream) override;

private:
    void AddOwned(std::string key, std::unique_ptr<TPdfObject> value, bool isInternal);
    void AppendOwned(std::string key, std::unique_ptr<TPdfObject> value);
    void AddReference(std::string key, TPdfObject* value, bool isInternal);

    std::vector<std::unique_ptr<TPdfDictionaryElement>> FArray;
    TPdfObjectMgr* FObjectMgr;
};

// A stream: attribute dictionary plus content. The attributes start with "Length" and an empty
// "Filter" array; naming FlateDecode in that array makes the writer deflate the content.
// The content buffer itself never changes when written.
class TPdfStream : public TPdfObject {
public:
    explicit TPdfStream(TPdfObjectMgr* objectMgr);
    static std::unique_ptr<TPdfStream> CreateStream(TPdfObjectMgr* objectMgr);

    TPdfDictionary* Attributes() const noexcept { return FAttributes.get(); }
    TPdfMemoryStream& Stream() noexcept { return FStream; }
    const TPdfMemoryStream& Stream() const noexcept { return FStream; }

protected:
    void InternalWriteStream(TPdfMemoryStream& stream) override;

private:
    std::unique_ptr<TPdfDictionary> FAttributes;
    TPdfMemoryStream FStream;
};

// Raw bytes written as they are, with nothing around them.
class TPdfBinary : public TPdfObject {
public:
    static std::unique_ptr<TPdfBinary> Create() { return std::make_unique<TPdfBinary>(); }
    TPdfMemoryStream& Stream() noexcept { return FStream; }
    const TPdfMemoryStream& Stream() const noexcept { return FStream; }

protected:
    void InternalWriteStream(TPdfMemoryStream& stream) override;

private:
    TPdfMemoryStream FStream;
};

// Marks a stream that is an external object (form or image).
class TPdfXObject : public TPdfStream {
public:
    using TPdfStream::TPdfStream;
    static std::unique_ptr<TPdfXObject> CreateStream(TPdfObjectMgr* objectMgr)
    {
        return std::make_unique<TPdfXObject>(objectMgr);
    }
};

// Marks an image XObject.
class TPdfImage : public TPdfXObject {
public:
    using TPdfXObject::TPdfXObject;
    static std::unique_ptr<TPdfImage> CreateStream(TPdfObjectMgr* objectMgr)
    {
        return std::make_unique<TPdfImage>(objectMgr);
    }
};

// ---------------------------------------------------------------------------------------------
// Encoders and helpers
// ---------------------------------------------------------------------------------------------

// Appends the bytes of the text at the stream's position.
void _WriteString(std::string_view text, TPdfMemoryStream& stream);
// WinAnsi bytes of the UTF-8 text with literal-string escapes, without the parentheses.
std::string _EscapeText(std::string_view text);
// The same bytes appended to target, for writers that build an operator in a reused buffer.
void _AppendEscapedText(std::string_view text, std::string& target);
// WinAnsi bytes (already converted) with literal-string escapes, appended to target.
void _AppendEscapedBytes(std::string_view bytes, std::string& target);
// The bytes of a text string: PDFDocEncoding when it has every character of the UTF-8 text,
// otherwise FE FF and the text in UTF-16BE. Malformed UTF-8 gives "?".
std::string _UTF8ToPdfDocString(std::string_view text);
// Those bytes with literal-string escapes, appended to target (without the parentheses).
void _AppendEscapedPdfDocString(std::string_view text, std::string& target);
// One byte per UTF-16 code unit of the UTF-8 text; malformed UTF-8 gives "?".
std::string _UTF8ToWinAnsi(std::string_view text, char replacement = '?');
// The Windows-1252 byte of a UTF-16 code unit, or the replacement.
char CP1252(char16_t unit, char replacement = '?');
// Rounds to hundredths (halves up) and writes the shortest form, always with ".".
std::string _FloatToStrR(long double value);
// The TPdfReal form: at most 15 significant digits, no exponent, always with ".".
std::string _FloatToStrReal(double value);
// "D:YYYYMMDDHHmmSS" of the moment of the call (the argument is not used).
std::string _DateTimeToPdfDate(TDateTime value);
// The value of the dictionary's Type name, or empty.
std::string _GetTypeOf(const TPdfDictionary* dictionary);
TPdfRect _PdfRect(float left, float top, float right, float bottom);
// Number of U+0020 characters in the UTF-8 text.
int _GetSpcCount(std::string_view text);

// The most that one zlib call is given to read or to fill: its counts are 32-bit, so a larger
// stream is deflated in pieces of this size.
inline constexpr std::size_t kPdfDeflateChunk = std::size_t{1} << 30;
// Compresses with zlib deflate at level 9 in the zlib format (RFC 1950), appending to target;
// zlib reads and fills at most ChunkSize bytes per call.
void _PdfDeflate(std::string_view source, std::string& target, std::size_t ChunkSize = kPdfDeflateChunk);

// ---------------------------------------------------------------------------------------------
// Class registry
// ---------------------------------------------------------------------------------------------

// Base of every class that can be made from a registered name (fonts, image creators).
class TPdfPersistent {
public:
    virtual ~TPdfPersistent();
};

struct TPdfClass {
    std::string ClassName;
    std::function<std::unique_ptr<TPdfPersistent>()> Construct;
};

// Registers the class under its class name (first registration wins) and appends the alias.
void PdfVandrelRegisterClassAlias(const TPdfClass& pdfClass, const std::string& alias);
// By class name, then by alias, both ignoring ASCII letter case; EClassNotFound otherwise.
const TPdfClass& PdfVandrelFindClass(std::string_view name);
// Forgets every registration (at shutdown, and between tests).
void PdfVandrelReleaseClasses();
