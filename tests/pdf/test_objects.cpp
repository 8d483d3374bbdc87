// Serialisation of the PDF value objects, containers and streams, byte for byte.
#include "PdfTypes.h"
#include "PdfXref.h"
#include "pdf_object_bytes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Reports its own destruction, to see what a container frees.
class TProbe : public TPdfNull {
public:
    explicit TProbe(bool& freed) : FFreed(freed) {}
    ~TProbe() override { FFreed = true; }

private:
    // Refers to a flag of the test, which must outlive the probe. The tests declare the flag
    // before the container for that reason.
    bool& FFreed;
};

// Make is a factory because the objects are held by unique_ptr and cannot be copied out of a
// table. Each lambda returns its own pointer type, which std::function converts to the base class.
struct TValueCase {
    const char* Label;
    std::function<std::unique_ptr<TPdfObject>()> Make;
    std::string Expected;
};

} // namespace

TEST(PdfValues, WriteTheirValuesInPlace)
{
    // Reals come out without an exponent, so 0.00001 and 1e15 are written in full, and with at
    // most 15 significant digits, as 2/3 shows. Text puts a backslash before parentheses and
    // backslashes, uses short escapes for the usual controls and leaves byte 01 raw. Names turn a
    // space, delimiters, # itself and bytes such as 1F, 7F and E9 into # and two hex digits, while
    // ~ and ! stay. The smallest int is spelled -2147483647 - 1 because 2147483648 does not fit an
    // int literal.
    const TValueCase cases[] = {
        {"null", [] { return TPdfNull::Create(); }, "null"},
        {"true", [] { return TPdfBoolean::CreateBoolean(true); }, "true"},
        {"false", [] { return std::make_unique<TPdfBoolean>(); }, "false"},
        {"zero", [] { return std::make_unique<TPdfNumber>(); }, "0"},
        {"negative", [] { return TPdfNumber::CreateNumber(-42); }, "-42"},
        {"int max", [] { return TPdfNumber::CreateNumber(2147483647); }, "2147483647"},
        {"int min", [] { return TPdfNumber::CreateNumber(-2147483647 - 1); }, "-2147483648"},
        {"real one", [] { return TPdfReal::CreateReal(1); }, "1"},
        {"real half", [] { return TPdfReal::CreateReal(1.5); }, "1.5"},
        {"real tenth", [] { return TPdfReal::CreateReal(0.1); }, "0.1"},
        {"real negative", [] { return TPdfReal::CreateReal(-2.25); }, "-2.25"},
        {"real zero", [] { return std::make_unique<TPdfReal>(); }, "0"},
        {"real 15 digits", [] { return TPdfReal::CreateReal(2.0 / 3.0); }, "0.666666666666667"},
        {"real thousands", [] { return TPdfReal::CreateReal(595.28); }, "595.28"},
        {"real tiny", [] { return TPdfReal::CreateReal(0.00001); }, "0.00001"},
        {"real large", [] { return TPdfReal::CreateReal(1e15); }, "1000000000000000"},
        {"text escapes", [] { return TPdfText::CreateText("a(b)\\c"); }, "(a\\(b\\)\\\\c)"},
        {"text controls", [] { return TPdfText::CreateText("\r\n\t\b\f\x01"); }, "(\\r\\n\\t\\b\\f\x01)"},
        {"text UTF-8", [] { return TPdfText::CreateText("a\xC3\xB1o"); }, "(a\xF1o)"},
        {"text empty", [] { return std::make_unique<TPdfText>(); }, "()"},
        {"name", [] { return TPdfName::CreateName("Type"); }, "/Type"},
        {"name space", [] { return TPdfName::CreateName("A B"); }, "/A#20B"},
        {"name slash", [] { return TPdfName::CreateName("a/b"); }, "/a#2Fb"},
        {"name delimiters", [] { return TPdfName::CreateName("#%()<>[]{}"); }, "/#23#25#28#29#3C#3E#5B#5D#7B#7D"},
        {"name high and low bytes", [] { return TPdfName::CreateName("\xE9\x7F\x1F~!"); }, "/#E9#7F#1F~!"},
        {"name empty", [] { return std::make_unique<TPdfName>(); }, "/"},
    };
    for (const auto& c : cases) {
        auto object = c.Make();
        // A direct object appears in its container as its value, which is what InPlace collects
        // here.
        EXPECT_EQ(InPlace(*object), c.Expected) << c.Label;
    }
}

// Document information and bookmark titles are text strings: PDFDocEncoding where it has every
// character (Latin-1 text keeps its bytes), FE FF and UTF-16BE otherwise, escaped alike.
TEST(PdfText, IsWrittenInPdfDocEncodingOrElseInUtf16)
{
    using namespace std::string_literals;
    // Expected strings with a zero byte carry the s suffix, since a plain literal would end at
    // that byte. Some literals are split, as in "\xF1" "ez", because a hex escape would otherwise
    // swallow the following e as another digit.
    const struct {
        const char* Label;
        std::string Value;
        std::string Expected;
    } cases[] = {
        {"Latin-1", "Zoë Ångström-Ñúñez", "(Zo\xEB \xC5ngstr\xF6m-\xD1\xFA\xF1" "ez)"},
        {"euro (WinAnsi 128 reads as a bullet)", "5 €", "(5 \xA0)"},
        {"bullet", "• ok", "(\x80 ok)"},
        {"L with stroke", "Łucja", "(\x95ucja)"},
        {"accents at 24 to 31", "˘˜", "(\x18\x1F)"},
        {"beyond PDFDocEncoding", "Wiś", "(\xFE\xFF\x00W\x00i\x01\x5B)"s},
        {"escapes inside UTF-16", "(ś)\r", "(\xFE\xFF\x00\\(\x01\x5B\x00\\)\x00\\r)"s},
        {"CJK", "李", "(\xFE\xFFgN)"},
        {"beyond U+FFFF", "😀", "(\xFE\xFF\xD8\x3D\xDE\x00)"s},
        {"no-break space (PDFDocEncoding 160 is the euro)", "a\u00A0" "b", "(\xFE\xFF\x00" "a\x00\xA0\x00" "b)"s},
        {"DEL", "\x7F", "(\xFE\xFF\x00\x7F)"s},
        {"malformed UTF-8", "a\xFF" "b", "(a?b)"},
    };
    // Worked cases: 李 is U+674E, so its two bytes are 67 4E, which read as gN. The emoji U+1F600
    // becomes the surrogate pair D83D DE00. In "(ś)\r" the bracket is the unit 00 28, and the
    // backslash goes between its two bytes, directly before 28. A malformed byte is replaced by a
    // question mark and does not force UTF-16.
    for (const auto& c : cases) {
        TPdfText text(c.Value);
        EXPECT_EQ(InPlace(text), c.Expected) << c.Label;
    }
}

TEST(PdfObject, KindFollowsTheObjectNumber)
{
    // Without a manager and without a number the dictionary starts at -1, which counts as direct.
    TPdfDictionary dictionary(nullptr);
    EXPECT_EQ(dictionary.ObjectType(), otDirectObject);
    EXPECT_EQ(dictionary.ObjectNumber(), -1);
    EXPECT_EQ(dictionary.GenerationNumber(), 0);
    EXPECT_EQ(InPlace(dictionary), "<<\r\n>>");

    // Zero is still direct; the test shows the change to indirect with a positive number.
    dictionary.SetObjectNumber(0);
    EXPECT_EQ(dictionary.ObjectType(), otDirectObject);

    dictionary.SetObjectNumber(5);
    EXPECT_EQ(dictionary.ObjectType(), otIndirectObject);
    // From here on the same object has two forms: a short reference where it is used, and the
    // numbered definition holding the value.
    EXPECT_EQ(InPlace(dictionary), "5 0 R");
    EXPECT_EQ(Definition(dictionary), "5 0 obj\r\n<<\r\n>>\r\nendobj\r\n");
}

TEST(PdfObject, NumberedDefinitionOfADirectObjectIsRefused)
{
    TPdfNumber number(3);
    TPdfMemoryStream stream;
    // Caught by hand instead of with EXPECT_THROW, because the message is checked too.
    try {
        number.WriteValueToStream(stream);
        FAIL() << "no error";
    } catch (const EPdfInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "internal error wrong object type");
    }
    // The refusal comes before the first byte, so a failed call leaves no half-written object in
    // the stream.
    EXPECT_EQ(stream.Size(), 0u);
}

TEST(PdfVirtualObject, IsAReferenceFromBirthAndCannotBeMadeWithoutANumber)
{
    // The number given is that of the object referred to, so the written form is 12 0 R although
    // no manager is involved.
    auto reference = TPdfVirtualObject::CreateVirtual(12);
    EXPECT_EQ(reference->ObjectType(), otVirtualObject);
    EXPECT_EQ(InPlace(*reference), "12 0 R");
    // Unlike the dictionary above, whose kind follows its number, a reference keeps its kind even
    // at 0.
    reference->SetObjectNumber(0);
    EXPECT_EQ(reference->ObjectType(), otVirtualObject);

    try {
        // Create takes no number, and a reference without one would point nowhere, so it throws
        // instead of returning an object.
        TPdfVirtualObject::Create();
        FAIL() << "no error";
    } catch (const EError& e) {
        EXPECT_STREQ(e.what(), "virtualObject must be create by CreateVirtual method.");
    }
}

TEST(PdfArray, WritesItemsEachFollowedByASpace)
{
    EXPECT_EQ(InPlace(*TPdfArray::CreateArray(nullptr)), "[]");
    // The space follows the last item too, hence "1 ]" and not "1]". An empty array has no space
    // at all.
    EXPECT_EQ(InPlace(*TPdfArray::CreateNumArray(nullptr, {0, 1})), "[0 1 ]");

    auto outer = TPdfArray::CreateArray(nullptr);
    outer->AddItem(TPdfName::CreateName("PDF"));
    outer->AddItem(TPdfArray::CreateNumArray(nullptr, {-1}));
    outer->AddItem(TPdfDictionary::CreateDictionary(nullptr));
    // Nested containers are written by the same rule, so the inner array ends in "-1 ]" and the
    // dictionary brings its own line breaks.
    EXPECT_EQ(InPlace(*outer), "[/PDF [-1 ] <<\r\n>> ]");
}

TEST(PdfArray, StoresADirectObjectOnceAndAnIndirectOneAsAFreshReferenceEachTime)
{
    TPdfXref xref;
    auto* page = xref.Register(TPdfDictionary::CreateDictionary(&xref));
    auto array = TPdfArray::CreateArray(&xref);

    auto* name = array->AddItem(TPdfName::CreateName("X"));
    // The array already owns this name. Storing the same pointer a second time would give it two
    // owners, so the call adds nothing.
    array->AddItem(name);
    array->AddItem(page);
    // The page belongs to the table, so the array may refer to it repeatedly and makes a separate
    // reference for each call.
    array->AddItem(page);
    auto* reference = array->AddItem(TPdfVirtualObject::CreateVirtual(1));
    // A reference object the array already holds is treated like the direct name: handing it back
    // adds no item. The total is one name, two page references and this one, which makes 4.
    array->AddItem(reference);

    EXPECT_EQ(array->GetItemCount(), 4);
    EXPECT_EQ(InPlace(*array), "[/X 1 0 R 1 0 R 1 0 R ]");
    EXPECT_EQ(array->GetItems(1), page) << "references resolve through the manager";
    // Storing references leaves the page itself unchanged; it stays the indirect object that the
    // table owns.
    EXPECT_EQ(page->ObjectType(), otIndirectObject);
}

TEST(PdfArray, ResolvesReferencesOnlyWithAManagerAndFindsNamesThroughThem)
{
    TPdfXref xref;
    auto* flate = xref.Register(TPdfName::CreateName("FlateDecode"));

    auto bound = TPdfArray::CreateArray(&xref);
    bound->AddItem(TPdfNumber::CreateNumber(1));
    bound->AddItem(flate);
    // The stored item is a reference, so FindName has to resolve it before comparing, and it
    // returns the registered name itself. The comparison is case-sensitive.
    EXPECT_EQ(bound->FindName("FlateDecode"), flate);
    EXPECT_EQ(bound->FindName("flatedecode"), nullptr);

    auto unbound = TPdfArray::CreateArray(nullptr);
    unbound->AddItem(flate);
    // With no manager there is nowhere to look up object 1, so reading gives null and the name
    // search passes over the item.
    EXPECT_EQ(unbound->GetItems(0), nullptr);
    EXPECT_EQ(unbound->FindName("FlateDecode"), nullptr);
    // Writing needs only the number, so the reference still comes out correctly.
    EXPECT_EQ(InPlace(*unbound), "[1 0 R ]");
}

TEST(PdfArray, RefusesBadItemsAndIndexes)
{
    auto array = TPdfArray::CreateNumArray(nullptr, {7});
    EXPECT_THROW(array->GetItems(1), EError);
    // With one item only index 0 is valid; one past the end and a negative index throw alike.
    EXPECT_THROW(array->GetItems(-1), EError);
    // The cast picks the raw-pointer overload, as a bare nullptr could also convert to a
    // unique_ptr.
    EXPECT_THROW(array->AddItem(static_cast<TPdfObject*>(nullptr)), EPdfInvalidValue);
    // A direct object handed over by pointer would have no owner.
    TPdfNumber loose(1);
    EXPECT_THROW(array->AddItem(&loose), EPdfInvalidOperation);
    // None of the refused calls may leave a trace: the array still holds just the 7.
    EXPECT_EQ(InPlace(*array), "[7 ]");
}

TEST(PdfDictionary, WritesEntriesInInsertionOrderOnePerLine)
{
    auto dictionary = TPdfDictionary::CreateDictionary(nullptr);
    dictionary->AddItem("Type", TPdfName::CreateName("Font"));
    dictionary->AddItem("Subtype", TPdfName::CreateName("Type1"));
    EXPECT_EQ(InPlace(*dictionary), "<<\r\n/Type /Font\r\n/Subtype /Type1\r\n>>");

    auto nested = TPdfDictionary::CreateDictionary(nullptr);
    // AddItem returns the stored array, so it is filled after the dictionary has taken ownership
    // of it.
    nested->AddItem("Kids", TPdfArray::CreateArray(nullptr))->AddItem(TPdfBoolean::CreateBoolean(true));
    nested->AddItem("A B", std::move(dictionary));
    // Keys follow the same escaping as name values, so "A B" becomes /A#20B. The moved dictionary
    // has no number and is therefore written out in full.
    EXPECT_EQ(InPlace(*nested), "<<\r\n/Kids [true ]\r\n/A#20B <<\r\n/Type /Font\r\n/Subtype /Type1\r\n>>\r\n>>");
}

TEST(PdfDictionary, ReAddingAKeyMovesItToTheEndAndFreesTheOldValue)
{
    bool firstFreed = false;
    auto dictionary = TPdfDictionary::CreateDictionary(nullptr);
    dictionary->AddItem("A", std::make_unique<TProbe>(firstFreed));
    dictionary->AddItem("B", TPdfNumber::CreateNumber(2));
    // The old A is removed and the new one appended, so the order changes from A, B to B, A
    // instead of the value being swapped in place.
    dictionary->AddItem("A", TPdfNumber::CreateNumber(3));

    EXPECT_TRUE(firstFreed);
    EXPECT_EQ(InPlace(*dictionary), "<<\r\n/B 2\r\n/A 3\r\n>>");

    bool removedFreed = false;
    dictionary->AddItem("C", std::make_unique<TProbe>(removedFreed));
    dictionary->RemoveItem("C");
    // Removing a key that is not there does nothing and does not throw.
    dictionary->RemoveItem("absent");
    EXPECT_TRUE(removedFreed);
    // B and the second A remain, as C was added and removed again.
    EXPECT_EQ(dictionary->GetItemCount(), 2);
}

TEST(PdfDictionary, InternalEntriesAreFoundButNeverWritten)
{
    auto dictionary = TPdfDictionary::CreateDictionary(nullptr);
    dictionary->AddItem("Type", TPdfName::CreateName("Page"));
    // Internal entries let code keep working data beside the PDF entries without it reaching the
    // file.
    dictionary->AddInternalItem("Widths", TPdfArray::CreateNumArray(nullptr, {278, 556}));
    dictionary->AddInternalItem("Count", TPdfNumber::CreateNumber(4));

    EXPECT_EQ(InPlace(*dictionary), "<<\r\n/Type /Page\r\n>>");
    ASSERT_NE(dictionary->PdfArrayByName("Widths"), nullptr);
    EXPECT_EQ(dictionary->PdfNumberByName("Count")->Value(), 4);
    // Internal entries count and take an index like others: Type is 0, Widths 1 and Count 2. Code
    // that walks the items has to test IsInternal itself.
    EXPECT_EQ(dictionary->GetItemCount(), 3);
    EXPECT_TRUE(dictionary->GetItems(2)->IsInternal());
    EXPECT_EQ(dictionary->GetItems(2)->GetKey(), "Count");
}

TEST(PdfDictionary, LookupsAreCaseSensitiveAndTyped)
{
    auto dictionary = TPdfDictionary::CreateDictionary(nullptr);
    dictionary->AddItem("Type", TPdfName::CreateName("Pages"));
    dictionary->AddItem("Count", TPdfNumber::CreateNumber(1));
    dictionary->AddItem("Scale", TPdfReal::CreateReal(0.5));
    dictionary->AddItem("Title", TPdfText::CreateText("t"));

    EXPECT_EQ(dictionary->ValueByName("type"), nullptr);
    EXPECT_EQ(dictionary->ValueByName("Missing"), nullptr);
    EXPECT_EQ(dictionary->PdfNameByName("Type")->Value(), "Pages");
    // A lookup of the wrong type gives null, not an error, so a caller must check the result
    // before using it.
    EXPECT_EQ(dictionary->PdfNumberByName("Type"), nullptr);
    // Numbers are not converted: an integer entry is not found as a real.
    EXPECT_EQ(dictionary->PdfRealByName("Count"), nullptr);
    EXPECT_DOUBLE_EQ(dictionary->PdfRealByName("Scale")->Value(), 0.5);
    EXPECT_EQ(dictionary->PdfDictionaryByName("Title"), nullptr);
    EXPECT_EQ(dictionary->PdfArrayByName("Count"), nullptr);
    EXPECT_EQ(_GetTypeOf(dictionary.get()), "Pages");
    // A null dictionary is accepted here and has the empty type.
    EXPECT_EQ(_GetTypeOf(nullptr), "");
    // Four entries give the valid indexes 0 to 3.
    EXPECT_THROW(dictionary->GetItems(4), EError);
}

TEST(PdfDictionary, StoresIndirectValuesAsReferencesResolvedThroughTheManager)
{
    TPdfXref xref;
    // Takes number 1, so that the dictionary below gets 2 and the expected reference differs from
    // the first object.
    xref.Register(TPdfNull::Create());
    auto* pages = xref.Register(TPdfDictionary::CreateDictionary(&xref));

    auto bound = TPdfDictionary::CreateDictionary(&xref);
    bound->AddItem("Pages", pages);
    EXPECT_EQ(InPlace(*bound), "<<\r\n/Pages 2 0 R\r\n>>");
    EXPECT_EQ(bound->PdfDictionaryByName("Pages"), pages);
    // The raw entry shows what is really stored, a reference, while the lookup by name above
    // returns the object behind it.
    EXPECT_EQ(bound->GetItems(0)->Value()->ObjectType(), otVirtualObject);

    auto unbound = TPdfDictionary::CreateDictionary(nullptr);
    unbound->AddItem("Pages", pages);
    // As with arrays, a dictionary without a manager cannot resolve the reference and reports the
    // key as having no value.
    EXPECT_EQ(unbound->ValueByName("Pages"), nullptr);
}

TEST(PdfDictionary, AnEntryWithoutAValueIsRefusedAfterTheOldEntryIsGone)
{
    auto dictionary = TPdfDictionary::CreateDictionary(nullptr);
    dictionary->AddItem("A", TPdfNumber::CreateNumber(1));
    dictionary->AddItem("B", TPdfNumber::CreateNumber(2));
    try {
        // The old entry A is removed before the missing value is noticed, so the caller loses it
        // although the call fails.
        dictionary->AddItem("A", static_cast<TPdfObject*>(nullptr));
        FAIL() << "no error";
    } catch (const EPdfInvalidValue& e) {
        EXPECT_STREQ(e.what(), "internal error. wrong object.");
    }
    EXPECT_THROW(dictionary->AddInternalItem("B", std::unique_ptr<TPdfObject>()), EPdfInvalidValue);
    // Both failed calls took their old entries with them: A through AddItem and B through
    // AddInternalItem.
    EXPECT_EQ(dictionary->GetItemCount(), 0);
    EXPECT_THROW(TPdfDictionaryElement::Create("K", nullptr), EPdfInvalidValue);

    // Handing the dictionary's own direct value back by pointer must not free it first.
    auto* value = dictionary->AddItem("C", TPdfNumber::CreateNumber(3));
    // This refusal has to come before the removal. Otherwise the entry's old value would be freed
    // while the argument still points to it.
    EXPECT_THROW(dictionary->AddItem("C", value), EPdfInvalidOperation);
    EXPECT_EQ(InPlace(*dictionary), "<<\r\n/C 3\r\n>>");
}

TEST(PdfStream, UncompressedStreamIsWrittenWithItsLength)
{
    TPdfXref xref;
    // Six placeholders use up the numbers 1 to 6, which makes the stream object 7.
    for (int i = 0; i < 6; ++i)
        xref.Register(TPdfNull::Create());
    auto* stream = xref.Register(TPdfStream::CreateStream(&xref));
    stream->Stream().Write("0 0 m 1 1 l\n");

    // The content is 11 characters and a line feed, so Length is 12. The second line feed, before
    // endstream, is a separator and is not counted.
    EXPECT_EQ(Definition(*stream), "7 0 obj\r\n<<\r\n/Length 12\r\n/Filter []\r\n>>\r\nstream\r\n0 0 m 1 1 l\n"
                                   "\nendstream\r\nendobj\r\n");
    EXPECT_EQ(stream->Attributes()->PdfNumberByName("Length")->Value(), 12);
}

TEST(PdfStream, FlateDecodeStreamInflatesBackToTheUnchangedContent)
{
    auto stream = TPdfStream::CreateStream(nullptr);
    std::string content;
    for (int i = 0; i < 200; ++i)
        content += "BT /F0 10 Tf 20 " + std::to_string(i) + " Td (Hola) Tj ET\n";
    stream->Stream().Write(content);
    stream->Attributes()->PdfArrayByName("Filter")->AddItem(TPdfName::CreateName("FlateDecode"));
    stream->Attributes()->AddItem("Subtype", TPdfName::CreateName("Form"));

    // The stream has no number, so InPlace gives its whole body. Writing it twice shows that
    // compression works on the side: the content is not replaced by its compressed form, and the
    // output repeats.
    const std::string first = InPlace(*stream);
    const std::string second = InPlace(*stream);
    EXPECT_EQ(first, second);
    EXPECT_EQ(stream->Stream().Bytes(), content);

    // Read after writing, because Length is the compressed size and is known only then.
    const int length = stream->Attributes()->PdfNumberByName("Length")->Value();
    const std::string head = "<<\r\n/Length " + std::to_string(length) + "\r\n/Filter [/FlateDecode ]\r\n/Subtype /Form\r\n>>"
                             "\r\nstream\r\n";
    ASSERT_THAT(first, testing::StartsWith(head));
    ASSERT_THAT(first, testing::EndsWith("\nendstream"));
    // What is left after cutting off the head and the 10 bytes of "\nendstream" is the compressed
    // data.
    const std::string data = first.substr(head.size(), first.size() - head.size() - 10);
    EXPECT_EQ(static_cast<int>(data.size()), length);
    EXPECT_LT(length, static_cast<int>(content.size()));
    EXPECT_EQ(static_cast<unsigned char>(data[0]), 0x78) << "zlib header";
    EXPECT_EQ(static_cast<unsigned char>(data[1]), 0xDA) << "best compression";
    EXPECT_EQ(Inflate(data), content);
}

TEST(PdfStream, EmptyCompressedStreamIsStillValidZlibData)
{
    auto image = TPdfImage::CreateStream(nullptr);
    image->Attributes()->PdfArrayByName("Filter")->AddItem(TPdfName::CreateName("FlateDecode"));
    const std::string written = InPlace(*image);
    const int length = image->Attributes()->PdfNumberByName("Length")->Value();
    // The first match is the opening keyword, since endstream comes later in the text. Adding 8
    // skips "stream" and its CR LF.
    const std::size_t start = written.find("stream\r\n") + 8;
    // Even without content, zlib data has a header and a checksum. Writing zero bytes would leave
    // a reader with a stream it cannot inflate.
    EXPECT_EQ(Inflate(std::string_view(written).substr(start, static_cast<std::size_t>(length))), "");
}

TEST(PdfBinary, WritesItsBytesWithNothingAround)
{
    TPdfBinary binary;
    EXPECT_EQ(InPlace(binary), "");
    // The explicit length of 4 keeps the leading zero byte, at which a plain C string would end.
    binary.Stream().Write(std::string_view("\0<>\xFF", 4));
    EXPECT_EQ(InPlace(binary), std::string("\0<>\xFF", 4));
}

TEST(PdfMemoryStream, OverwritesAtItsPositionAndZeroFillsGaps)
{
    TPdfMemoryStream stream;
    stream.Write("abcdef");
    stream.SetPosition(2);
    // Five bytes from position 2 replace "cdef" and add one more, so the size grows from 6 to 7
    // and the position ends there.
    stream.Write("XYZWV");
    EXPECT_EQ(stream.Bytes(), "abXYZWV");
    EXPECT_EQ(stream.Position(), 7u);
    // Moving past the end is allowed. The gap is filled when the next byte arrives: positions 7
    // and 8 become zero and the mark lands at 9, giving 10 bytes.
    stream.SetPosition(9);
    stream.WriteChar('!');
    EXPECT_EQ(stream.Bytes(), std::string("abXYZWV\0\0!", 10));
    stream.SetSize(3);
    // Shrinking pulls the position back from 10 to the new end. Left where it was, the next write
    // would create a gap of zeros.
    EXPECT_EQ(stream.Position(), 3u);
    // An empty string changes neither size nor position, so the "d" goes directly after "abX".
    _WriteString("", stream);
    _WriteString("d", stream);
    EXPECT_EQ(stream.Bytes(), "abXd");
}
