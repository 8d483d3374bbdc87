// Text placement on a page with arbitrary text, rectangle, font, size, spacing, leading, scaling,
// word wrap, alignment, clipping and underline, then the whole document saved.
//
// Input record (little endian; missing bytes read as zero):
//   0      flags: bit 0 word wrap, bit 1 clipping, bit 2 underline, bits 3-4 alignment
//          (0 left, 1 right, 2 and 3 centre), bit 5 rectangle as raw floats, bit 6 virtual
//          document (measuring only), bit 7 compressed page content
//   1      font: index into the twelve standard fonts
//   2-3    font size, 1/64 pt          4-5   character spacing, signed, 1/64 pt
//   6-7    word spacing, 1/64 pt       8-9   leading, 1/64 pt
//   10-11  horizontal scaling, percent
//   12-27  Left, Top, Right, Bottom: signed 1/256 pt, or raw floats (flag bit 5)
//   28-    the text (UTF-8 or not)
//
// Values out of range are refused by the setters with EError; that is documented behaviour and
// the run goes on with the values that were accepted. Crashes, sanitizer reports, time-outs and
// the broken properties below are findings.
//
// With FUZZ_SAVE_DIR set, every saved document is also written there (1.pdf, 2.pdf, ...), so a
// corpus can be replayed once and the files checked with independent readers such as qpdf.
#include "PdfDoc.h"
#include "PdfFallbackFonts.h"
#include "PdfFonts.h"
#include "sanitizer_options.h"

#include <array>
#include <bit>
#include <fstream>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::array<const char*, 12> kFonts = {
    "FixedWidth",  "FixedWidth-Bold", "FixedWidth-BoldItalic", "FixedWidth-Italic",
    "Arial",       "Arial-Bold",      "Arial-BoldItalic",      "Arial-Italic",
    "Times-Roman", "Times-Bold",      "Times-Italic",          "Times-BoldItalic",
};

constexpr std::size_t kHeaderSize = 28;

class Reader {
public:
    explicit Reader(std::string_view header) : FHeader(header) {}
    std::uint8_t U8(std::size_t at) const { return at < FHeader.size() ? static_cast<std::uint8_t>(FHeader[at]) : 0; }
    std::uint16_t U16(std::size_t at) const { return static_cast<std::uint16_t>(U8(at) | U8(at + 1) << 8); }
    std::int16_t I16(std::size_t at) const { return static_cast<std::int16_t>(U16(at)); }
    std::uint32_t U32(std::size_t at) const { return U16(at) | static_cast<std::uint32_t>(U16(at + 2)) << 16; }

private:
    std::string_view FHeader;
};

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

// Runs one step; a documented error only ends that step.
template <class F>
void Try(F&& step)
{
    try {
        step();
    } catch (const EError&) {
    }
}

// A PDF string's body ("a\(b" is "a(b"), from `at` just after its "(" to its ")"; `at` ends past it.
std::string Unescaped(std::string_view line, std::size_t& at)
{
    std::string text;
    for (; at < line.size() && line[at] != ')'; ++at) {
        if (line[at] != '\\' || at + 1 == line.size()) {
            text.push_back(line[at]);
            continue;
        }
        switch (const char c = line[++at]) {
        case 'r': text.push_back('\r'); break;
        case 'n': text.push_back('\n'); break;
        case 't': text.push_back('\t'); break;
        case 'b': text.push_back('\b'); break;
        case 'f': text.push_back('\f'); break;
        default: text.push_back(c); break;
        }
    }
    ++at;
    return text;
}

// The text that each "(...) Tj" and "[(...) n (...)] TJ" operator of a piece of page content
// shows, unescaped; a TJ array's numbers (the tab stops) add no characters.
std::vector<std::string> ShownTexts(std::string_view content)
{
    std::vector<std::string> shown;
    std::size_t start = 0;
    while (start < content.size()) {
        std::size_t end = content.find('\n', start);
        if (end == std::string_view::npos)
            end = content.size();
        const std::string_view line = content.substr(start, end - start);
        start = end + 1;
        constexpr std::string_view kTj = ") Tj";
        constexpr std::string_view kArray = "] TJ";
        if (line.size() >= 1 + kTj.size() && line.front() == '(' && line.substr(line.size() - kTj.size()) == kTj) {
            std::size_t at = 1;
            shown.push_back(Unescaped(line.substr(0, line.size() - kTj.size() + 1), at));
        } else if (line.size() >= 1 + kArray.size() && line.front() == '[' &&
                   line.substr(line.size() - kArray.size()) == kArray) {
            const std::string_view body = line.substr(1, line.size() - 1 - kArray.size());
            std::string text;
            for (std::size_t at = 0; at < body.size();) {
                if (body[at] == '(')
                    text += Unescaped(body, ++at);
                else if (body[at] == '<')
                    Fail("a standard font's TJ array holds a hexadecimal string");
                else
                    ++at;  // a number or a blank between the strings
            }
            shown.push_back(std::move(text));
        }
    }
    return shown;
}

// The bytes a line of WinAnsi text shows: tabs are the array's numbers, not characters.
std::string WithoutTabs(std::string text)
{
    std::erase(text, '\t');
    return text;
}

std::string_view ContentSince(const TPdfCanvas& canvas, std::size_t from)
{
    const TPdfStream* contents = canvas.Contents();
    return contents ? contents->Stream().View().substr(from) : std::string_view();
}

std::size_t ContentSize(const TPdfCanvas& canvas) { return canvas.Contents() ? canvas.Contents()->Stream().Size() : 0; }

const char* gSaveDir = nullptr;
int gSaved = 0;

void KeepFile(std::string_view file)
{
    if (!gSaveDir)
        return;
    std::ofstream out(std::string(gSaveDir) + "/" + std::to_string(++gSaved) + ".pdf", std::ios::binary);
    out.write(file.data(), static_cast<std::streamsize>(file.size()));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    PdfRegisterStandardFonts();
    // A fixed clock keeps runs repeatable and the dates cheap.
    SetClockForTesting([] { return EncodeDateTime(2024, 1, 31, 23, 59, 59, 0); });
    gSaveDir = std::getenv("FUZZ_SAVE_DIR");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const Reader header(input.substr(0, std::min(size, kHeaderSize)));
    const std::string_view text = size > kHeaderSize ? input.substr(kHeaderSize) : std::string_view();

    const std::uint8_t flags = header.U8(0);
    const bool wordWrap = flags & 0x01;
    const bool clipping = flags & 0x02;
    const bool underline = flags & 0x04;
    const auto alignment = static_cast<TPdfAlignment>(std::min((flags >> 3) & 0x03, 2));
    const bool rawRect = flags & 0x20;
    const bool virtualDoc = flags & 0x40;
    const bool compressed = flags & 0x80;

    const char* fontName = kFonts[header.U8(1) % kFonts.size()];
    const float fontSize = header.U16(2) / 64.0f;
    const float charSpace = header.I16(4) / 64.0f;
    const float wordSpace = header.U16(6) / 64.0f;
    const float leading = header.U16(8) / 64.0f;
    const std::uint16_t scaling = header.U16(10);
    std::array<float, 4> edges{};
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const std::uint32_t bits = header.U32(12 + 4 * i);
        edges[i] = rawRect ? std::bit_cast<float>(bits) : static_cast<float>(static_cast<std::int32_t>(bits) / 256.0);
    }
    const TPdfRect rect = _PdfRect(edges[0], edges[1], edges[2], edges[3]);

    TPdfDoc doc;
    doc.SetCompressionMethod(compressed ? cmFlateDecode : cmNone);
    if (virtualDoc) {
        doc.SetVirtualMode();
    } else {
        doc.NewDoc();
        doc.AddPage();
    }
    TPdfCanvas& canvas = *doc.GetCanvas();

    Try([&] { canvas.SetFont(fontName, fontSize); });
    Try([&] { canvas.SetCharSpace(charSpace); });
    Try([&] { canvas.SetWordSpace(wordSpace); });
    Try([&] { canvas.SetLeading(leading); });
    Try([&] { canvas.Attribute()->SetHorizontalScaling(scaling); });
    canvas.Attribute()->FFontUnderline = underline;

    // A single line (no CR LF, no wrapping) is shown cut to the rectangle: exactly the
    // characters that MeasureText lets fit, less at most the one character above U+FFFF that
    // would be split.
    // Text beyond Windows-1252 is shown in runs of several fonts; the checks of the shown bytes
    // below hold for text that one literal string carries.
    const bool winAnsi = _IsWinAnsiText(text);
    const bool singleLine = winAnsi && !wordWrap && !text.empty() && text.find("\r\n") == std::string_view::npos;
    std::size_t before = ContentSize(canvas);
    Try([&] { canvas.MultilineTextRect(rect, text, wordWrap); });
    if (singleLine && canvas.Contents() && !canvas.IsVirtual()) {
        const std::vector<std::string> shown = ShownTexts(ContentSince(canvas, before));
        if (shown.size() != 1)
            Fail("a single line was not shown exactly once");
        const auto fitting = static_cast<std::size_t>(canvas.MeasureText(text, rect.Right - rect.Left));
        // Counted in characters shown: the tabs among the fitting ones are numbers in the array.
        const std::string winAnsiText = _UTF8ToWinAnsi(text, '?');
        const std::size_t most = WithoutTabs(winAnsiText.substr(0, fitting)).size();
        const std::size_t least = WithoutTabs(winAnsiText.substr(0, fitting > 0 ? fitting - 1 : 0)).size();
        if (shown.front().size() > most || shown.front().size() < least)
            Fail("the shown part of a line is not the part that fits the rectangle");
    }

    before = ContentSize(canvas);
    Try([&] { canvas.TextRect(rect, text, alignment, clipping); });
    if (winAnsi && canvas.Contents() && !canvas.IsVirtual()) {
        const std::vector<std::string> shown = ShownTexts(ContentSince(canvas, before));
        if (shown.size() != 1 || shown.front() != WithoutTabs(_UTF8ToWinAnsi(text, '?')))
            Fail("TextRect did not show the whole text once");
    }

    Try([&] {
        TPdfMemoryStream file;
        doc.SaveToStream(file);
        if (file.View().substr(0, 8) != "%PDF-1.2" || file.View().find("%%EOF") == std::string_view::npos)
            Fail("the saved document lacks its header or end marker");
        KeepFile(file.View());
    });
    return 0;
}
