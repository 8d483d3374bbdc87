// The object manager of a document (cross-reference table) and the frame of the file around the
// numbered objects: header line and trailer.
#pragma once

#include "PdfTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Decimal digits of the value ("0" when negative), left-padded with "0" to len characters;
// longer numbers are written whole.
std::string FormatIntToString(std::int64_t value, int len);

// The largest byte offset that the ten digits of a cross-reference line can hold.
inline constexpr std::int64_t kPdfMaxByteOffset = 9'999'999'999;

// One line of the cross-reference table. An entry in use ("n") owns its object.
class TPdfXrefEntry {
public:
    // "n" with the object's generation number, or "f" with generation 0 when value is none.
    explicit TPdfXrefEntry(std::unique_ptr<TPdfObject> value);
    TPdfXrefEntry(const TPdfXrefEntry&) = delete;
    TPdfXrefEntry& operator=(const TPdfXrefEntry&) = delete;

    // The 18 characters of the table line, without the line end.
    std::string GetAsString() const;

    const std::string& EntryType() const noexcept { return FEntryType; }
    void SetEntryType(std::string value) { FEntryType = std::move(value); }
    std::int64_t ByteOffset() const noexcept { return FByteOffset; }
    // Offsets past kPdfMaxByteOffset would need an eleventh digit that no reader expects: they
    // raise EPdfInvalidOperation and the entry keeps its old offset.
    void SetByteOffset(std::int64_t value);
    std::int32_t GenerationNumber() const noexcept { return FGenerationNumber; }
    void SetGenerationNumber(std::int32_t value) noexcept { FGenerationNumber = value; }
    TPdfObject* Value() const noexcept { return FValue.get(); }

private:
    std::string FEntryType;
    std::int64_t FByteOffset = -1;
    std::int32_t FGenerationNumber = 0;
    std::unique_ptr<TPdfObject> FValue;
};

// Numbers every indirect object (1, 2, 3, ... in registration order) and owns it.
// Entry 0 is the free head "0000000000 65535 f".
class TPdfXref : public TPdfObjectMgr {
public:
    TPdfXref();
    ~TPdfXref() override;

    // Throws EPdfInvalidOperation "AddObject --wrong object type." unless the object is direct.
    void AddObject(std::unique_ptr<TPdfObject> object) override;
    // The object of entry n; none for entry 0 and numbers outside the table.
    TPdfObject* GetObject(int objectNumber) override;

    // Entry n (0-based, entry 0 included); out-of-range numbers raise EError.
    TPdfXrefEntry* GetItem(int objectNumber) const;
    int GetItemCount() const noexcept { return static_cast<int>(FXrefEntries.size()); }

    // "xref\r\n0 count\r\n" and one 20-byte line per entry, in a single write.
    void WriteToStream(TPdfMemoryStream& stream) const;

private:
    std::vector<std::unique_ptr<TPdfXrefEntry>> FXrefEntries;
};

// The header line "%PDF-1.2 \r\n".
class TPdfHeader {
public:
    void WriteToStream(TPdfMemoryStream& stream) const;
};

// The trailer dictionary (Size, then Root and Info as the document adds them) and the offset of
// the cross-reference table.
class TPdfTrailer {
public:
    explicit TPdfTrailer(TPdfObjectMgr* objectMgr);

    TPdfDictionary* Attributes() const noexcept { return FAttributes.get(); }
    std::int64_t XrefAddress() const noexcept { return FXrefAddress; }
    void SetXrefAddress(std::int64_t value) noexcept { FXrefAddress = value; }

    // "trailer\r\n" dictionary "\r\nstartxref\r\n" offset "\r\n%%EOF\r\n".
    void WriteToStream(TPdfMemoryStream& stream);

private:
    std::unique_ptr<TPdfDictionary> FAttributes;
    std::int64_t FXrefAddress = 0;
};
