#include "PRItems.h"

#include "PRCanvas.h"
#include "PdfCanvas.h"
#include "PdfDoc.h"
#include "PdfErrors.h"
#include "PdfTypes.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The pen for text: the item's colour, or the palette's text colour for a system colour.
QColor TextColor(const QWidget* item, int AColor)
{
    return AColor < 0 ? item->palette().color(QPalette::WindowText) : PRColor(static_cast<std::uint32_t>(AColor));
}

QString TrimTrailingWhiteSpace(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0) {
        const QChar c = text.at(end - 1);
        if (c.unicode() > 32 && !c.isSpace() && c.category() != QChar::Other_Control)
            break;
        --end;
    }
    return text.left(end);
}

bool EndsWith(const std::string& text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TPRCustomLabel

TPRCustomLabel::TPRCustomLabel(QWidget* AOwner) : TPRItem(AOwner)
{
    UpdateScreenFont();
}

void TPRCustomLabel::UpdateScreenFont()
{
    QFont screenFont(QString::fromLatin1(ITEM_FONT_NAMES[FFontName]));
    screenFont.setPointSize(std::max(1, PRRound(FFontSize * 0.75)));
    screenFont.setBold(FFontBold);
    screenFont.setItalic(FFontItalic);
    screenFont.setUnderline(FFontUnderline);
    setFont(screenFont);
}

void TPRCustomLabel::SetFontColor(int Value)
{
    if (Value > 0x0FFFFFFF)
        throw EPdfInvalidValue("the color you selected is not allowed.");
    if (Value == FFontColor)
        return;
    FFontColor = Value;
    update();
}

void TPRCustomLabel::SetFontName(TPRFontName Value)
{
    if (Value == FFontName || Value < fnFixedWidth || Value > fnTimesRoman)
        return;
    FFontName = Value;
    UpdateScreenFont();
    update();
}

// The numeric settings ignore what is not a finite number, as they ignore a size of 0: NaN passes
// every comparison, and neither it nor an infinity is a size or a spacing.
void TPRCustomLabel::SetFontSize(float Value)
{
    if (!std::isfinite(Value) || Value <= 0 || Value == FFontSize)
        return;
    FFontSize = Value;
    UpdateScreenFont();
    update();
}

void TPRCustomLabel::SetFontBold(bool Value)
{
    if (Value == FFontBold)
        return;
    FFontBold = Value;
    UpdateScreenFont();
    update();
}

void TPRCustomLabel::SetFontItalic(bool Value)
{
    if (Value == FFontItalic)
        return;
    FFontItalic = Value;
    UpdateScreenFont();
    update();
}

void TPRCustomLabel::SetFontUnderline(bool Value)
{
    if (Value == FFontUnderline)
        return;
    FFontUnderline = Value;
    UpdateScreenFont();
    update();
}

void TPRCustomLabel::SetCharSpace(float Value)
{
    if (!std::isfinite(Value) || Value == FCharSpace)
        return;
    FCharSpace = Value;
    update();
}

void TPRCustomLabel::SetWordSpace(float Value)
{
    if (!std::isfinite(Value) || Value < 0 || Value == FWordSpace)
        return;
    FWordSpace = Value;
    update();
}

QString TPRCustomLabel::PrintableText(const QString& AText)
{
    const auto dropped = [](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || (u >= 0x7F && u <= 0x9F);
    };
    QString text = AText;
    text.removeIf(dropped);
    // Composing is skipped when there is nothing to compose: most texts are ASCII.
    const bool plain = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
    return plain ? text : text.normalized(QString::NormalizationForm_C);
}

std::string TPRCustomLabel::GetFontClassName() const
{
    if (FFontBold && FFontItalic)
        return PDFFONT_CLASS_BOLDITALIC_NAMES[FFontName];
    if (FFontBold)
        return PDFFONT_CLASS_BOLD_NAMES[FFontName];
    if (FFontItalic)
        return PDFFONT_CLASS_ITALIC_NAMES[FFontName];
    return PDFFONT_CLASS_NAMES[FFontName];
}

// ---------------------------------------------------------------------------------------------
// TPRLabel

TPRLabel::TPRLabel(QWidget* AOwner) : TPRCustomLabel(AOwner) {}

void TPRLabel::SetCaption(const QString& Value)
{
    const QString caption = PrintableText(Value);
    if (caption == FCaption)
        return;
    FCaptionUtf8 = caption.toStdString();
    FCaption = caption;
    update();
}

void TPRLabel::SetAlignment(TAlignment Value)
{
    if (Value == FAlignment || Value < taLeftJustify || Value > taCenter)
        return;
    FAlignment = Value;
    update();
}

void TPRLabel::SetAlignJustified(bool Value)
{
    if (Value == FAlignJustified)
        return;
    FAlignJustified = Value;
    update();
}

void TPRLabel::SetCanvasProperties(TPdfCanvas* ACanvas) const
{
    ACanvas->SetFont(GetFontClassName(), FontSize());
    ACanvas->SetRGBFillColor(FontColor());
    ACanvas->SetWordSpace(WordSpace());
    if (!FAlignJustified) {
        ACanvas->SetCharSpace(CharSpace());
        return;
    }
    ACanvas->SetCharSpace(0);
    const std::string text = TrimTrailingWhiteSpace(FCaption).toStdString();
    const float textWidth = ACanvas->TextWidth(text);
    if (const int spaces = _GetSpcCount(text); spaces > 0)
        ACanvas->SetWordSpace((static_cast<float>(width()) - textWidth) / static_cast<float>(spaces));
}

float TPRLabel::GetTextWidth() const
{
    TPdfDoc* doc = GetInternalDoc();
    if (!doc)
        throw EPdfInvalidOperation("GetTextWidth --the label is not on a page.");
    TPdfCanvas* canvas = doc->GetCanvas();
    SetCanvasProperties(canvas);
    return canvas->TextWidth(FCaptionUtf8);
}

void TPRLabel::Print(TPRCanvas* ACanvas, const TRect& ARect)
{
    if (FCaption.isEmpty())
        return;
    SetCanvasProperties(ACanvas->RequirePdfCanvas("Print"));
    ACanvas->TextRect(ARect, FCaptionUtf8, FAlignment, FClipping);
}

int TPRLabel::PreviewStart(float APdfWidth) const
{
    if (FAlignment == taRightJustify)
        return width() - PRRound(APdfWidth);
    if (FAlignment == taCenter)
        return PRRound((width() - APdfWidth) * 0.5);
    return 0;
}

void TPRLabel::PaintContent(QPainter& Canvas)
{
    TPdfDoc* doc = GetInternalDoc();
    if (FCaption.isEmpty() || !doc)
        return;
    TPdfCanvas* canvas = doc->GetCanvas();
    SetCanvasProperties(canvas);
    Canvas.setFont(PaintFont(Canvas));
    Canvas.setPen(TextColor(this, FontColor()));
    InternalTextOut(Canvas, canvas, FCaption, PreviewStart(canvas->TextWidth(FCaptionUtf8)), 0);
}

// ---------------------------------------------------------------------------------------------
// TPRText

TPRText::TPRText(QWidget* AOwner) : TPRCustomLabel(AOwner) {}

void TPRText::SetLeading(float Value)
{
    if (!std::isfinite(Value) || Value < 0 || Value == FLeading)
        return;
    FLeading = Value;
    update();
}

void TPRText::SetWordWrap(bool Value)
{
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    update();
}

void TPRText::SetLines(const QStringList& Value)
{
    FLines.clear();
    FLines.reserve(Value.size());
    for (const QString& line : Value)
        FLines << PrintableText(line);
    update();
}

QString TPRText::GetText() const
{
    QString text;
    for (const QString& line : FLines)
        text += line + QStringLiteral("\r\n");
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).unicode() <= 32)
        --end;
    text.truncate(end);
    return text;
}

void TPRText::Print(TPRCanvas* ACanvas, const TRect& ARect)
{
    TPdfCanvas* canvas = ACanvas->RequirePdfCanvas("Print");
    canvas->SetFont(GetFontClassName(), FontSize());
    canvas->SetRGBFillColor(FontColor());
    canvas->SetCharSpace(CharSpace());
    canvas->SetWordSpace(WordSpace());
    canvas->SetLeading(FLeading);
    canvas->Attribute()->FFontUnderline = FontUnderline();
    const TPRPage* page = GetPage();
    const int h = page ? page->height() : canvas->GetPageHeight();
    const TPdfRect rect{static_cast<float>(ARect.Left), static_cast<float>(h - ARect.Top),
                        static_cast<float>(ARect.Right), static_cast<float>(h - ARect.Bottom)};
    canvas->MultilineTextRect(rect, PrintedText(), FWordWrap, FLayoutCache);
}

const std::string& TPRText::PrintedText()
{
    // The lines are compared rather than tracked: callers change the list in place. Both start
    // empty, and the text of no lines is empty.
    if (FPrintedLines != FLines) {
        FPrintedText = GetText().toStdString();
        FPrintedLines = FLines;
    }
    return FPrintedText;
}

void TPRText::SetCanvasProperties(TPdfCanvas* ACanvas) const
{
    ACanvas->SetFont(GetFontClassName(), FontSize());
    ACanvas->SetLeading(FLeading);
    ACanvas->SetWordSpace(WordSpace());
    ACanvas->SetCharSpace(CharSpace());
}

std::vector<TPRText::TLine> TPRText::LayoutLines(TPdfCanvas* ACanvas) const
{
    SetCanvasProperties(ACanvas);

    std::vector<TLine> lines;
    TRect r{0, 0, width(), height()};
    // Every entry of the list starts a line of its own, so the entries below the last line that
    // can show change nothing that shows; one more than that ends the walk at the bottom.
    qsizetype needed = FLines.size();
    if (const int step = PRRound(FLeading); step > 0) {
        const double shown = std::floor((height() - static_cast<double>(FontSize())) / step) + 1;
        needed = std::min<qsizetype>(needed, static_cast<qsizetype>(std::max(1.0, shown)) + 1);
    }
    std::string text;
    for (qsizetype n = 0; n < needed; ++n)
        text += FLines[n].toStdString() + "\r\n";
    const auto size = static_cast<int>(text.size());
    int i = 1;
    std::string line = ACanvas->GetNextWord(text, i);
    float x = ACanvas->TextWidth(line) + static_cast<float>(r.Left);
    if (EndsWith(line, " "))
        x += WordSpace();
    while (i <= size) {
        bool forcedBreak = false;
        if (line.size() >= 2 && EndsWith(line, "\r\n")) {
            line.resize(line.size() - 2);
            forcedBreak = true;
        } else if (!FWordWrap && x > static_cast<float>(r.Right)) {
            // Without word wrap the rest of this paragraph starts beyond the right edge: it is
            // never drawn, so the walk goes straight to the paragraph's line break.
            const std::size_t lineBreak = text.find("\r\n", static_cast<std::size_t>(i - 1));
            if (lineBreak == std::string::npos)
                break;
            i = static_cast<int>(lineBreak) + 3;
            line += "\r\n";
            continue;
        }
        std::string word = ACanvas->GetNextWord(text, i);
        float wordWidth = ACanvas->TextWidthAt(word, x - static_cast<float>(r.Left));
        if ((FWordWrap && x + wordWidth > static_cast<float>(r.Right)) || forcedBreak) {
            if (!line.empty())
                lines.push_back({std::move(line), r.Top});
            line.clear();
            r.Top += PRRound(FLeading);
            if (static_cast<float>(r.Top) > static_cast<float>(r.Bottom) - FontSize())
                return lines;
            x = static_cast<float>(r.Left);
            if (word.find('\t') != std::string::npos)
                wordWidth = ACanvas->TextWidth(word);
        }
        x += wordWidth;
        if (EndsWith(word, " "))
            x += WordSpace();
        line += word;
    }
    if (!line.empty())
        lines.push_back({std::move(line), r.Top});
    return lines;
}

int TPRText::LinesThatFit() const
{
    // The printed block's own rule (one leading down per line, stop once the top comes within a
    // font size of the bottom), in PDF coordinates and single precision, as it prints.
    constexpr int unlimited = std::numeric_limits<int>::max();
    if (FLeading <= 0)
        return unlimited;
    const TPRPage* page = GetPage();
    const int pageHeight = page ? page->height() : height();
    const int top = page ? mapTo(page, QPoint(0, 0)).y() : 0;
    float rectTop = static_cast<float>(pageHeight - top);
    const auto rectBottom = static_cast<float>(pageHeight - (top + height()));
    int count = 1;
    for (;;) {
        rectTop -= FLeading;
        if (rectTop < rectBottom + FontSize() || count == unlimited)
            return count;
        ++count;
    }
}

namespace {

// Whether the text prints whole in AWidth: the block shows as many characters as MeasureText
// finds, and MeasureText adds up every advance, which is TextWidth and the one character
// spacing that TextWidth leaves out.
bool PrintsWhole(TPdfCanvas* ACanvas, QStringView AText, float AWidth)
{
    return ACanvas->TextWidth(AText.toUtf8().toStdString()) + ACanvas->Attribute()->CharSpace() <= AWidth;
}

// The length of the longest start of AText that prints whole, at least one character, never
// splitting a surrogate pair. Searched by doubling, then halving, so a long word costs about
// its own length times the logarithm of a line's.
qsizetype FittingStart(TPdfCanvas* ACanvas, QStringView AText, float AWidth)
{
    const qsizetype length = AText.size();
    qsizetype fits = 0;
    qsizetype tooLong = length + 1;
    for (qsizetype probe = 16; probe < length; probe *= 2) {
        if (!PrintsWhole(ACanvas, AText.left(probe), AWidth)) {
            tooLong = probe;
            break;
        }
        fits = probe;
    }
    if (tooLong > length && PrintsWhole(ACanvas, AText, AWidth))
        return length;
    tooLong = std::min(tooLong, length);
    while (tooLong - fits > 1) {
        const qsizetype middle = fits + (tooLong - fits) / 2;
        if (PrintsWhole(ACanvas, AText.left(middle), AWidth))
            fits = middle;
        else
            tooLong = middle;
    }
    if (fits > 0 && fits < length && AText[fits].isLowSurrogate())
        --fits;
    if (fits == 0)
        fits = length > 1 && AText[0].isHighSurrogate() ? 2 : 1;
    return fits;
}

qsizetype SkipBlanks(QStringView text, qsizetype pos)
{
    while (pos < text.size() && text[pos] == u' ')
        ++pos;
    return pos;
}

qsizetype SkipWord(QStringView text, qsizetype pos)
{
    while (pos < text.size() && text[pos] != u' ')
        ++pos;
    return pos;
}

void WrapParagraph(TPdfCanvas* ACanvas, QStringView AParagraph, float AWidth, QStringList& ALines)
{
    QString line;
    bool started = false;
    qsizetype pos = 0;
    while (pos < AParagraph.size()) {
        const qsizetype wordStart = SkipBlanks(AParagraph, pos);
        const qsizetype wordEnd = SkipWord(AParagraph, wordStart);
        if (wordStart == wordEnd)
            break; // only the paragraph's trailing blanks are left
        const QStringView word = AParagraph.mid(wordStart, wordEnd - wordStart);
        if (started) {
            QString longer = line;
            longer += AParagraph.mid(pos, wordEnd - pos);
            pos = wordEnd;
            if (PrintsWhole(ACanvas, longer, AWidth)) {
                line = std::move(longer);
                continue;
            }
            ALines << line;
        }
        // A new line starts with the word; the first keeps the paragraph's indentation.
        QString start = started ? QString() : AParagraph.left(wordStart).toString();
        start += word;
        pos = wordEnd;
        while (!PrintsWhole(ACanvas, start, AWidth)) {
            const qsizetype fits = FittingStart(ACanvas, start, AWidth);
            ALines << start.left(fits);
            start.remove(0, fits);
        }
        line = std::move(start);
        started = true;
    }
    if (started)
        ALines << line;
}

} // namespace

QStringList TPRText::WrapLines(const QStringList& AParagraphs) const
{
    TPdfDoc* doc = GetInternalDoc();
    if (!doc)
        throw EPdfInvalidOperation("WrapLines --the text block is not on a page.");
    TPdfCanvas* canvas = doc->GetCanvas();
    SetCanvasProperties(canvas);
    const auto lineWidth = static_cast<float>(width());
    QStringList lines;
    for (const QString& typed : AParagraphs) {
        const QString paragraph = PrintableText(typed);
        // Blanks past the edge are cut off unseen, so a paragraph whose visible part fits stays
        // exactly as it was typed.
        if (PrintsWhole(canvas, QStringView(TrimTrailingWhiteSpace(paragraph)), lineWidth))
            lines << paragraph;
        else
            WrapParagraph(canvas, paragraph, lineWidth, lines);
    }
    return lines;
}

void TPRText::PaintContent(QPainter& Canvas)
{
    TPdfDoc* doc = GetInternalDoc();
    if (!doc)
        return;
    TPdfCanvas* canvas = doc->GetCanvas();
    const std::vector<TLine> lines = LayoutLines(canvas);
    Canvas.setFont(PaintFont(Canvas));
    Canvas.setPen(TextColor(this, FontColor()));
    for (const TLine& line : lines)
        InternalTextOut(Canvas, canvas, QString::fromStdString(line.Text), 0, line.Top, width());
}

void TPRText::Paint(QPainter& Canvas)
{
    PaintContent(Canvas);
    DrawDottedOutline(Canvas, width(), height(), 0x800000);
}
