// The bytes that PDF objects write, for the tests that compare them or look inside them.
#pragma once

#include "PdfTypes.h"
#include "pdf_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

// The in-place form: the value of a direct object, "n g R" for an indirect one.
inline std::string InPlace(TPdfObject& object)
{
    TPdfMemoryStream stream;
    object.WriteToStream(stream);
    return stream.Bytes();
}

// The numbered definition of an indirect object ("n g obj\r\n" value "\r\nendobj\r\n").
inline std::string Definition(TPdfObject& object)
{
    TPdfMemoryStream stream;
    object.WriteValueToStream(stream);
    return stream.Bytes();
}

// What a file holds for the object: its definition when indirect, its value when direct.
inline std::string Written(TPdfObject& object)
{
    return object.ObjectType() == otIndirectObject ? Definition(object) : InPlace(object);
}

// The data of a written compressed stream, inflated: what a reader gets. The written data must
// be as long as the stream's /Length says.
inline std::string ReaderSamples(TPdfStream& stream)
{
    const std::string written = Written(stream);
    const std::size_t start = written.find(">>\r\nstream\r\n") + 12;
    const std::size_t end = written.rfind("\nendstream");
    EXPECT_EQ(end - start, std::size_t(stream.Attributes()->PdfNumberByName("Length")->Value()));
    return Inflate(std::string_view(written).substr(start, end - start));
}
