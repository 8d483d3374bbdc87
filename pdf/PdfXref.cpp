// The cross-reference table, the header line and the trailer.
#include "PdfXref.h"

#include <algorithm>
#include <charconv>

// std::to_chars runs for positive values alone, so zero and negatives keep the preset single "0".
// With len 10, 15 gives "0000000015" and -1 gives "0000000000"; with len 1, 15 stays "15".
std::string FormatIntToString(std::int64_t value, int len)
{
    // The largest 64-bit value has 19 digits, so the conversion cannot run out of room and its
    // error code needs no check.
    char digits[24] = {'0'};
    std::size_t count = 1;
    if (value > 0)
        count = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    std::string result;
    // len is tested for being positive before the cast; a negative one would turn into a huge
    // unsigned width.
    if (len > 0 && static_cast<std::size_t>(len) > count)
        result.assign(static_cast<std::size_t>(len) - count, '0');
    result.append(digits, count);
    return result;
}

// --- TPdfXrefEntry ------------------------------------------------------------------------

TPdfXrefEntry::TPdfXrefEntry(std::unique_ptr<TPdfObject> value) : FValue(std::move(value))
{
    // Reads the member, not the parameter: value has already been moved from and is null here.
    FEntryType = FValue ? "n" : "f";
    FGenerationNumber = FValue ? FValue->GenerationNumber() : 0;
}

void TPdfXrefEntry::CheckByteOffset(std::int64_t value)
{
    if (value > kPdfMaxByteOffset)
        throw EPdfInvalidOperation("SetByteOffset --the file passes " + std::to_string(kPdfMaxByteOffset) +
                                   " bytes, more than a cross-reference table can address.");
}

void TPdfXrefEntry::SetByteOffset(std::int64_t value)
{
    CheckByteOffset(value);
    FByteOffset = value;
}

// 10 digits, space, 5 digits, space and the type letter make 18 characters. An entry without an
// offset holds -1, which prints as ten zeros; the free head relies on this.
std::string TPdfXrefEntry::GetAsString() const
{
    std::string line = FormatIntToString(FByteOffset, 10);
    line.push_back(' ');
    line += FormatIntToString(FGenerationNumber, 5);
    line.push_back(' ');
    line += FEntryType;
    return line;
}

// --- TPdfXref -----------------------------------------------------------------------------

TPdfXref::TPdfXref()
{
    // An entry without an object starts as "f" with generation 0, so the 65535 of the free head
    // has to be set afterwards.
    auto head = std::make_unique<TPdfXrefEntry>(nullptr);
    head->SetGenerationNumber(65535);
    FXrefEntries.push_back(std::move(head));
    // FCount is both the number of entries and the number the next object gets; entry 0 already
    // takes the first.
    FCount = 1;
}

TPdfXref::~TPdfXref()
{
    // Entries go in list order, and with them the objects they own.
    for (auto& entry : FXrefEntries)
        entry.reset();
    // A hash map destroys its contents in no defined order, so held objects are erased by
    // ascending number instead. When the table is not streamed FHeld is empty and the loop ends at
    // once.
    for (int n = 1; n < FCount && !FHeld.empty(); ++n)
        FHeld.erase(n);
}

void TPdfXref::AddObject(std::unique_ptr<TPdfObject> object)
{
    if (!object || object->ObjectType() != otDirectObject)
        throw EPdfInvalidOperation("AddObject --wrong object type.");
    // Taken before the move below, after which object is null but the number still has to be set.
    TPdfObject* added = object.get();
    if (FStreamed) {
        // One slot per object, in step with FCount: object n has its offset at index n - 1, since
        // entry 0 has no slot.
        FOffsets.Append();
        FHeld.emplace(FCount, std::move(object));
    } else {
        FXrefEntries.push_back(std::make_unique<TPdfXrefEntry>(std::move(object)));
    }
    // Numbered last, when the table already owns the object. The number equals its index in
    // FXrefEntries, or its key in FHeld.
    added->SetObjectNumber(FCount++);
}

TPdfObject* TPdfXref::GetObject(int objectNumber)
{
    if (objectNumber < 0 || objectNumber >= GetItemCount())
        return nullptr;
    if (FStreamed) {
        const auto held = FHeld.find(objectNumber);
        return held != FHeld.end() ? held->second.get() : nullptr;
    }
    return FXrefEntries[static_cast<std::size_t>(objectNumber)]->Value();
}

TPdfXrefEntry* TPdfXref::GetItem(int objectNumber) const
{
    if (FStreamed)
        throw EPdfInvalidOperation("GetItem --a streamed table keeps no entries.");
    if (objectNumber < 0 || objectNumber >= GetItemCount())
        throw EError("List index out of bounds (" + std::to_string(objectNumber) + ")");
    return FXrefEntries[static_cast<std::size_t>(objectNumber)].get();
}

void TPdfXref::StartStreaming()
{
    if (FStreamed)
        return;
    // Starts at 1 because the free head owns no object. Objects keep their numbers as they move
    // from the entry list to the map.
    for (int n = 1; n < FCount; ++n) {
        FOffsets.Append();
        TPdfXrefEntry& entry = *FXrefEntries[static_cast<std::size_t>(n)];
        FHeld.emplace(n, entry.TakeValue());
    }
    // From here on the table's size is known from FCount alone, which is why range checks use
    // GetItemCount() and not the list.
    FXrefEntries.clear();
    FXrefEntries.shrink_to_fit();
    FStreamed = true;
}

void TPdfXref::WriteObject(int objectNumber, TPdfMemoryStream& stream)
{
    if (!FStreamed)
        throw EPdfInvalidOperation("WriteObject --the table is not streamed.");
    const auto held = FHeld.find(objectNumber);
    if (held == FHeld.end())
        throw EPdfInvalidOperation("WriteObject --object " + std::to_string(objectNumber) + " is not held.");
    // The position is read and checked before writing, because writing moves it and a refused
    // offset must leave the stream untouched.
    const auto offset = static_cast<std::int64_t>(stream.Position());
    TPdfXrefEntry::CheckByteOffset(offset);
    held->second->WriteValueToStream(stream);
    // Recorded after the write, so an exception during it leaves the object held and without an
    // offset.
    FOffsets.Set(objectNumber - 1, offset);
    FHeld.erase(held);
}

std::vector<int> TPdfXref::HeldObjects() const
{
    std::vector<int> numbers;
    numbers.reserve(FHeld.size());
    for (const auto& held : FHeld)
        numbers.push_back(held.first);
    // The map yields its keys in no particular order.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::int64_t TPdfXref::ByteOffset(int objectNumber) const
{
    if (objectNumber < 0 || objectNumber >= GetItemCount())
        throw EError("List index out of bounds (" + std::to_string(objectNumber) + ")");
    if (!FStreamed)
        return FXrefEntries[static_cast<std::size_t>(objectNumber)]->ByteOffset();
    // Entry 0 has no slot; -1 is what its entry would report in a table that is not streamed.
    return objectNumber == 0 ? -1 : FOffsets.Get(objectNumber - 1);
}

void TPdfXref::WriteToStream(TPdfMemoryStream& stream) const
{
    std::string table = "xref\r\n0 " + std::to_string(FCount) + "\r\n";
    if (!FStreamed) {
        // 18 characters plus the two of the line end.
        table.reserve(table.size() + FXrefEntries.size() * 20);
        for (const auto& entry : FXrefEntries) {
            table += entry->GetAsString();
            table += "\r\n";
        }
        stream.Write(table);
        return;
    }
    // Every object of a streamed table is in use with generation 0.
    table += "0000000000 65535 f\r\n";
    for (int n = 1; n < FCount; ++n) {
        table += FormatIntToString(FOffsets.Get(n - 1), 10);
        table += " 00000 n\r\n";
        // Sending the text on whenever it reaches kSpillSize bounds the memory used, however many
        // objects the document has.
        if (table.size() >= TPdfMemoryStream::kSpillSize) {
            stream.Write(table);
            table.clear();
        }
    }
    stream.Write(table);
}

// Slots are found by division: index 5000 is block 1, slot 904, byte 4520. A new block is made
// when index is the first of the block after the last, so slots have to be appended one by one.
void TPdfXref::TOffsets::Set(int index, std::int64_t offset)
{
    const auto block = static_cast<std::size_t>(index / kBlockEntries);
    if (block == FBlocks.size())
        FBlocks.push_back(std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(kBlockEntries) * 5));
    std::uint8_t* at = FBlocks[block].get() + static_cast<std::size_t>(index % kBlockEntries) * 5;
    // Ten decimal digits need 34 bits; kept plus one so that "none" is 0.
    const auto value = static_cast<std::uint64_t>(offset + 1);
    // Lowest byte first: offset 300 is kept as 301, bytes 2D 01 00 00 00, and -1 as five zeros.
    for (int i = 0; i < 5; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::int64_t TPdfXref::TOffsets::Get(int index) const
{
    const std::uint8_t* at =
        FBlocks[static_cast<std::size_t>(index / kBlockEntries)].get() + static_cast<std::size_t>(index % kBlockEntries) * 5;
    std::uint64_t value = 0;
    // Each byte is widened to 64 bits before the shift, which reaches 32 for the last one and
    // would overflow an int.
    for (int i = 0; i < 5; ++i)
        value |= static_cast<std::uint64_t>(at[i]) << (8 * i);
    return static_cast<std::int64_t>(value) - 1;
}

// --- TPdfHeader, TPdfTrailer --------------------------------------------------------------

void TPdfHeader::WriteToStream(TPdfMemoryStream& stream) const { stream.Write("%PDF-1.2 \r\n"); }

TPdfTrailer::TPdfTrailer(TPdfObjectMgr* objectMgr) : FAttributes(TPdfDictionary::CreateDictionary(objectMgr))
{
    // Nothing in this class changes the 0 later; the real entry count has to be put in through
    // Attributes() before the trailer is written.
    FAttributes->AddItem("Size", TPdfNumber::CreateNumber(0));
}

// The number after startxref must be the position of the "xref" keyword, so SetXrefAddress has to
// be called with the stream position from before the table was written.
void TPdfTrailer::WriteToStream(TPdfMemoryStream& stream)
{
    stream.Write("trailer\r\n");
    FAttributes->WriteToStream(stream);
    stream.Write("\r\nstartxref\r\n");
    stream.Write(std::to_string(FXrefAddress));
    stream.Write("\r\n%%EOF\r\n");
}
