// A report page printed again and again into one document, with its items changed between the
// prints: every page must be what newly made items in the same state print at that point of the
// document, whatever the items kept from their earlier prints. (The page canvas carries some text
// state from page to page, so the newly made items print into a document with the same history.)
#include "print_fixture.h"

#include "PdfCanvas.h"

#include <functional>

namespace {

struct ReprintedPage {
    TPRPage page;
    TPRLayoutPanel* panel = new TPRLayoutPanel(&page);
    TPRLabel* label = new TPRLabel(panel);
    TPRText* text = new TPRText(panel);
    ReprintedPage()
    {
        page.resize(760, 842);
        panel->setGeometry(48, 16, 664, 652);
        label->setGeometry(48, 24, 392, 30);
        label->SetCaption(QStringLiteral("Nombre del Paciente: Ana"));
        text->setGeometry(48, 112, 300, 200);
        text->GetLines() << QStringLiteral("Estatura:   160 cms        Edad:       30")
                         << QStringLiteral("Sexo:       Femenino     Complexión: Delgada") << QStringLiteral(" ");
    }
};

std::string PageContent(PrintedDocument& doc)
{
    return std::string(doc.Doc().GetCanvas()->Contents()->Stream().View());
}

} // namespace

TEST(ReportReprint, EveryPageIsWhatNewlyMadeItemsPrint)
{
    struct Step {
        const char* Name;
        std::function<void(ReprintedPage&)> Change;
    };
    const Step steps[] = {
        {"as composed", [](ReprintedPage&) {}},
        {"unchanged", [](ReprintedPage&) {}},
        {"a line changed in place", [](ReprintedPage& p) { p.text->GetLines()[0] = QStringLiteral("Estatura:   161 cms"); }},
        {"a line added", [](ReprintedPage& p) { p.text->GetLines() << QStringLiteral("Nota: control en un mes"); }},
        {"the same text set again", [](ReprintedPage& p) { p.text->SetLines(QStringList(p.text->GetLines())); }},
        {"word wrap", [](ReprintedPage& p) { p.text->SetWordWrap(true); }},
        {"font size", [](ReprintedPage& p) { p.text->SetFontSize(10); }},
        {"leading", [](ReprintedPage& p) { p.text->SetLeading(20); }},
        {"character spacing", [](ReprintedPage& p) { p.text->SetCharSpace(0.5f); }},
        {"bold", [](ReprintedPage& p) { p.text->SetFontBold(true); }},
        {"moved", [](ReprintedPage& p) { p.text->setGeometry(60, 130, 250, 150); }},
        {"underlined", [](ReprintedPage& p) { p.text->SetFontUnderline(true); }},
        {"caption", [](ReprintedPage& p) { p.label->SetCaption(QStringLiteral("Nombre del Paciente: Eva")); }},
        {"all lines removed", [](ReprintedPage& p) { p.text->GetLines().clear(); }},
    };
    ReprintedPage page;
    PrintedDocument document;
    PrintedDocument reference;
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        SCOPED_TRACE(steps[k].Name);
        steps[k].Change(page);
        document.Print(page.page);
        ReprintedPage fresh;
        for (std::size_t j = 0; j <= k; ++j)
            steps[j].Change(fresh);
        reference.Print(fresh.page);
        EXPECT_EQ(PageContent(document), PageContent(reference));
    }
    document.SaveAndCheck("reprinted_pages.pdf");
}
