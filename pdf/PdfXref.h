// The object manager of a document (cross-reference table) and the frame of the file around the
// numbered objects: header line and trailer.
#pragma once

#include "PdfTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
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
    // The refusal itself, for every writer of offsets.
    static void CheckByteOffset(std::int64_t value);
    std::int32_t GenerationNumber() const noexcept { return FGenerationNumber; }
    void SetGenerationNumber(std::int32_t value) noexcept { FGenerationNumber = value; }
    TPdfObject* Value() const noexcept { return FValue.get(); }
    // Hands the object over (to a streamed table), leaving the entry without one.
    std::unique_ptr<TPdfObject> TakeValue() noexcept { return std::move(FValue); }

private:
    std::string FEntryType;
    std::int64_t FByteOffset = -1;
    std::int32_t FGenerationNumber = 0;
    std::unique_ptr<TPdfObject> FValue;
};

// Numbers every indirect object (1, 2, 3, ... in registration order) and owns it.
// Entry 0 is the free head "0000000000 65535 f".
// A streamed table (a document written as it is built) writes its objects out one by one and
// frees them; what it keeps of a written object is its offset alone, in five bytes.
class TPdfXref : public TPdfObjectMgr {
public:
    TPdfXref();
    ~TPdfXref() override;

    // Throws EPdfInvalidOperation "AddObject --wrong object type." unless the object is direct.
    void AddObject(std::unique_ptr<TPdfObject> object) override;
    // The object of entry n; none for entry 0, numbers outside the table and objects written out.
    TPdfObject* GetObject(int objectNumber) override;

    // Entry n (0-based, entry 0 included); out-of-range numbers raise EError. A streamed table
    // keeps no entries: EPdfInvalidOperation.
    TPdfXrefEntry* GetItem(int objectNumber) const;
    int GetItemCount() const noexcept { return FCount; }

    // From now on objects are written out one by one (WriteObject) and freed; the objects held so
    // far stay until they are.
    void StartStreaming();
    bool IsStreamed() const noexcept { return FStreamed; }
    // Streamed: writes object n's numbered definition at the stream's position, which becomes its
    // offset, and frees the object. An object that is not held (already written) or an offset
    // past kPdfMaxByteOffset raises EPdfInvalidOperation and nothing is written.
    void WriteObject(int objectNumber, TPdfMemoryStream& stream);
    // Streamed: the numbers of the objects not yet written, in increasing order.
    std::vector<int> HeldObjects() const;
    // The offset recorded for object n; -1 while it has none.
    std::int64_t ByteOffset(int objectNumber) const;

    // "xref\r\n0 count\r\n" and one 20-byte line per entry; in a single write unless streamed,
    // where a long table goes out in pieces.
    void WriteToStream(TPdfMemoryStream& stream) const;

private:
    // Offsets plus one (0: none yet) in five bytes each, in blocks that are never copied.
    class TOffsets {
    public:
        void Append() { Set(FCount++, -1); }
        void Set(int index, std::int64_t offset);
        std::int64_t Get(int index) const;

    private:
        static constexpr int kBlockEntries = 4096;
        std::vector<std::unique_ptr<std::uint8_t[]>> FBlocks;
        int FCount = 0;
    };

    std::vector<std::unique_ptr<TPdfXrefEntry>> FXrefEntries;
    int FCount = 0;
    bool FStreamed = false;
    std::unordered_map<int, std::unique_ptr<TPdfObject>> FHeld;
    TOffsets FOffsets;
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
