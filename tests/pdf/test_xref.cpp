// The cross-reference table, the header line and the trailer.
#include "PdfXref.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Pins the bytes of the header, table and trailer, and the rules for numbering and owning objects.
// An object handed to the table takes the next number, after entry 0, which heads the free list.
// Its byte offset is set later, and the table is written once the offsets are known. The trailer
// then needs its size, references and table address set by the caller before it is written. The
// probe class adds its id to a shared log when destroyed, which makes the order of release
// visible.
class TFreeProbe : public TPdfNull {
public:
    TFreeProbe(std::vector<int>& log, int id) : FLog(log), FId(id) {}
    ~TFreeProbe() override { FLog.push_back(FId); }

private:
    // Held by reference, so the log must outlive every probe: it is written from the destructor.
    std::vector<int>& FLog;
    int FId;
};

} // namespace

// The length is a minimum width. Shorter numbers get leading zeros, longer ones stay whole (123456
// at length 3), and a negative value is written as zero, so -1 at length 10 gives ten zeros.
TEST(FormatIntToString, PadsWithZerosAndNeverCuts)
{
    const struct {
        std::int64_t Value;
        int Len;
        const char* Expected;
    } cases[] = {
        {0, 10, "0000000000"},         {-1, 10, "0000000000"}, {11, 10, "0000000011"}, {65535, 5, "65535"},
        {0, 5, "00000"},               {2147483647, 10, "2147483647"}, {123456, 3, "123456"}, {7, 0, "7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatIntToString(c.Value, c.Len), c.Expected) << c.Value << "/" << c.Len;
}

TEST(PdfXref, StartsWithTheFreeHeadAndNumbersObjectsInOrder)
{
    TPdfXref xref;
    ASSERT_EQ(xref.GetItemCount(), 1);
    EXPECT_EQ(xref.GetItem(0)->GetAsString(), "0000000000 65535 f");
    EXPECT_EQ(xref.GetObject(0), nullptr);

    // Register takes ownership and returns a plain pointer to the same object, which stays valid
    // only as long as the table holds it.
    auto* catalog = xref.Register(TPdfDictionary::CreateDictionary(&xref));
    auto* info = xref.Register(TPdfDictionary::CreateDictionary(&xref));
    EXPECT_EQ(catalog->ObjectNumber(), 1);
    EXPECT_EQ(info->ObjectNumber(), 2);
    EXPECT_EQ(catalog->ObjectType(), otIndirectObject);
    EXPECT_EQ(xref.GetItemCount(), 3);
    EXPECT_EQ(xref.GetObject(2), info);
    // The two lookups differ outside the range: GetObject answers null, while GetItem throws.
    EXPECT_EQ(xref.GetObject(3), nullptr);
    EXPECT_EQ(xref.GetObject(-1), nullptr);
    EXPECT_THROW(xref.GetItem(3), EError);

    TPdfXrefEntry* entry = xref.GetItem(1);
    EXPECT_EQ(entry->EntryType(), "n");
    EXPECT_EQ(entry->Value(), catalog);
    // An offset of -1 marks an object not yet written, and it is printed as zeros to keep the
    // line's fixed width.
    EXPECT_EQ(entry->GetAsString(), "0000000000 00000 n") << "offset -1 before writing";
    entry->SetByteOffset(11);
    EXPECT_EQ(entry->GetAsString(), "0000000011 00000 n");
    entry->SetByteOffset(2147483647);
    EXPECT_EQ(entry->GetAsString(), "2147483647 00000 n");
}

// Files past 2 GiB keep their offsets whole; the ten digits of a table line are the limit.
TEST(PdfXref, OffsetsPastTwoGibibytesKeepEveryDigitUpToTheTenDigitLimit)
{
    TPdfXref xref;
    xref.Register(TPdfNull::Create());
    TPdfXrefEntry* entry = xref.GetItem(1);
    // The values lie just past the signed and unsigned 32-bit limits and at the largest ten-digit
    // number. 4294967307 is 2^32 + 11, so cutting it to 32 bits would print a believable 11.
    for (const std::int64_t offset : {std::int64_t{2147483648}, std::int64_t{4294967307}, kPdfMaxByteOffset}) {
        entry->SetByteOffset(offset);
        EXPECT_EQ(entry->GetAsString(), std::to_string(offset) + " 00000 n");
    }
    try {
        entry->SetByteOffset(kPdfMaxByteOffset + 1);
        FAIL() << "an eleven-digit offset was taken";
    } catch (const EPdfInvalidOperation& error) {
        EXPECT_STREQ(error.what(),
                     "SetByteOffset --the file passes 9999999999 bytes, more than a cross-reference table can address.");
    }
    // The refused offset must not be stored: the entry keeps the last accepted one.
    EXPECT_EQ(entry->ByteOffset(), kPdfMaxByteOffset);

    TPdfTrailer trailer(&xref);
    // The table's own address also passes 32 bits in a large file, so startxref needs the same
    // range as the entries.
    trailer.SetXrefAddress(std::int64_t{6442450944});
    TPdfMemoryStream stream;
    trailer.WriteToStream(stream);
    EXPECT_NE(stream.View().find("startxref\r\n6442450944\r\n"), std::string_view::npos) << stream.Bytes();
}

TEST(PdfXref, RefusesObjectsThatAreNotDirect)
{
    TPdfXref xref;
    auto* registered = xref.Register(TPdfNumber::CreateNumber(1));
    auto stolen = std::make_unique<TPdfNumber>(2);
    // A number given beforehand means the object is no longer direct, and taking it would give it
    // a second identity.
    stolen->SetObjectNumber(9);
    std::vector<std::unique_ptr<TPdfObject>> refused;
    // Filled by moves, since a braced list would have to copy the unique pointers.
    refused.push_back(std::move(stolen));
    refused.push_back(TPdfVirtualObject::CreateVirtual(1));
    for (auto& object : refused) {
        try {
            xref.AddObject(std::move(object));
            FAIL() << "no error";
        } catch (const EPdfInvalidOperation& e) {
            EXPECT_STREQ(e.what(), "AddObject --wrong object type.");
        }
    }
    EXPECT_THROW(xref.AddObject(nullptr), EPdfInvalidOperation);
    // The free head and the one registered number: refused objects leave no empty slot that would
    // shift later numbers.
    EXPECT_EQ(xref.GetItemCount(), 2);
    EXPECT_EQ(xref.GetObject(1), registered);
}

TEST(PdfXref, FreesItsObjectsInNumberOrder)
{
    std::vector<int> log;
    {
        // The inner block destroys the table before the log is compared, and the log, declared
        // outside, is still alive then.
        TPdfXref xref;
        for (int id = 1; id <= 3; ++id)
            xref.AddObject(std::make_unique<TFreeProbe>(log, id));
    }
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
}

TEST(PdfXref, WritesTheTableInOnePiece)
{
    TPdfXref xref;
    for (int i = 0; i < 7; ++i)
        xref.Register(TPdfNull::Create());
    for (int n = 1; n <= 7; ++n)
        xref.GetItem(n)->SetByteOffset(11 + (n - 1) * 40);

    TPdfMemoryStream stream;
    // A byte already in the stream shows that the table is appended. It is also the first x of
    // "xxref" below.
    stream.Write("x");
    xref.WriteToStream(stream);
    std::string expected = "xxref\r\n0 8\r\n0000000000 65535 f\r\n";
    for (int n = 1; n <= 7; ++n)
        expected += FormatIntToString(11 + (n - 1) * 40, 10) + " 00000 n\r\n";
    EXPECT_EQ(stream.Bytes(), expected);
    // One byte from before, 6 for "xref" and 5 for "0 8" with their line ends, then eight entries
    // of 18 characters plus CR LF. PDF readers rely on each entry being exactly 20 bytes to jump
    // to an object by number.
    EXPECT_EQ(stream.Size(), 1 + 6 + 5 + 8 * 20u);
}

TEST(PdfFileFrame, HeaderAndTrailerAreWrittenByteForByte)
{
    TPdfMemoryStream header;
    TPdfHeader().WriteToStream(header);
    EXPECT_EQ(header.Bytes(), "%PDF-1.2 \r\n");
    // Eight characters, a blank and CR LF make 11 bytes.
    EXPECT_EQ(header.Size(), 11u);

    TPdfXref xref;
    // Registering both dictionaries gives them numbers, so the trailer writes them as the
    // references 1 0 R and 2 0 R instead of their contents.
    auto* root = xref.Register(TPdfDictionary::CreateDictionary(&xref));
    auto* info = xref.Register(TPdfDictionary::CreateDictionary(&xref));
    TPdfTrailer trailer(&xref);
    // Size exists from the start with value 0, which is why it comes before Root and Info in the
    // output.
    EXPECT_EQ(trailer.Attributes()->PdfNumberByName("Size")->Value(), 0);
    trailer.Attributes()->AddItem("Root", root);
    trailer.Attributes()->AddItem("Info", info);
    // The trailer writes the size it is given and does not count: the table here has three
    // entries, yet 8 appears.
    trailer.Attributes()->PdfNumberByName("Size")->SetValue(8);
    trailer.SetXrefAddress(4711);

    TPdfMemoryStream stream;
    trailer.WriteToStream(stream);
    EXPECT_EQ(stream.Bytes(), "trailer\r\n<<\r\n/Size 8\r\n/Root 1 0 R\r\n/Info 2 0 R\r\n>>\r\nstartxref\r\n4711\r\n"
                              "%%EOF\r\n");
}
