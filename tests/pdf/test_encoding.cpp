// The text and number encoders: WinAnsi conversion, string escapes, numbers for page content,
// PDF dates and space counting.
#include "PdfTypes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>

namespace {

// The texts are std::string and not plain pointers so that a case can hold a zero byte, given with
// an explicit length.
struct TTextCase {
    const char* Label;
    std::string Input;
    std::string Expected;
};

} // namespace

// One replacement stands for each UTF-16 code unit without a byte, so U+1F600, a surrogate pair,
// gives two. Malformed input gives one per rejected sequence, and a valid byte after a broken one
// is kept: C3 followed by z becomes "?z".
TEST(WinAnsi, ConvertsUtf8AndReplacesWhatHasNoByte)
{
    const TTextCase cases[] = {
        {"ascii", "Hola 123", "Hola 123"},
        {"latin-1", "a\xC3\xB1o \xC3\xA9\xC3\xBF", "a\xF1o \xE9\xFF"},
        {"no-break space", "\xC2\xA0", "\xA0"},
        {"euro", "\xE2\x82\xAC", "\x80"},
        {"bullet, trademark, Y diaeresis", "\xE2\x80\xA2\xE2\x84\xA2\xC5\xB8", "\x95\x99\x9F"},
        {"Greek omega", "\xCE\xA9", "?"},
        {"C1 control U+0081", "\xC2\x81", "?"},
        {"above U+FFFF, one per code unit", "x\xF0\x9F\x98\x80y", "x??y"},
        {"stray continuation byte", "a\x80z", "a?z"},
        {"lead byte cut by an ascii byte", "a\xC3z", "a?z"},
        {"truncated at the end", "ab\xE2\x82", "ab?"},
        {"overlong slash", "\xC0\xAF", "??"},
        {"overlong three-byte", "\xE0\x80\xAF", "?"},
        {"encoded surrogate", "\xED\xA0\x80", "?"},
        {"invalid lead byte", "\xFF", "?"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_UTF8ToWinAnsi(c.Input, '?'), c.Expected) << c.Label;
    // The replacement is the caller's choice and touches only the omega; the euro sign still
    // becomes byte 80.
    EXPECT_EQ(_UTF8ToWinAnsi("\xCE\xA9\xE2\x82\xAC", '*'), "*\x80");
}

// The C1 codes 0x80 and 0x9F are replaced, not passed through, because Windows-1252 uses those
// bytes for other characters. Each half of a surrogate pair is replaced separately.
TEST(WinAnsi, MapsCodeUnitsLikeWindows1252)
{
    const struct {
        char16_t Unit;
        unsigned char Byte;
    } cases[] = {
        {u'A', 'A'}, {0x00, 0x00}, {0x7F, 0x7F}, {0xA0, 0xA0}, {0xFF, 0xFF},     {0x20AC, 0x80}, {0x201A, 0x82},
        {0x2022, 0x95}, {0x2122, 0x99}, {0x017E, 0x9E}, {0x0178, 0x9F}, {0x0080, '#'}, {0x009F, '#'}, {0x0100, '#'},
        {0xD83D, '#'},  {0xDE00, '#'},
    };
    // The cast makes bytes from 0x80 up compare as positive numbers where char is signed.
    for (const auto& c : cases)
        EXPECT_EQ(static_cast<unsigned char>(CP1252(c.Unit, '#')), c.Byte) << std::hex << int(c.Unit);
}

// Escaping works on the converted bytes. The omega first becomes "?", and then the parenthesis
// after it gets its backslash.
TEST(EscapeText, EscapesDelimitersAndControlBytesAfterConversion)
{
    const TTextCase cases[] = {
        {"parentheses and backslash", "a(b)\\c", "a\\(b\\)\\\\c"},
        {"CR and LF", "1\r\n2", "1\\r\\n2"},
        {"tab, backspace, form feed", "\t\b\f", "\\t\\b\\f"},
        {"other control bytes pass", std::string("\x00\x1B", 2), std::string("\x00\x1B", 2)},
        {"WinAnsi bytes pass", "a\xC3\xB1o\xE2\x82\xAC", "a\xF1o\x80"},
        {"unconvertible becomes ?", "\xCE\xA9(", "?\\("},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_EscapeText(c.Input), c.Expected) << c.Label;
}

TEST(FloatToStrR, RoundsToHundredthsWithHalvesUp)
{
    const struct {
        long double Value;
        const char* Expected;
    } cases[] = {
        {0.125L, "0.13"},  {-0.125L, "-0.12"}, {-1.0L, "-1"},   {-1.234L, "-1.23"},  {-1.236L, "-1.24"},
        {12.0L, "12"},     {2.5L, "2.5"},      {100.0L, "100"}, {1.5L, "1.5"},       {0.004L, "0"},
        {-0.004L, "0"},    {0.0L, "0"},        {0.05L, "0.05"}, {-0.005L, "0"},      {842.0L, "842"},
        {1234567.891L, "1234567.89"}, {static_cast<long double>(595.28f), "595.28"},
        {static_cast<long double>(0.1f), "0.1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_FloatToStrR(c.Value), c.Expected) << static_cast<double>(c.Value);
}

TEST(FloatToStrR, NonFiniteValuesDoNotBreakTheContent)
{
    EXPECT_EQ(_FloatToStrR(std::numeric_limits<long double>::quiet_NaN()), "0");
    EXPECT_EQ(_FloatToStrR(std::numeric_limits<long double>::infinity()), "0");
    EXPECT_EQ(_FloatToStrReal(std::numeric_limits<double>::quiet_NaN()), "0");
    EXPECT_EQ(_FloatToStrReal(-0.0), "0");
    // _FloatToStrReal is not limited to hundredths. It writes all digits out because PDF numbers
    // have no exponent form.
    EXPECT_EQ(_FloatToStrReal(1e-7), "0.0000001");
    EXPECT_EQ(_FloatToStrReal(-1.5e20), "-150000000000000000000");
}

TEST(Locale, NumbersUseAPointUnderACommaDecimalLocale)
{
    const char* names[] = {"es_ES.UTF-8", "es_ES.utf8", "de_DE.UTF-8", "de_DE.utf8"};
    const char* chosen = nullptr;
    // Systems spell the same locale differently, and setlocale returns null, changing nothing, for
    // a name that is not installed.
    for (const char* name : names)
        if (std::setlocale(LC_ALL, name) != nullptr) {
            chosen = name;
            break;
        }
    if (chosen == nullptr)
        GTEST_SKIP() << "no comma-decimal locale (es_ES.UTF-8) is installed";
    const std::locale previous = std::locale::global(std::locale(chosen));
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    EXPECT_STREQ(probe, "1,5") << "the locale really uses a comma";

    auto dictionary = TPdfDictionary::CreateDictionary(nullptr);
    dictionary->AddItem("Scale", TPdfReal::CreateReal(1.5));
    // AddItem returns the array just added, so the number goes inside it and the nested writer is
    // tested too.
    dictionary->AddItem("Box", TPdfArray::CreateArray(nullptr))->AddItem(TPdfReal::CreateReal(-595.28));
    TPdfMemoryStream stream;
    dictionary->WriteToStream(stream);
    const std::string content = _FloatToStrR(2.5L) + " " + _FloatToStrR(-0.125L);

    // Both results were produced under the comma locale. It is put back before they are compared
    // so that later tests do not inherit it.
    std::locale::global(previous);
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(stream.Bytes(), "<<\r\n/Scale 1.5\r\n/Box [-595.28 ]\r\n>>");
    EXPECT_EQ(content, "2.5 -0.12");
}

// The argument 12345.5 is the same in every case and must not show in the result. Milliseconds are
// cut, not rounded: 7:05:09.999 gives 070509.
TEST(PdfDate, CarriesTheMomentOfTheCallNotTheArgument)
{
    const struct {
        TDateTime Now;
        const char* Expected;
    } cases[] = {
        {EncodeDateTime(2024, 1, 31, 23, 59, 59, 0), "D:20240131235959"},
        {EncodeDateTime(2000, 2, 29, 0, 0, 0, 0), "D:20000229000000"},
        {EncodeDateTime(1999, 12, 31, 7, 5, 9, 999), "D:19991231070509"},
        {EncodeDateTime(1899, 12, 30, 12, 0, 0, 0), "D:18991230120000"},
    };
    for (const auto& c : cases) {
        SetClockForTesting([&] { return c.Now; });
        EXPECT_EQ(_DateTimeToPdfDate(12345.5), c.Expected);
    }
    // The last clock refers to an entry of the local table, so it must be replaced before the test
    // returns.
    SetClockForTesting({});
}

// Tabs and no-break spaces do not count. A lead byte cut short, as in C3 followed by a space, must
// not swallow that space.
TEST(SpaceCount, CountsOnlyTheSpaceCharacter)
{
    const struct {
        std::string Text;
        int Count;
    } cases[] = {
        {"a b  c", 3}, {"", 0}, {"\t\xC2\xA0", 0}, {" a\xC3\xB1o ", 2}, {"\xC3 ", 1}, {"\xF0\x9F\x98\x80 ", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(_GetSpcCount(c.Text), c.Count) << c.Text;
}
