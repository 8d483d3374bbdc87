// Documents written to a sink while they are built: readers see the same pages as in a document
// saved whole, a failing sink is never taken for success, and the sizes and offsets past 32 bits
// go through the writer's own units without a real file of that size.
#include "document_testing.h"
#include "PdfOutput.h"

#include <gmock/gmock.h>

#include <memory>
#include <vector>

using namespace document_testing;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

constexpr const char* kGreekWord = "\xCE\x9F\xCE\xBB\xCF\x85\xCE\xBC\xCF\x80\xCE\xAF\xCE\xB1"; // Ολυμπία

// Takes every byte and keeps only their count: gigabytes pass through it in no time.
class TCountingSink : public TPdfOutputSink {
public:
    void Write(std::string_view bytes) override { Count += bytes.size(); }
    std::uint64_t Count = 0;
};

// Keeps what it is given until Limit bytes, then fails as a full disk does.
class TFailingSink : public TPdfOutputSink {
public:
    explicit TFailingSink(std::size_t limit) : Limit(limit) {}
    void Write(std::string_view bytes) override
    {
        if (Bytes.size() + bytes.size() > Limit)
            throw EPdfOutputError("Unable to write file \"informe.pdf\": No space left on device");
        Bytes.append(bytes);
    }
    std::size_t Limit;
    std::string Bytes;
};

class StreamedDocumentTest : public DocumentTest {
protected:
    // The same document whichever way it is written: on every page a heading, a Greek word from a
    // fallback font, the shared logo, a picture of its own and a bookmark to it. A streamed
    // document writes each page's own picture as soon as the page has drawn it.
    // With StreamAfter, the document is begun whole and streamed from after that page on.
    void Build(int pages, int streamAfter = 0)
    {
        Doc.SetUseOutlines(true);
        if (Sink && streamAfter == 0)
            Doc.NewDoc(*Sink);
        else
            Doc.NewDoc();
        Destinations.clear();
        PageNumbers.clear();
        OwnPictures.clear();
        for (int page = 1; page <= pages; ++page) {
            if (Sink && page == streamAfter + 1 && streamAfter > 0)
                Doc.StartStreaming(*Sink);
            Doc.AddPage();
            TPdfCanvas& canvas = *Doc.GetCanvas();
            if (page == 1)
                Doc.AddXObject("Logo", MakeImage(Doc));
            canvas.SetFont("Arial-Bold", 14);
            canvas.TextRect({40, 800, 556, 780}, "Página " + std::to_string(page), paLeftJustify, false);
            canvas.SetFont("Times-Roman", 12);
            canvas.TextRect({40, 760, 556, 740}, std::string("Sede ") + kGreekWord, paLeftJustify, false);
            canvas.DrawXObject(40, 600, 100, 100, "Logo");
            const std::string own = "Foto" + std::to_string(page);
            Doc.AddXObject(own, MakeImage(Doc));
            OwnPictures.push_back(Doc.XObjectNumber(own));
            canvas.DrawXObjectEx(200, 600, 50, 80, 210, 610, 30, 30, own);
            if (Doc.IsStreamed())
                Doc.FinishXObject(own);

            PageNumbers.push_back(canvas.GetPage()->ObjectNumber());
            Destinations.push_back(std::make_unique<TPdfDestination>(&Doc, canvas.GetPage(), dtFit));
            TPdfOutlineEntry* entry = TPdfOutlineEntry::CreateEntry(Doc.GetOutlineRoot());
            entry->SetTitle("Paciente " + std::to_string(page));
            entry->SetDest(Destinations.back().get());
            entry->LinkAsLastChild();
        }
    }

    std::string WholeFile(int pages, const std::string& name)
    {
        Sink = nullptr;
        Build(pages);
        const std::string path = SaveFile(name);
        Doc.FreeDoc();
        return path;
    }

    std::string StreamedFile(int pages, const std::string& name)
    {
        const std::string path = std::string(ORVANTA_TEST_TMP) + "/" + name;
        TPdfFileSink file(path);
        Sink = &file;
        Build(pages);
        Doc.FinishDoc();
        file.Close();
        Sink = nullptr;
        return path;
    }

    TPdfOutputSink* Sink = nullptr;
    std::vector<std::unique_ptr<TPdfDestination>> Destinations;
    std::vector<int> PageNumbers;
    std::vector<int> OwnPictures;
};

// What readers report of a file, for comparing two files: words with their boxes, images with
// their placements (pixels per inch), fonts.
struct TReadersView {
    std::string Words;
    std::string Images;
    std::string Fonts;
};

TReadersView ReadersView(const std::string& path)
{
    return {RunReader("pdftotext -bbox '" + path + "' -").Output, RunReader("pdfimages -list '" + path + "'").Output,
            RunReader("pdffonts '" + path + "'").Output};
}

} // namespace

TEST_F(StreamedDocumentTest, ReadersSeeWhatTheWholeDocumentShows)
{
    for (const int pages : {1, 2, 1000}) {
        SCOPED_TRACE(pages);
        const std::string whole = WholeFile(pages, "whole_" + std::to_string(pages) + ".pdf");
        const std::string streamed = StreamedFile(pages, "streamed_" + std::to_string(pages) + ".pdf");
        const std::string file = ReadBytes(streamed);
        ExpectXrefMatchesFile(file);
        // Ordinary PDF 1.2: a plain table, no object or cross-reference streams.
        EXPECT_EQ(file.substr(0, 11), "%PDF-1.2 \r\n");
        EXPECT_THAT(file, Not(HasSubstr("/ObjStm")));
        EXPECT_THAT(file, Not(HasSubstr("/XRef")));
        // The first page's own picture, finished while the page was drawn, comes right after the
        // header; the page (object 5, after catalog, outlines, information and page tree) after
        // it; the catalog at the end.
        EXPECT_EQ(file.compare(11, std::to_string(OwnPictures[0]).size() + 8, std::to_string(OwnPictures[0]) + " 0 obj\r\n"), 0) << file.substr(0, 40);
        EXPECT_LT(file.find("\r\n5 0 obj\r\n<<\r\n/Type /Page\r\n"), file.find("\r\n1 0 obj\r\n<<\r\n/Type /Catalog"));

        const ToolResult check = RunReader("qpdf --check '" + streamed + "'");
        EXPECT_THAT(check.Output, HasSubstr("No syntax or stream encoding errors found"));
        EXPECT_EQ(InfoField(RunReader("pdfinfo '" + streamed + "'").Output, "Pages"), std::to_string(pages));
        const ToolResult draw = RunReader("mutool draw -o /dev/null '" + streamed + "'");
        EXPECT_THAT(draw.Output, Not(HasSubstr("error")));
        const ToolResult gs = RunReader("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=nullpage '" + streamed + "'");
        EXPECT_EQ(gs.Output, "");
        const ToolResult outline = RunReader("mutool show '" + streamed + "' outline");
        const std::string last = std::to_string(pages);
        EXPECT_THAT(outline.Output, HasSubstr("\"Paciente " + last + "\"\t#page=" + last + "&view=Fit\n"));

        const TReadersView expected = ReadersView(whole);
        const TReadersView seen = ReadersView(streamed);
        EXPECT_EQ(seen.Words, expected.Words);
        EXPECT_EQ(seen.Images, expected.Images);
        EXPECT_EQ(seen.Fonts, expected.Fonts);
        // Two images on each page: the shared logo and the page's own picture.
        EXPECT_EQ(std::count(seen.Images.begin(), seen.Images.end(), '\n'), 2 + 2 * pages);
        EXPECT_THAT(seen.Words, HasSubstr(">" + std::string(kGreekWord) + "</word>"));
        EXPECT_THAT(seen.Fonts, HasSubstr("CID TrueType"));
    }
}

TEST_F(StreamedDocumentTest, ADocumentBegunWholeCanBeStreamedFromAnyPageOn)
{
    const std::string whole = WholeFile(7, "begun_whole.pdf");
    const std::string path = std::string(ORVANTA_TEST_TMP) + "/streamed_after_3.pdf";
    std::string bytes;
    TPdfStringSink sink(bytes);
    // Pages 1 to 3 whole; then the header and those pages are written at once.
    Build(3);
    Doc.StartStreaming(sink);
    EXPECT_EQ(Doc.GetCanvas()->Page(), nullptr);
    for (const int page : PageNumbers)
        EXPECT_EQ(Doc.GetXref()->GetObject(page), nullptr) << page;
    TPdfMemoryStream saved;
    EXPECT_THROW(Doc.SaveToStream(saved), EPdfInvalidOperation);
    Doc.FreeDoc();

    bytes.clear();
    Sink = &sink;
    Build(7, 3);
    Doc.FinishDoc();
    Sink = nullptr;
    WriteFile(path, bytes);
    ExpectXrefMatchesFile(bytes);
    RunReader("qpdf --check '" + path + "'");
    EXPECT_EQ(ReadersView(path).Words, ReadersView(whole).Words);
    EXPECT_EQ(ReadersView(path).Images, ReadersView(whole).Images);
}

TEST_F(StreamedDocumentTest, PagesLeaveMemoryAsTheyAreFinished)
{
    std::string bytes;
    TPdfStringSink sink(bytes);
    Sink = &sink;
    Build(3);
    TPdfXref& xref = *Doc.GetXref();
    // Pages 1 and 2 with their contents are written; page 3 is not.
    ASSERT_EQ(PageNumbers.size(), 3u);
    for (const int written : {PageNumbers[0], PageNumbers[0] + 1, PageNumbers[1], PageNumbers[1] + 1})
        EXPECT_EQ(xref.GetObject(written), nullptr) << written;
    EXPECT_NE(xref.GetObject(PageNumbers[2]), nullptr);
    EXPECT_NE(Doc.GetCanvas()->Page(), nullptr);
    EXPECT_THAT(bytes, Not(HasSubstr("/Type /Catalog")));
    EXPECT_THAT(bytes, Not(HasSubstr("/Type /Font")));
    EXPECT_THROW(xref.GetItem(1), EPdfInvalidOperation);
    // A page's own picture went as soon as it was finished; the logo waits for the end.
    EXPECT_FALSE(Doc.GetXObject("Foto1"));
    EXPECT_TRUE(Doc.HasXObject("Foto1"));
    EXPECT_TRUE(Doc.GetXObject("Logo"));
    Doc.FinishDoc();
    EXPECT_FALSE(Doc.HasDoc());
    EXPECT_THAT(bytes, HasSubstr("/Type /Catalog"));
    EXPECT_EQ(bytes.substr(bytes.size() - 7), "%%EOF\r\n");
}

TEST_F(StreamedDocumentTest, ASinkFailingHalfWaySurfacesItsErrorAndNothingClaimsSuccess)
{
    TFailingSink sink(200'000);
    Sink = &sink;
    try {
        Build(1000);
        Doc.FinishDoc();
        FAIL() << "the full disk went unnoticed";
    } catch (const EPdfOutputError& error) {
        EXPECT_STREQ(error.what(), "Unable to write file \"informe.pdf\": No space left on device");
    }
    // Every later write names the first failure; the file never gets its table or trailer.
    for (const auto& write : std::initializer_list<std::function<void()>>{[this] { Doc.AddPage(); },
                                                                          [this] { Doc.FinishDoc(); }}) {
        try {
            write();
            ADD_FAILURE() << "a write after the failure passed";
        } catch (const EPdfInvalidOperation& error) {
            EXPECT_THAT(error.what(), HasSubstr("the output failed earlier: Unable to write file \"informe.pdf\": "
                                                "No space left on device"));
        }
    }
    EXPECT_LE(sink.Bytes.size(), 200'000u);
    EXPECT_THAT(sink.Bytes, Not(HasSubstr("trailer")));
    EXPECT_THAT(sink.Bytes, Not(HasSubstr("%%EOF")));
    EXPECT_TRUE(Doc.HasDoc());
    Doc.FreeDoc();
}

TEST_F(StreamedDocumentTest, StreamingCallsNeedAStreamedDocument)
{
    StartDocument();
    EXPECT_THROW(Doc.FinishPage(), EPdfInvalidOperation);
    EXPECT_THROW(Doc.FinishDoc(), EPdfInvalidOperation);
    std::string bytes;
    TPdfStringSink sink(bytes);
    Doc.NewDoc(sink);
    EXPECT_THROW(Doc.StartStreaming(sink), EPdfInvalidOperation);
    try {
        Doc.FinishDoc();
        FAIL() << "a document without pages was finished";
    } catch (const EPdfInvalidOperation& error) {
        EXPECT_STREQ(error.what(), "GetPage --the Page is nil");
    }
    EXPECT_EQ(bytes, "");
    EXPECT_THROW(TPdfFileSink("/nonexistent-dir/informe.pdf"), EPdfOutputError);
}

// --- sizes past 32 bits -----------------------------------------------------------------------

TEST(WriterSizes, NumbersAndCountedPositionsPassFourGibibytes)
{
    TPdfMemoryStream number;
    TPdfNumber(5'000'000'000).WriteToStream(number);
    EXPECT_EQ(number.Bytes(), "5000000000");

    // 4097 MiB through a stream with a sink: every byte counted, none kept.
    TCountingSink sink;
    TPdfMemoryStream stream;
    stream.SetSink(&sink);
    const std::string mebibyte(1 << 20, 'x');
    for (int i = 0; i < 4097; ++i)
        stream.Write(mebibyte);
    stream.Write("tail");
    EXPECT_EQ(stream.Position(), 4'296'015'876u);
    EXPECT_LT(stream.View().size(), TPdfMemoryStream::kSpillSize);
    stream.Spill();
    EXPECT_EQ(sink.Count, 4'296'015'876u);
    EXPECT_EQ(FormatIntToString(4'296'015'876, 10), "4296015876");
}

TEST(WriterSizes, AnOffsetPastTenDigitsIsRefusedBeforeAnythingIsWritten)
{
    struct Case {
        std::uint64_t Offset;
        bool Accepted;
    };
    for (const Case c : {Case{9'999'999'999, true}, Case{10'000'000'000, false}}) {
        SCOPED_TRACE(c.Offset);
        TPdfXref xref;
        xref.StartStreaming();
        xref.AddObject(TPdfDictionary::CreateDictionary(&xref));
        TCountingSink sink;
        TPdfMemoryStream stream;
        stream.SetSink(&sink);
        const std::string mebibyte(1 << 20, '%');
        while (stream.Position() + mebibyte.size() <= c.Offset)
            stream.Write(mebibyte);
        stream.Write(std::string(c.Offset - stream.Position(), '%'));
        ASSERT_EQ(stream.Position(), c.Offset);
        if (c.Accepted) {
            xref.WriteObject(1, stream);
            EXPECT_EQ(xref.ByteOffset(1), 9'999'999'999);
            TPdfMemoryStream table;
            xref.WriteToStream(table);
            EXPECT_EQ(table.Bytes(), "xref\r\n0 2\r\n0000000000 65535 f\r\n9999999999 00000 n\r\n");
            continue;
        }
        try {
            xref.WriteObject(1, stream);
            ADD_FAILURE() << "an eleven-digit offset was taken";
        } catch (const EPdfInvalidOperation& error) {
            EXPECT_STREQ(error.what(),
                         "SetByteOffset --the file passes 9999999999 bytes, more than a cross-reference table can address.");
        }
        EXPECT_EQ(stream.Position(), c.Offset) << "nothing of the object was written";
        EXPECT_NE(xref.GetObject(1), nullptr);
    }
}

TEST(WriterSizes, DeflateInPiecesGivesOneStreamThatReadersInflate)
{
    // Data that compresses unevenly: runs, counting text and noise.
    std::string data;
    std::uint32_t noise = 12345;
    for (int i = 0; i < 40'000; ++i) {
        data += std::to_string(i) + " 0 0 rg ";
        noise = noise * 1103515245u + 12345u;
        data.push_back(static_cast<char>(noise >> 24));
        if (i % 1000 == 0)
            data.append(5000, 'a');
    }
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, data.size() - 1, kPdfDeflateChunk}) {
        SCOPED_TRACE(chunk);
        std::string compressed = "kept";
        _PdfDeflate(chunk == 1 ? std::string_view(data).substr(0, 3000) : std::string_view(data), compressed, chunk);
        EXPECT_EQ(compressed.substr(0, 4), "kept");
        EXPECT_EQ(Inflate(std::string_view(compressed).substr(4)), chunk == 1 ? data.substr(0, 3000) : data);
    }
}
