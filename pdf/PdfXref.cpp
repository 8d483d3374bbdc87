// The cross-reference table, the header line and the trailer.
#include "PdfXref.h"

#include <charconv>

std::string FormatIntToString(std::int64_t value, int len)
{
    char digits[24] = {'0'};
    std::size_t count = 1;
    if (value > 0)
        count = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, value).ptr - digits);
    std::string result;
    if (len > 0 && static_cast<std::size_t>(len) > count)
        result.assign(static_cast<std::size_t>(len) - count, '0');
    result.append(digits, count);
    return result;
}

// --- TPdfXrefEntry ------------------------------------------------------------------------

TPdfXrefEntry::TPdfXrefEntry(std::unique_ptr<TPdfObject> value) : FValue(std::move(value))
{
    FEntryType = FValue ? "n" : "f";
    FGenerationNumber = FValue ? FValue->GenerationNumber() : 0;
}

void TPdfXrefEntry::SetByteOffset(std::int64_t value)
{
    if (value > kPdfMaxByteOffset)
        throw EPdfInvalidOperation("SetByteOffset --the file passes " + std::to_string(kPdfMaxByteOffset) +
                                   " bytes, more than a cross-reference table can address.");
    FByteOffset = value;
}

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
    auto head = std::make_unique<TPdfXrefEntry>(nullptr);
    head->SetGenerationNumber(65535);
    FXrefEntries.push_back(std::move(head));
}

TPdfXref::~TPdfXref()
{
    // Entries go in list order, and with them the objects they own.
    for (auto& entry : FXrefEntries)
        entry.reset();
}

void TPdfXref::AddObject(std::unique_ptr<TPdfObject> object)
{
    if (!object || object->ObjectType() != otDirectObject)
        throw EPdfInvalidOperation("AddObject --wrong object type.");
    TPdfObject* added = object.get();
    FXrefEntries.push_back(std::make_unique<TPdfXrefEntry>(std::move(object)));
    added->SetObjectNumber(static_cast<int>(FXrefEntries.size()) - 1);
}

TPdfObject* TPdfXref::GetObject(int objectNumber)
{
    if (objectNumber < 0 || objectNumber >= GetItemCount())
        return nullptr;
    return FXrefEntries[static_cast<std::size_t>(objectNumber)]->Value();
}

TPdfXrefEntry* TPdfXref::GetItem(int objectNumber) const
{
    if (objectNumber < 0 || objectNumber >= GetItemCount())
        throw EError("List index out of bounds (" + std::to_string(objectNumber) + ")");
    return FXrefEntries[static_cast<std::size_t>(objectNumber)].get();
}

void TPdfXref::WriteToStream(TPdfMemoryStream& stream) const
{
    std::string table = "xref\r\n0 " + std::to_string(FXrefEntries.size()) + "\r\n";
    table.reserve(table.size() + FXrefEntries.size() * 20);
    for (const auto& entry : FXrefEntries) {
        table += entry->GetAsString();
        table += "\r\n";
    }
    stream.Write(table);
}

// --- TPdfHeader, TPdfTrailer --------------------------------------------------------------

void TPdfHeader::WriteToStream(TPdfMemoryStream& stream) const { stream.Write("%PDF-1.2 \r\n"); }

TPdfTrailer::TPdfTrailer(TPdfObjectMgr* objectMgr) : FAttributes(TPdfDictionary::CreateDictionary(objectMgr))
{
    FAttributes->AddItem("Size", TPdfNumber::CreateNumber(0));
}

void TPdfTrailer::WriteToStream(TPdfMemoryStream& stream)
{
    stream.Write("trailer\r\n");
    FAttributes->WriteToStream(stream);
    stream.Write("\r\nstartxref\r\n");
    stream.Write(std::to_string(FXrefAddress));
    stream.Write("\r\n%%EOF\r\n");
}
