// The printable items of a report page: labels, text blocks and pictures.
#pragma once

#include "PRPage.h"
#include "PdfCanvas.h"
#include "PictureLoader.h"

#include <QStringList>

#include <limits>

#include <string>
#include <vector>

// Registered PDF font names by TPRFontName, and the screen fonts of the preview.
inline constexpr const char* PDFFONT_CLASS_NAMES[] = {"FixedWidth", "Arial", "Times-Roman"};
inline constexpr const char* PDFFONT_CLASS_BOLD_NAMES[] = {"FixedWidth-Bold", "Arial-Bold", "Times-Bold"};
inline constexpr const char* PDFFONT_CLASS_ITALIC_NAMES[] = {"FixedWidth-Italic", "Arial-Italic", "Times-Italic"};
inline constexpr const char* PDFFONT_CLASS_BOLDITALIC_NAMES[] = {"FixedWidth-BoldItalic", "Arial-BoldItalic",
                                                                 "Times-BoldItalic"};
inline constexpr const char* ITEM_FONT_NAMES[] = {"Courier New", "Arial", "Times New Roman"};

// Font, colour and spacing settings shared by the text items.
class TPRCustomLabel : public TPRItem {
    Q_OBJECT
    Q_PROPERTY(int FontColor READ FontColor WRITE SetFontColor)
    Q_PROPERTY(TPRFontName FontName READ FontName WRITE SetFontName)
    Q_PROPERTY(float FontSize READ FontSize WRITE SetFontSize)
    Q_PROPERTY(bool FontBold READ FontBold WRITE SetFontBold)
    Q_PROPERTY(bool FontItalic READ FontItalic WRITE SetFontItalic)
    Q_PROPERTY(bool FontUnderline READ FontUnderline WRITE SetFontUnderline)
    Q_PROPERTY(float CharSpace READ CharSpace WRITE SetCharSpace)
    Q_PROPERTY(float WordSpace READ WordSpace WRITE SetWordSpace)

public:
    using enum PRTypes::TPRFontName;

    explicit TPRCustomLabel(QWidget* AOwner = nullptr);

    int FontColor() const { return FFontColor; }
    TPRFontName FontName() const { return FFontName; }
    float FontSize() const { return FFontSize; }
    bool FontBold() const { return FFontBold; }
    bool FontItalic() const { return FFontItalic; }
    bool FontUnderline() const { return FFontUnderline; }
    float CharSpace() const { return FCharSpace; }
    float WordSpace() const { return FWordSpace; }

    // A colour above 0x0FFFFFFF raises; negative values (system colours) pass.
    void SetFontColor(int Value);
    void SetFontName(TPRFontName Value);
    // Sizes of 0 or less are ignored; so are NaN and infinities in every numeric setting.
    void SetFontSize(float Value);
    void SetFontBold(bool Value);
    void SetFontItalic(bool Value);
    void SetFontUnderline(bool Value);
    void SetCharSpace(float Value);
    // Negative word spacing is ignored.
    void SetWordSpace(float Value);

    // The registered PDF font for the family, bold and italic settings.
    std::string GetFontClassName() const;

    // Text as the report prints it: composed (NFC), so that an accent typed or pasted as a
    // separate mark prints as the composed letter, and without control characters other than
    // tabs and line breaks, which have no glyph and no place on paper.
    static QString PrintableText(const QString& AText);

    // Where the characters of S (as the PDF shows it, see TPdfCanvas::ShownText) fall when the
    // first starts at X, by the PDF metrics (font, fallback fonts, character and word spacing) of
    // APdfCanvas; one entry per character, then the end x. With AMaxX the list ends at the first
    // character that starts beyond it (and that end x).
    static std::vector<double> GlyphPositions(TPdfCanvas* APdfCanvas, const QString& S, int X,
                                              double AMaxX = std::numeric_limits<double>::infinity());
    // Draws S at (X, Y) character by character at those positions; returns the end x. Characters
    // that start beyond AMaxX are not drawn.
    float InternalTextOut(QPainter& Canvas, TPdfCanvas* APdfCanvas, const QString& S, int X, int Y,
                          double AMaxX = std::numeric_limits<double>::infinity()) const;
    // The screen font for drawing onto Canvas: the item's font, sized so that one unit of the
    // painter is one point of the page whatever the resolution of the device (a printer, say).
    QFont PaintFont(const QPainter& Canvas) const;

private:
    void UpdateScreenFont();

    int FFontColor = 0;
    TPRFontName FFontName = fnArial;
    float FFontSize = 12;
    bool FFontBold = false;
    bool FFontItalic = false;
    float FCharSpace = 0;
    bool FFontUnderline = false;
    float FWordSpace = 0;
};

// A single line of text placed in its rectangle.
class TPRLabel : public TPRCustomLabel {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TAlignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(bool Clipping MEMBER FClipping)
    Q_PROPERTY(bool AlignJustified READ AlignJustified WRITE SetAlignJustified)

public:
    using enum PRTypes::TAlignment;

    explicit TPRLabel(QWidget* AOwner = nullptr);

    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    bool Clipping() const { return FClipping; }
    void SetClipping(bool Value) { FClipping = Value; }
    bool AlignJustified() const { return FAlignJustified; }
    void SetAlignJustified(bool Value);

    // Puts font, colour and spacing into a page canvas; a justified label spreads its words
    // over its width.
    void SetCanvasProperties(TPdfCanvas* ACanvas) const;
    // Width of the caption in points as the PDF sets it.
    float GetTextWidth() const;
    // The preview's x of the caption's first character for a caption APdfWidth points wide.
    int PreviewStart(float APdfWidth) const;

    void Print(TPRCanvas* ACanvas, const TRect& ARect) override;
    void PaintContent(QPainter& Canvas) override;

private:
    QString FCaption;
    // The caption as the PDF writer takes it, converted once when it is set rather than on
    // every print and repaint.
    std::string FCaptionUtf8;
    TAlignment FAlignment = taLeftJustify;
    bool FClipping = false;
    bool FAlignJustified = false;
};

// A block of lines with its own leading and optional word wrapping.
class TPRText : public TPRCustomLabel {
    Q_OBJECT
    Q_PROPERTY(float Leading READ Leading WRITE SetLeading)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(QStringList Lines READ GetLines WRITE SetLines)

public:
    explicit TPRText(QWidget* AOwner = nullptr);

    float Leading() const { return FLeading; }
    // Negative leading is ignored.
    void SetLeading(float Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);

    // Callers that change the list in place call update() afterwards.
    QStringList& GetLines() { return FLines; }
    const QStringList& GetLines() const { return FLines; }
    void SetLines(const QStringList& Value);
    // The lines joined by CR LF, without trailing characters of code 32 or less.
    QString GetText() const;

    // One line of the preview: drawn from x 0 at Top, relative to the item.
    struct TLine {
        std::string Text;
        int Top = 0;
    };
    // The preview's line breaks: sets the block's font and spacing on the measuring canvas and
    // walks the words as the PDF block layout does, up to the last line that fits. Only what
    // can show is measured: lines below the block are never reached, and without word wrap the
    // words past the right edge are skipped (such a line keeps its start and its line break).
    std::vector<TLine> LayoutLines(TPdfCanvas* ACanvas) const;

    // How many lines the printed block holds before it drops the rest: its first line, and every
    // further line whose top stays at least one font size above the bottom.
    int LinesThatFit() const;
    // Paragraphs broken into lines that each print whole in the block's width with the block's
    // font and spacing, measured by the PDF canvas: a paragraph that fits stays as it is; one that
    // does not breaks between words (the blanks at a break are dropped), and a word wider than
    // the block is split where it reaches the edge. Needs the block on a page.
    QStringList WrapLines(const QStringList& AParagraphs) const;

    void Print(TPRCanvas* ACanvas, const TRect& ARect) override;
    void PaintContent(QPainter& Canvas) override;

protected:
    void Paint(QPainter& Canvas) override;

private:
    // The block's font, leading and spacing on a page canvas, as its preview measures them.
    void SetCanvasProperties(TPdfCanvas* ACanvas) const;
    // The block's text as printed: made again only when the lines changed.
    const std::string& PrintedText();

    bool FWordWrap = false;
    float FLeading = 14;
    QStringList FLines;
    // A page printed again and again (one report page per patient record, say) lays its block
    // out once; the caches hold the last text and layout and are checked on every print.
    QStringList FPrintedLines;
    std::string FPrintedText;
    TPdfTextBlockCache FLayoutCache;
};

// A picture printed as an image XObject, stretched, proportional or at natural size.
class TPRImage : public TPRItem {
    Q_OBJECT
    Q_PROPERTY(QString PictureResource READ PictureResource WRITE SetPictureResource)
    Q_PROPERTY(bool SharedImage MEMBER FSharedImage)
    Q_PROPERTY(bool Stretch READ Stretch WRITE SetStretch)
    Q_PROPERTY(bool Proportional READ Proportional WRITE SetProportional)

public:
    explicit TPRImage(QWidget* AOwner = nullptr);

    const TLoadedPicture& Picture() const { return FPicture; }
    // Takes a copy of a plain bitmap (or an empty picture, which empties the item); any other
    // kind raises and leaves the picture as it was.
    virtual void SetPicture(const TLoadedPicture& Value);
    // Loads a picture of any supported format from a file or resource path, as a window
    // description does; an empty path empties the picture.
    void SetPictureResource(const QString& APath);
    const QString& PictureResource() const { return FPictureResource; }

    bool SharedImage() const { return FSharedImage; }
    void SetSharedImage(bool Value) { FSharedImage = Value; }
    bool Stretch() const { return FStretch; }
    void SetStretch(bool Value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool AValue);
    float GetScaleX() const { return FScaleX > 0 ? FScaleX : 1.0f; }
    float GetScaleY() const { return FScaleY > 0 ? FScaleY : 1.0f; }

    // The largest size of the picture's aspect ratio that fits into AWidth x AHeight.
    void CalcProportionalBounds(int& AWidth, int& AHeight) const;

    void Print(TPRCanvas* ACanvas, const TRect& ARect) override;
    void PaintContent(QPainter& Canvas) override;

protected:
    void Paint(QPainter& Canvas) override;

private:
    bool HasPicture() const { return !FPicture.Image.isNull(); }
    std::string RegisterImage(class TPdfDoc* ADoc) const;

    TLoadedPicture FPicture;
    QString FPictureResource;
    bool FSharedImage = true;
    bool FStretch = true;
    bool FProportional = false;
    float FScaleX = 1.0f;
    float FScaleY = 1.0f;
};
