// The root object, references and the scalar values.
#include "PdfTypes.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace {

// The bytes a name writes as #xx: delimiters, and everything outside 33 to 126.
constexpr std::array<bool, 256> kNameEscapes = [] {
    std::array<bool, 256> escapes{};
    for (int byte = 0; byte < 256; ++byte)
        escapes[static_cast<std::size_t>(byte)] = byte < 33 || byte > 126;
    // The delimiters lie inside 33 to 126, so the range test above leaves them out and they are
    // marked one by one.
    for (const char delimiter : std::string_view("#%()/<>[]{}"))
        escapes[static_cast<unsigned char>(delimiter)] = true;
    return escapes;
}();

void WriteInt(std::int64_t value, TPdfMemoryStream& stream)
{
    // The longest 64-bit value takes 20 characters with its minus sign, so to_chars cannot run out
    // of room and its error code is not looked at.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    stream.Write(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

} // namespace

TPdfObjectMgr::~TPdfObjectMgr() = default;

TPdfObject::~TPdfObject() = default;

// A number above 0 makes the object indirect, 0 or less makes it direct again. A virtual object
// keeps its type, so it is still written as a reference.
void TPdfObject::SetObjectNumber(int objectNumber)
{
    FObjectNumber = objectNumber;
    if (FObjectType != otVirtualObject)
        FObjectType = objectNumber > 0 ? otIndirectObject : otDirectObject;
}

// Writes the object as it appears inside another one: a direct object in full, an indirect or
// virtual one as a reference such as "12 0 R".
void TPdfObject::WriteToStream(TPdfMemoryStream& stream)
{
    if (FObjectType == otDirectObject) {
        InternalWriteStream(stream);
        return;
    }
    WriteInt(FObjectNumber, stream);
    stream.WriteChar(' ');
    WriteInt(FGenerationNumber, stream);
    stream.Write(" R");
}

// Writes the definition that such references point to, "12 0 obj" to "endobj". A direct object is
// refused, and so is a virtual one, which only stands for an object defined elsewhere.
void TPdfObject::WriteValueToStream(TPdfMemoryStream& stream)
{
    if (FObjectType != otIndirectObject)
        throw EPdfInvalidOperation("internal error wrong object type");
    WriteInt(FObjectNumber, stream);
    stream.WriteChar(' ');
    WriteInt(FGenerationNumber, stream);
    stream.Write(" obj\r\n");
    InternalWriteStream(stream);
    stream.Write("\r\nendobj\r\n");
}

void TPdfObject::InternalWriteStream(TPdfMemoryStream&) {}

TPdfVirtualObject::TPdfVirtualObject(int objectNumber)
{
    FObjectType = otVirtualObject;
    FObjectNumber = objectNumber;
}

std::unique_ptr<TPdfVirtualObject> TPdfVirtualObject::CreateVirtual(int objectNumber)
{
    return std::make_unique<TPdfVirtualObject>(objectNumber);
}

// Throws on every call, so a virtual object cannot be made this way without the number it refers
// to.
std::unique_ptr<TPdfVirtualObject> TPdfVirtualObject::Create()
{
    throw EError("virtualObject must be create by CreateVirtual method.");
}

void TPdfNull::InternalWriteStream(TPdfMemoryStream& stream) { stream.Write("null"); }

void TPdfBoolean::InternalWriteStream(TPdfMemoryStream& stream) { stream.Write(FValue ? "true" : "false"); }

void TPdfNumber::InternalWriteStream(TPdfMemoryStream& stream) { WriteInt(FValue, stream); }

void TPdfReal::InternalWriteStream(TPdfMemoryStream& stream) { stream.Write(_FloatToStrReal(FValue)); }

void TPdfText::InternalWriteStream(TPdfMemoryStream& stream)
{
    std::string literal;
    literal.reserve(FValue.size() + 2);
    literal.push_back('(');
    // The text has to be escaped before the closing bracket is added, since that bracket ends the
    // literal.
    _AppendEscapedPdfDocString(FValue, literal);
    literal.push_back(')');
    stream.Write(literal);
}

std::string TPdfName::EscapeName(std::string_view value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string result;
    result.reserve(value.size());
    for (const char c : value) {
        // Where char is signed, bytes from 128 up would be negative and index before the start of
        // the table.
        const auto byte = static_cast<unsigned char>(c);
        if (kNameEscapes[byte]) {
            result.push_back('#');
            // The high half of the byte comes first: a space (0x20) becomes "#20" and a slash
            // (0x2F) becomes "#2F".
            result.push_back(hex[byte >> 4]);
            result.push_back(hex[byte & 0x0F]);
        } else {
            result.push_back(c);
        }
    }
    return result;
}

void TPdfName::InternalWriteStream(TPdfMemoryStream& stream)
{
    stream.WriteChar('/');
    // Nearly every name is plain letters and is written as it is, without a copy.
    const bool plain = std::none_of(FValue.begin(), FValue.end(),
                                    [](char c) { return kNameEscapes[static_cast<unsigned char>(c)]; });
    if (plain)
        stream.Write(FValue);
    else
        stream.Write(EscapeName(FValue));
}
