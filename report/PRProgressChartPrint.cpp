#include "PRProgressChart.h"

#include "PRCanvas.h"
#include "PRItems.h"
#include "PdfDoc.h"
#include "PdfErrors.h"

#include <QPainter>

#include <optional>

// The progress chart's drawing: the layout's shapes and texts as PDF operators, and the same
// layout painted on screen.

TPdfCanvas* TPRProgressChart::MeasuringCanvas(const char* AOperation) const
{
    TPdfDoc* doc = GetInternalDoc();
    if (!doc)
        throw EPdfInvalidOperation(std::string(AOperation) + " --the chart is not on a page.");
    return doc->GetCanvas();
}

void TPRProgressChart::Print(TPRCanvas* ACanvas, const TRect& ARect)
{
    TPdfCanvas* canvas = ACanvas->RequirePdfCanvas("Print");
    const TProgressChartLayout layout = Layout(MeasuringCanvas("Print"));
    const TPRPage* page = GetPage();
    const double h = page ? page->height() : canvas->GetPageHeight();
    auto x = [&](const QPointF& p) { return static_cast<float>(ARect.Left + p.x()); };
    auto y = [&](const QPointF& p) { return static_cast<float>(h - ARect.Top - p.y()); };

    // Line width, dash and colours are graphics state: set inside q ... Q, they do not reach
    // the items printed after the chart. The text state is kept by the canvas, so the texts go
    // after Q.
    std::optional<TPdfColor> fill, stroke;
    float lineWidth = 1; // a page's starting values
    bool dashed = false;
    canvas->GSave();
    for (const TProgressChartLayout::TShape& shape : layout.Shapes) {
        if (shape.Kind == TProgressChartLayout::skStroke) {
            if (stroke != shape.Color)
                canvas->SetRGBStrokeColor(*(stroke = shape.Color));
            if (lineWidth != shape.LineWidth)
                canvas->SetLineWidth(lineWidth = shape.LineWidth);
            if (dashed != shape.Dashed) {
                if ((dashed = shape.Dashed))
                    canvas->SetDash({PROGRESS_DASH_ON, PROGRESS_DASH_OFF}, 0);
                else
                    canvas->SetDash({}, 0);
            }
        } else if (fill != shape.Color) {
            canvas->SetRGBFillColor(*(fill = shape.Color));
        }
        const std::vector<QPointF>& p = shape.Points;
        if (shape.Kind == TProgressChartLayout::skFillRect) {
            canvas->Rectangle(x(p[0]), y(p[1]), static_cast<float>(p[1].x() - p[0].x()),
                              static_cast<float>(p[1].y() - p[0].y()));
            canvas->Fill();
            continue;
        }
        canvas->MoveTo(x(p[0]), y(p[0]));
        for (std::size_t i = 1; i < p.size(); ++i)
            canvas->LineTo(x(p[i]), y(p[i]));
        if (shape.Kind == TProgressChartLayout::skFillPolygon || shape.Closed)
            canvas->ClosePath();
        if (shape.Kind == TProgressChartLayout::skFillPolygon)
            canvas->Fill();
        else
            canvas->Stroke();
    }
    canvas->GRestore();

    canvas->SetCharSpace(0);
    canvas->SetWordSpace(0);
    fill.reset();
    for (const TProgressChartLayout::TText& text : layout.Texts) {
        canvas->SetFont(text.Bold ? PROGRESS_BOLD_FONT : PROGRESS_REGULAR_FONT, text.FontSize);
        if (fill != text.Color)
            canvas->SetRGBFillColor(*(fill = text.Color));
        canvas->BeginText();
        canvas->MoveTextPoint(static_cast<float>(ARect.Left) + text.X,
                              static_cast<float>(h - ARect.Top) - text.Baseline);
        canvas->ShowText(text.Text);
        canvas->EndText();
    }
}

void TPRProgressChart::PaintContent(QPainter& Canvas)
{
    TPdfDoc* doc = GetInternalDoc();
    if (!doc)
        return;
    TPdfCanvas* measure = doc->GetCanvas();
    const TProgressChartLayout layout = Layout(measure);

    Canvas.setRenderHint(QPainter::Antialiasing);
    for (const TProgressChartLayout::TShape& shape : layout.Shapes) {
        const QColor color = PRColor(static_cast<std::uint32_t>(shape.Color));
        const QPolygonF points(QList<QPointF>(shape.Points.begin(), shape.Points.end()));
        switch (shape.Kind) {
        case TProgressChartLayout::skFillRect:
            Canvas.fillRect(QRectF(points[0], points[1]), color);
            break;
        case TProgressChartLayout::skFillPolygon:
            Canvas.setPen(Qt::NoPen);
            Canvas.setBrush(color);
            Canvas.drawPolygon(points);
            break;
        case TProgressChartLayout::skStroke: {
            // Butt caps and mitred joins, as a PDF page starts with.
            QPen pen(color, shape.LineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            if (shape.Dashed)
                pen.setDashPattern({PROGRESS_DASH_ON / shape.LineWidth, PROGRESS_DASH_OFF / shape.LineWidth});
            Canvas.setPen(pen);
            Canvas.setBrush(Qt::NoBrush);
            if (shape.Closed)
                Canvas.drawPolygon(points);
            else
                Canvas.drawPolyline(points);
            break;
        }
        }
    }

    // The screen font draws the glyphs where the PDF metrics put them, as the labels do, sized
    // so that one unit of the painter is one point whatever the device's resolution.
    const QPaintDevice* device = Canvas.device();
    const double dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    for (const TProgressChartLayout::TText& text : layout.Texts) {
        QFont font(QString::fromLatin1(ITEM_FONT_NAMES[fnArial]));
        font.setPointSizeF(text.FontSize * 72 / dpi);
        font.setBold(text.Bold);
        Canvas.setFont(font);
        Canvas.setPen(PRColor(static_cast<std::uint32_t>(text.Color)));
        measure->SetFont(text.Bold ? PROGRESS_BOLD_FONT : PROGRESS_REGULAR_FONT, text.FontSize);
        // A character that no font of the PDF has shows as the "?" the page gets.
        const QString s = QString::fromStdString(measure->ShownText(text.Text));
        const std::vector<double> positions = TPRCustomLabel::GlyphPositions(measure, s, 0);
        std::size_t index = 0;
        for (const char32_t c : s.toUcs4())
            Canvas.drawText(QPointF(text.X + positions[index++], text.Baseline), QString::fromUcs4(&c, 1));
    }
}
