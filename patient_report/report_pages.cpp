// The report's text pages (the body wrapped and cut into pages, its headings in bold), the
// patient's line fitted beside the date, and the file name a save proposes.
#include "patient_report.h"

#include "patient_dates.h"
#include "ui_report_sheet.h"

#include "PReport.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::StringLiterals;

void AddTextPages(TPatientReport& AReport, const QStringList& AParagraphs, const QList<qsizetype>& AHeadings,
                  qsizetype AKeepFrom)
{
    TPRText* text = AReport.Sheet().PRText1;
    QStringList lines = text->WrapLines(AParagraphs);
    const auto blank = [](const QString& line) {
        return std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() <= 32; });
    };
    // A heading is one line of its own in bold, on a label over the block's line, which is left
    // blank: the block prints in one font.
    struct THeading {
        qsizetype Line;
        TPRLabel* Label;
    };
    std::vector<THeading> headings;
    for (const qsizetype paragraph : AHeadings) {
        if (paragraph < 0 || paragraph >= AParagraphs.size())
            continue;
        const qsizetype line = text->WrapLines(AParagraphs.mid(0, paragraph)).size();
        if (line >= lines.size() || blank(lines[line]))
            continue;
        auto* label = new TPRLabel(text->parentWidget());
        label->setObjectName(u"PRHeading%1"_s.arg(headings.size() + 1));
        label->SetFontName(text->FontName());
        label->SetFontSize(text->FontSize());
        label->SetFontBold(true);
        label->SetCharSpace(text->CharSpace());
        label->SetWordSpace(text->WordSpace());
        label->SetCaption(lines[line]);
        label->SetPrintable(false);
        lines[line].clear();
        headings.push_back({line, label});
    }
    qsizetype used = lines.size();
    while (used > 0 && blank(lines[used - 1]))
        --used;
    const qsizetype perPage = std::max<qsizetype>(1, text->LinesThatFit());
    // The closing block starts a page of its own rather than break, where it fits on one.
    qsizetype keepLine = -1;
    if (AKeepFrom > 0 && AKeepFrom < AParagraphs.size()) {
        keepLine = text->WrapLines(AParagraphs.mid(0, AKeepFrom)).size();
        if (used - keepLine > perPage)
            keepLine = -1;
    }
    qsizetype start = 0;
    do {
        // The last page also takes the blank lines at the end, which print nothing.
        qsizetype count = used - start > perPage ? perPage : lines.size() - start;
        if (start + count < used && keepLine > start && keepLine < start + count)
            count = keepLine - start;
        std::vector<THeading> onPage;
        for (const THeading& heading : headings)
            if (heading.Line >= start && heading.Line < start + count)
                onPage.push_back({heading.Line - start, heading.Label});
        AReport.AddPage([text, pageLines = lines.mid(start, count), onPage](bool AShown) {
            if (AShown)
                text->SetLines(pageLines);
            text->SetPrintable(AShown);
            for (const THeading& heading : onPage) {
                if (AShown) {
                    const QRect block = text->geometry();
                    const int top = block.y() + static_cast<int>(std::lround(text->Leading() * heading.Line));
                    heading.Label->setGeometry(block.x(), top, block.width(),
                                               static_cast<int>(std::ceil(text->Leading())));
                }
                heading.Label->SetPrintable(AShown);
            }
        });
        start += count;
    } while (start < used);
}

QStringList FitPatientLine(Ui::TReportSheet& AReport, const QString& ACaption)
{
    constexpr float kFloorSize = 9;
    // Blank room kept between the name and the date.
    constexpr int kGap = 8;
    TPRLabel& label = *AReport.PRLabel2;
    TPRText& block = *AReport.PRText2;
    label.SetCaption(ACaption);
    const int room = AReport.PRLabel3->x() - label.x() - kGap;
    for (float size = label.FontSize(); size >= kFloorSize; --size) {
        label.SetFontSize(size);
        if (label.GetTextWidth() <= static_cast<float>(room))
            return {};
    }

    label.SetCaption(QString());
    block.setGeometry(label.x(), label.y(), room, block.height());
    QStringList lines = block.WrapLines({ACaption});
    QStringList body;
    if (const int holds = block.LinesThatFit(); lines.size() > holds) {
        lines = lines.mid(0, holds);
        QString& last = lines.last();
        const auto withEllipsis = [&last] {
            QString shown = last;
            while (!shown.isEmpty() && shown.back() == u' ')
                shown.chop(1);
            return shown + u'…';
        };
        while (!last.isEmpty() && block.WrapLines({withEllipsis()}).size() > 1) {
            last.chop(last.size() >= 2 && last.back().isLowSurrogate() ? 2 : 1);
        }
        last = withEllipsis();
        body = {ACaption, u" "_s};
    }
    block.SetLines(lines);
    block.SetPrintable(true);
    return body;
}

QString ProposedReportFileName(const QString& APatientName, std::optional<TDateTime> ADate)
{
    // The visit's day, as " aaaa-mm-dd", so the reports of one patient sort by date.
    const QString day = ADate ? u" "_s + MomentOf(*ADate).date().toString(Qt::ISODate) : QString();
    // A file name holds at most 255 bytes on the usual file systems; the extension takes 4.
    const qsizetype kBaseBytes = 255 - 4 - day.size();
    QString base;
    qsizetype bytes = 0;
    const QString name = APatientName.trimmed();
    for (qsizetype i = 0; i < name.size(); ++i) {
        QChar c = name[i];
        // Characters that a file name cannot hold on one system or another.
        if (c.unicode() < 32 || c.unicode() == 127 || QStringView(u"/\\:*?\"<>|").contains(c))
            c = u'_';
        const bool pair = c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate();
        const qsizetype length = pair ? 4 : c.unicode() < 0x80 ? 1 : c.unicode() < 0x800 ? 2 : 3;
        if (bytes + length > kBaseBytes)
            break;
        bytes += length;
        base += c;
        if (pair)
            base += name[++i];
    }
    // No leading dot (it would hide the file) and no trailing dot or blank (some systems drop them).
    while (base.startsWith(u'.'))
        base.remove(0, 1);
    while (!base.isEmpty() && (base.back() == u'.' || base.back() == u' '))
        base.chop(1);
    if (base.isEmpty())
        base = u"Reporte"_s;
    return base + day + u".pdf"_s;
}
