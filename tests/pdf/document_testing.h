// Helpers shared by the document, canvas, text layout and outline tests.
#pragma once

#include "PdfDoc.h"
#include "PdfFonts.h"
#include "pdf_tools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace document_testing {

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << bytes;
}

// A document with one page, the standard fonts registered and the clock fixed, so that whole
// files compare byte for byte.
class DocumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PdfRegisterStandardFonts();
        SetClockForTesting([] { return EncodeDateTime(2024, 1, 31, 23, 59, 59, 0); });
    }
    void TearDown() override { SetClockForTesting({}); }

    // NewDoc and one page; the canvas is attached to it.
    TPdfCanvas& StartDocument(bool useOutlines = false)
    {
        Doc.SetUseOutlines(useOutlines);
        Doc.NewDoc();
        Doc.AddPage();
        return *Doc.GetCanvas();
    }

    // The content written to the current page so far.
    std::string Content() const { return std::string(Doc.GetCanvas()->Contents()->Stream().View()); }

    // What the call writes to the current page's content stream.
    template <class F>
    std::string Written(F&& draw)
    {
        const std::size_t before = Content().size();
        draw(*Doc.GetCanvas());
        return Content().substr(before);
    }

    std::string Save()
    {
        TPdfMemoryStream stream;
        Doc.SaveToStream(stream);
        return stream.Bytes();
    }

    // Saves into the scratch folder for the readers; the file's path.
    std::string SaveFile(const std::string& name)
    {
        const std::string path = std::string(ORVANTA_TEST_TMP) + "/" + name;
        WriteFile(path, Save());
        return path;
    }

    TPdfDoc Doc;
};

// A DocumentTest whose document is started, with one page, before each test.
class PageTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        StartDocument();
    }
    TPdfCanvas& Canvas() { return *Doc.GetCanvas(); }
};

// The numbered definition of object n in a saved file ("n 0 obj\r\n" ... "endobj\r\n").
inline std::string ObjectText(const std::string& file, int n)
{
    const std::string head = "\r\n" + std::to_string(n) + " 0 obj\r\n";
    std::size_t start = file.find(head);
    if (start == std::string::npos)
        return {};
    start += 2;
    const std::size_t end = file.find("endobj\r\n", start);
    return file.substr(start, end + 8 - start);
}

// A 1 x 1 red image XObject made on the document's object manager.
inline std::unique_ptr<TPdfImage> MakeImage(TPdfDoc& doc)
{
    auto image = TPdfImage::CreateStream(doc.GetXref());
    TPdfDictionary* attributes = image->Attributes();
    attributes->AddItem("Type", TPdfName::CreateName("XObject"));
    attributes->AddItem("Subtype", TPdfName::CreateName("Image"));
    attributes->AddItem("Width", TPdfNumber::CreateNumber(1));
    attributes->AddItem("Height", TPdfNumber::CreateNumber(1));
    attributes->AddItem("ColorSpace", TPdfName::CreateName("DeviceRGB"));
    attributes->AddItem("BitsPerComponent", TPdfNumber::CreateNumber(8));
    image->Stream().Write(std::string("\xFF\x00\x00", 3));
    return image;
}

// Every xref line names the offset where its object's definition starts, and startxref names
// the table.
inline void ExpectXrefMatchesFile(const std::string& file)
{
    const std::size_t lineBeforeXref = file.rfind("\r\nxref\r\n");
    ASSERT_NE(lineBeforeXref, std::string::npos);
    const std::size_t xrefAt = lineBeforeXref + 2;
    EXPECT_THAT(file, ::testing::HasSubstr("startxref\r\n" + std::to_string(xrefAt) + "\r\n%%EOF\r\n"));
    std::istringstream table(file.substr(xrefAt + 6));
    int first = -1;
    int count = 0;
    table >> first >> count;
    ASSERT_EQ(first, 0);
    std::string line;
    std::getline(table, line);
    std::getline(table, line);
    EXPECT_EQ(line, "0000000000 65535 f\r");
    for (int n = 1; n < count; ++n) {
        std::getline(table, line);
        ASSERT_EQ(line.size(), 19u) << line;
        const std::size_t offset = std::stoul(line.substr(0, 10));
        EXPECT_EQ(file.compare(offset, std::to_string(n).size() + 8, std::to_string(n) + " 0 obj\r\n"), 0)
            << "object " << n << " at " << offset;
        EXPECT_EQ(line.substr(10), " 00000 n\r");
    }
    EXPECT_THAT(file, ::testing::HasSubstr("/Size " + std::to_string(count) + "\r\n"));
}

} // namespace document_testing
