// A complete one-page file assembled by hand on the cross-reference table, checked by
// independent PDF readers.
#include "PdfCatalog.h"
#include "PdfXref.h"
#include "pdf_tools.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

// Header, every object in number order with its offset noted, the table and the trailer.
void WriteFile(TPdfXref& xref, TPdfTrailer& trailer, TPdfMemoryStream& stream)
{
    // Rewinding only moves the write position and does not cut the stream. A second save over a
    // filled target therefore overwrites it from byte 0.
    stream.SetPosition(0);
    TPdfHeader().WriteToStream(stream);
    // Counting starts at 1 because entry 0 of the table stands for no written object. The offset
    // has to be noted before the object is written, while Position() still points at its "n 0 obj"
    // line.
    for (int n = 1; n < xref.GetItemCount(); ++n) {
        xref.GetItem(n)->SetByteOffset(static_cast<std::int32_t>(stream.Position()));
        xref.GetObject(n)->WriteValueToStream(stream);
    }
    // Taken before the table is written, since startxref must name the byte where the word xref
    // begins.
    trailer.SetXrefAddress(static_cast<std::int32_t>(stream.Position()));
    xref.WriteToStream(stream);
    // Size counts entry 0 as well: six registered objects give 7.
    trailer.Attributes()->PdfNumberByName("Size")->SetValue(xref.GetItemCount());
    trailer.WriteToStream(stream);
}

} // namespace

TEST(MinimalFile, OnePageFileIsAcceptedByIndependentReaders)
{
    SetClockForTesting([] { return EncodeDateTime(2024, 1, 31, 23, 59, 59, 0); });
    TPdfXref xref;
    TPdfTrailer trailer(&xref);

    TPdfCatalog catalog;
    // Register takes over the new dictionary and hands back a plain pointer. The order of these
    // calls fixes the numbers: catalog 1, info 2, pages 3, page 4, contents 5, font 6.
    catalog.SetData(xref.Register(TPdfDictionary::CreateDictionary(&xref)));
    catalog.Data()->AddItem("Type", TPdfName::CreateName("Catalog"));
    trailer.Attributes()->AddItem("Root", catalog.Data());

    TPdfInfo info;
    info.SetData(xref.Register(TPdfDictionary::CreateDictionary(&xref)));
    info.Data()->AddItem("Producer", TPdfText::CreateText("Quenbrel version 0.9"));
    trailer.Attributes()->AddItem("Info", info.Data());
    info.SetCreationDate(0);
    info.SetTitle("Valoraci\xC3\xB3n nutricional");
    info.SetAuthor("Orvanta");

    auto* pages = xref.Register(TPdfDictionary::CreateDictionary(&xref));
    pages->AddItem("Type", TPdfName::CreateName("Pages"));
    auto* kids = pages->AddItem("Kids", TPdfArray::CreateArray(&xref));
    // Holds the place of Count with 0. The real value is set once Kids is filled.
    pages->AddItem("Count", TPdfNumber::CreateNumber(0));
    catalog.SetPages(pages);
    catalog.SetPageMode(pmUseNone);
    catalog.SetPageLayout(plSinglePage);
    catalog.SetViewerPreference({vpFitWindow});

    auto* page = xref.Register(TPdfDictionary::CreateDictionary(&xref));
    page->AddItem("Type", TPdfName::CreateName("Page"));
    // Page and page tree point at each other. Both are registered, so each side stores a reference
    // such as 3 0 R and neither owns the other.
    page->AddItem("Parent", pages);
    page->AddItem("MediaBox", TPdfArray::CreateNumArray(&xref, {0, 0, 760, 842}));
    auto* contents = xref.Register(TPdfStream::CreateStream(&xref));
    contents->Attributes()->PdfArrayByName("Filter")->AddItem(TPdfName::CreateName("FlateDecode"));
    page->AddItem("Contents", contents);

    auto* font = xref.Register(TPdfDictionary::CreateDictionary(&xref));
    font->AddItem("Type", TPdfName::CreateName("Font"));
    font->AddItem("Subtype", TPdfName::CreateName("Type1"));
    font->AddItem("Encoding", TPdfName::CreateName("WinAnsiEncoding"));
    font->AddItem("BaseFont", TPdfName::CreateName("Helvetica"));
    font->AddItem("Name", TPdfName::CreateName("F0"));
    auto resources = TPdfDictionary::CreateDictionary(&xref);
    // AddItem returns the stored object, so the inner dictionary can be filled in the same
    // statement. The key F0 has to match the /F0 operand of Tf in the page content.
    resources->AddItem("Font", TPdfDictionary::CreateDictionary(&xref))->AddItem("F0", font);
    resources->AddItem("ProcSet", TPdfArray::CreateArray(&xref))->AddItem(TPdfName::CreateName("PDF"));
    page->AddItem("Resources", std::move(resources));

    kids->AddItem(page);
    pages->PdfNumberByName("Count")->SetValue(kids->GetItemCount());

    const std::string text = "Peso ideal: 61.5 kg (a\xC3\xB1o 2024) \xE2\x82\xAC";
    // Td places the text at 72 and 842 - 100.125 = 741.875, a value that float holds exactly.
    _WriteString("BT\n/F0 12 Tf\n" + _FloatToStrR(72.0L) + " " + _FloatToStrR(static_cast<float>(842 - 100.125)) +
                     " Td\n(" + _EscapeText(text) + ") Tj\nET\n",
                 contents->Stream());
    SetClockForTesting({});

    TPdfMemoryStream stream;
    WriteFile(xref, trailer, stream);
    // Saving again over the same target gives the same bytes.
    TPdfMemoryStream again;
    // The target already holds the first file, so a second save of a different length or content
    // would show up as a difference.
    again.Write(stream.View());
    WriteFile(xref, trailer, again);
    EXPECT_EQ(again.Bytes(), stream.Bytes());

    const std::string& bytes = stream.Bytes();
    EXPECT_THAT(bytes, testing::StartsWith("%PDF-1.2 \r\n1 0 obj\r\n"));
    // "%PDF-1.2", a space and CR LF make 8 + 1 + 2 = 11 bytes, so object 1 starts at offset 11.
    EXPECT_EQ(xref.GetItem(1)->ByteOffset(), 11);
    const std::size_t xrefAt = static_cast<std::size_t>(trailer.XrefAddress());
    // The 13 bytes are "xref" with its line end (6), "0 7" with its line end (5) and the first two
    // digits of entry 0.
    EXPECT_EQ(bytes.compare(xrefAt, 13, "xref\r\n0 7\r\n00"), 0);
    for (int n = 1; n < xref.GetItemCount(); ++n) {
        const std::string head = std::to_string(n) + " 0 obj\r\n";
        EXPECT_EQ(bytes.compare(static_cast<std::size_t>(xref.GetItem(n)->ByteOffset()), head.size(), head), 0) << n;
    }
    EXPECT_THAT(bytes, testing::EndsWith("trailer\r\n<<\r\n/Size 7\r\n/Root 1 0 R\r\n/Info 2 0 R\r\n>>\r\nstartxref\r\n" +
                                         std::to_string(xrefAt) + "\r\n%%EOF\r\n"));

    const std::string path = std::string(ORVANTA_TEST_TMP) + "/minimal_file.pdf";
    // The temporary stream is closed at the end of this statement, so the tools below read a
    // complete file. Binary mode keeps line ends untouched, as a translated one would shift the
    // offsets.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    const ToolResult check = RunTool("qpdf --check '" + path + "'");
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
    EXPECT_THAT(check.Output, testing::HasSubstr("No syntax or stream encoding errors found"));

    const ToolResult pdfInfo = RunTool("pdfinfo '" + path + "'");
    EXPECT_EQ(pdfInfo.ExitCode, 0) << pdfInfo.Output;
    EXPECT_THAT(pdfInfo.Output, testing::HasSubstr("Producer:        Quenbrel version 0.9"));
    EXPECT_THAT(pdfInfo.Output, testing::HasSubstr("Title:           Valoraci\xC3\xB3n nutricional"));
    EXPECT_THAT(pdfInfo.Output, testing::HasSubstr("Pages:           1"));
    EXPECT_THAT(pdfInfo.Output, testing::HasSubstr("Page size:       760 x 842 pts"));
    EXPECT_THAT(pdfInfo.Output, testing::HasSubstr("PDF version:     1.2"));

    const ToolResult pdfText = RunTool("pdftotext -enc UTF-8 '" + path + "' -");
    EXPECT_EQ(pdfText.ExitCode, 0) << pdfText.Output;
    // The content bytes, read through the font's WinAnsiEncoding, must come back as the UTF-8 text
    // given above, including ñ and the euro sign.
    EXPECT_THAT(pdfText.Output, testing::HasSubstr(text));
}
