// The words of a PDF page with their boxes, and whether a text's words are all there in order:
// pdftotext's view of a written report, for tests of where things land.
#pragma once

#include "pdf_tools.h"

#include <QRectF>
#include <QRegularExpression>
#include <QString>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

// A word of a page and its box in points from the top left, as pdftotext -bbox reports them.
struct WordBox {
    QString Text;
    QRectF Box;
};

inline std::vector<WordBox> WordBoxes(const std::filesystem::path& file, int page)
{
    const std::string pageArg = std::to_string(page);
    const ToolResult bbox = RunTool("pdftotext -bbox -f " + pageArg + " -l " + pageArg + " '" + file.string() + "' -");
    EXPECT_EQ(bbox.ExitCode, 0) << bbox.Output;
    static const std::regex word(
        R"re(<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re");
    std::vector<WordBox> boxes;
    for (auto it = std::sregex_iterator(bbox.Output.begin(), bbox.Output.end(), word); it != std::sregex_iterator();
         ++it) {
        QString text = QString::fromStdString((*it)[5]);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        const double x0 = std::stod((*it)[1]), y0 = std::stod((*it)[2]), x1 = std::stod((*it)[3]), y1 = std::stod((*it)[4]);
        boxes.push_back({text, QRectF(QPointF(x0, y0), QPointF(x1, y1))});
    }
    return boxes;
}

// The first word of `words` that `text` does not hold after the words before it; empty when all
// are there in order. A word longer than a line may come back split across lines.
inline QString FirstMissingInOrder(const std::string& text, const QString& words)
{
    std::string joined = text;
    std::erase(joined, '\n');
    std::size_t at = 0;
    for (const QString& word : words.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        const std::string bytes = word.toStdString();
        if (word.size() > 60) {
            if (joined.find(bytes) == std::string::npos)
                return word;
            continue;
        }
        at = text.find(bytes, at);
        if (at == std::string::npos)
            return word;
        at += bytes.size();
    }
    return {};
}

// Every word inside `page` (points from the top left), and no two standing on each other:
// neighbouring words may touch.
inline void ExpectWordsInsideAndApart(const std::vector<WordBox>& words, const QRectF& page)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        EXPECT_TRUE(page.contains(words[i].Box)) << words[i].Text.toStdString();
        for (std::size_t j = i + 1; j < words.size(); ++j) {
            const QRectF both = words[i].Box.intersected(words[j].Box);
            EXPECT_FALSE(both.width() > 0.5 && both.height() > 2)
                << words[i].Text.toStdString() << " / " << words[j].Text.toStdString();
        }
    }
}
