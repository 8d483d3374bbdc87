// Destination arrays, the outline tree and the catalog's open action.
#include "document_testing.h"
#include "pdf_object_bytes.h"

#include <gmock/gmock.h>

using namespace document_testing;
using ::testing::HasSubstr;

namespace {

// Each test starts with a document that has outlines and one page. The expected texts rely on the
// resulting numbers: catalog 1, outline root 2, page 5, and 8 for the first entry a test creates.
class OutlinesTest : public DocumentTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before the document is started, and the page can be
        // fetched only after that.
        DocumentTest::SetUp();
        StartDocument(/*useOutlines=*/true);
        Page = Doc.GetCanvas()->GetPage(); // object 5
    }
    TPdfDictionary* Page = nullptr;
};

} // namespace

TEST_F(OutlinesTest, DestinationArraysByType)
{
    struct Case {
        TPdfDestinationType Type;
        std::array<int, 4> Values; // left, top, right, bottom
        float Zoom;
        const char* Expected;
    };
    // A coordinate below -100 is written as null, which tells a reader to keep its current value:
    // -101 gives null, while -100 is still written. Each type picks its own values, so FitH uses
    // the top, FitV the left edge and Fit none. FitR reorders them to left, bottom, right, top, so
    // 10, 800, 300, 20 becomes 10 20 300 800.
    const Case cases[] = {
        {dtXYZ, {10, 800, 0, 0}, 1.5f, "[5 0 R /XYZ 10 800 1.5 ]"},
        {dtXYZ, {-101, -100, 0, 0}, 0, "[5 0 R /XYZ null -100 0 ]"},
        {dtFit, {1, 2, 3, 4}, 0, "[5 0 R /Fit ]"},
        {dtFitB, {1, 2, 3, 4}, 0, "[5 0 R /FitB ]"},
        {dtFitH, {1, 700, 3, 4}, 0, "[5 0 R /FitH 700 ]"},
        {dtFitBH, {1, -200, 3, 4}, 0, "[5 0 R /FitBH null ]"},
        {dtFitV, {50, 2, 3, 4}, 0, "[5 0 R /FitV 50 ]"},
        {dtFitBV, {-500, 2, 3, 4}, 0, "[5 0 R /FitBV null ]"},
        {dtFitR, {10, 800, 300, 20}, 0, "[5 0 R /FitR 10 20 300 800 ]"},
        {dtFitR, {-101, 800, -200, 20}, 0, "[5 0 R /FitR null 20 null 800 ]"},
    };
    for (const Case& c : cases) {
        TPdfDestination destination(&Doc, Page, c.Type);
        for (int i = 0; i < 4; ++i)
            destination.SetElement(i, c.Values[static_cast<std::size_t>(i)]);
        destination.SetZoom(c.Zoom);
        EXPECT_EQ(InPlace(*destination.GetValue()), c.Expected);
        // The bottom value reads back even for types that do not write it.
        EXPECT_EQ(destination.GetElement(3), c.Values[3]);
    }
}

TEST_F(OutlinesTest, NegativeZoomBecomesZeroAndStays)
{
    TPdfDestination destination(&Doc, Page, dtXYZ);
    destination.SetZoom(-1);
    // Left and top were not set and are written as 0, not as null.
    EXPECT_EQ(InPlace(*destination.GetValue()), "[5 0 R /XYZ 0 0 0 ]");
    EXPECT_EQ(destination.Zoom(), 0);
    // Valid indexes are 0 to 3, for left, top, right and bottom.
    EXPECT_THROW(destination.GetElement(4), EPdfInvalidValue);
}

TEST_F(OutlinesTest, EmptyTreeHasOnlyTypeAndCount)
{
    Save();
    TPdfMemoryStream stream;
    Doc.GetOutlineRoot()->Data()->WriteValueToStream(stream);
    // Without children the root has no First or Last, as there is no entry they could refer to.
    EXPECT_EQ(stream.View(), "2 0 obj\r\n<<\r\n/Type /Outlines\r\n/Count 0\r\n>>\r\nendobj\r\n");
}

TEST_F(OutlinesTest, EntriesNeedAParentAndAreNotLinkedByCreation)
{
    try {
        TPdfOutlineEntry::CreateEntry(nullptr);
        FAIL();
    } catch (const EError& error) {
        EXPECT_STREQ(error.what(), "CreateEntry --invalid parent.");
    }
    TPdfOutlineRoot* root = Doc.GetOutlineRoot();
    const int objects = Doc.GetXref()->GetItemCount();
    TPdfOutlineEntry* entry = TPdfOutlineEntry::CreateEntry(root);
    // Creation registers the entry's dictionary at once, so an entry that is never linked still
    // takes an object number.
    EXPECT_EQ(Doc.GetXref()->GetItemCount(), objects + 1);
    EXPECT_EQ(entry->Doc(), &Doc);
    EXPECT_EQ(entry->Parent(), root);
    // The entry knows its parent, but the parent does not know the entry until LinkAsLastChild is
    // called.
    EXPECT_EQ(root->First(), nullptr);
    EXPECT_EQ(root->Count(), 0);
}

TEST_F(OutlinesTest, ClosedEntrySavesANegativeCount)
{
    TPdfOutlineEntry* entry = TPdfOutlineEntry::CreateEntry(Doc.GetOutlineRoot());
    entry->SetTitle("Resultados");
    entry->SetOpened(false);
    entry->SetCount(3);
    entry->Save();
    // The count is kept positive in memory and gets its minus sign on saving, which is how PDF
    // marks a closed item.
    EXPECT_EQ(entry->Data()->PdfNumberByName("Count")->Value(), -3);
    EXPECT_EQ(entry->Data()->PdfTextByName("Title")->Value(), "Resultados");
}

TEST_F(OutlinesTest, LinkedTreeIsSavedWithEveryLink)
{
    TPdfOutlineRoot* root = Doc.GetOutlineRoot();
    // Object numbers follow creation, not linking, so the order of these three lines decides the
    // numbers expected below.
    TPdfOutlineEntry* first = TPdfOutlineEntry::CreateEntry(root);   // object 8
    TPdfOutlineEntry* second = TPdfOutlineEntry::CreateEntry(root);  // object 9
    TPdfOutlineEntry* child = TPdfOutlineEntry::CreateEntry(second); // object 10
    first->SetTitle("Datos del paciente");
    second->SetTitle("Evaluación");
    second->SetOpened(true);
    child->SetTitle("Índice de masa corporal");
    first->LinkAsLastChild();
    second->LinkAsLastChild();
    child->LinkAsLastChild();
    // A second link would put the entry twice among its siblings, so it is refused.
    EXPECT_THROW(child->LinkAsLastChild(), EPdfInvalidOperation);
    TPdfDestination destination(&Doc, Page, dtFit);
    first->SetDest(&destination);

    const std::string file = Save();
    // The root counts what is visible: two entries of its own plus the child of the opened second
    // one, which makes 3.
    EXPECT_EQ(ObjectText(file, 2), "2 0 obj\r\n<<\r\n/Type /Outlines\r\n/Count 3\r\n/First 8 0 R\r\n/Last 9 0 R\r\n>>\r\nendobj\r\n");
    // Links that lead nowhere are left out: the first entry has no Prev, First or Last, and the
    // second below has no Next.
    EXPECT_EQ(ObjectText(file, 8), "8 0 obj\r\n<<\r\n/Count 0\r\n/Title (Datos del paciente)\r\n/Dest [5 0 R /Fit ]\r\n"
                                   "/Next 9 0 R\r\n/Parent 2 0 R\r\n>>\r\nendobj\r\n");
    EXPECT_EQ(ObjectText(file, 9), "9 0 obj\r\n<<\r\n/Count 1\r\n/Title (Evaluaci\xF3n)\r\n/First 10 0 R\r\n/Last 10 0 R\r\n"
                                   "/Prev 8 0 R\r\n/Parent 2 0 R\r\n>>\r\nendobj\r\n");
    EXPECT_THAT(ObjectText(file, 10), HasSubstr("/Title (\xCDndice de masa corporal)\r\n/Parent 9 0 R\r\n"));

    const std::string path = std::string(ORVANTA_TEST_TMP) + "/outlines.pdf";
    WriteFile(path, file);
    const ToolResult check = RunTool("qpdf --check '" + path + "'");
    EXPECT_EQ(check.ExitCode, 0) << check.Output;
    EXPECT_THAT(check.Output, HasSubstr("No syntax or stream encoding errors found"));
    const ToolResult info = RunTool("pdfinfo '" + path + "'");
    EXPECT_EQ(info.ExitCode, 0) << info.Output;
}

TEST_F(OutlinesTest, OpenActionFollowsTheCatalogsDestination)
{
    TPdfDestination destination(&Doc, Page, dtFitH);
    destination.SetTop(842);
    Doc.GetRoot()->SetOpenAction(&destination);
    // FitH takes just the top value, here 842, the one set through SetTop.
    EXPECT_THAT(ObjectText(Save(), 1), HasSubstr("/OpenAction [5 0 R /FitH 842 ]\r\n"));
    Doc.GetRoot()->SetOpenAction(nullptr);
    // Passing null has to remove the entry that the earlier save put into the catalog, not merely
    // stop updating it.
    EXPECT_EQ(ObjectText(Save(), 1).find("OpenAction"), std::string::npos);
}

// Titles are text strings: every reader shows them as given, whatever their script.
TEST_F(OutlinesTest, TitlesReadBackAsGivenByOutlineReaders)
{
    // The titles cover both encodings: the second and third fit PDFDocEncoding, while the ś in the
    // first, the Greek and the Chinese characters need UTF-16.
    const std::vector<std::string> titles = {"Łucja Wiśniewska", "Precio 5 € • IVA", "Zoë Ångström-Ñúñez",
                                             "Ολυμπία Παπαδοπούλου", "李小龍 (notas)"};
    for (const std::string& title : titles) {
        TPdfOutlineEntry* entry = TPdfOutlineEntry::CreateEntry(Doc.GetOutlineRoot());
        entry->SetTitle(title);
        entry->LinkAsLastChild();
    }
    const std::string path = SaveFile("outline_titles.pdf");
    // Two independent readers are asked, so a title that only one of them decodes as intended
    // still fails the test.
    const ToolResult mutool = RunReader("mutool show '" + path + "' outline");
    const ToolResult qpdf = RunReader("qpdf --json --json-key=outlines '" + path + "'");
    for (const std::string& title : titles) {
        EXPECT_THAT(mutool.Output, HasSubstr(title));
        EXPECT_THAT(qpdf.Output, HasSubstr("\"title\": \"" + title + "\""));
    }
}

TEST_F(OutlinesTest, OpeningOrClosingALinkedEntryReachesTheAncestorsCounts)
{
    TPdfOutlineRoot* root = Doc.GetOutlineRoot();
    TPdfOutlineEntry* chapter = TPdfOutlineEntry::CreateEntry(root);
    TPdfOutlineEntry* annex = TPdfOutlineEntry::CreateEntry(root);
    TPdfOutlineEntry* section = TPdfOutlineEntry::CreateEntry(chapter);
    TPdfOutlineEntry* detail = TPdfOutlineEntry::CreateEntry(section);
    // Parents come before their children in this list, so each entry is linked below one that is
    // already in the tree.
    for (TPdfOutlineEntry* entry : {chapter, annex, section, detail})
        entry->LinkAsLastChild();
    // Entries start closed: the root shows its two children only.
    EXPECT_EQ(root->Count(), 2);

    struct Step {
        TPdfOutlineEntry* Entry;
        bool Open;
        int Root, Chapter, Section;
    };
    // An entry's count is what it shows when open, and it is passed up only through open
    // ancestors. Opening the chapter adds its 1 to the root, 2 + 1 = 3. Opening the section makes
    // the chapter 2 and the root 4. Closing the chapter takes its 2 from the root but leaves its
    // own count. Closing the section then lowers the chapter to 1 while the root stays at 2, and
    // reopening the chapter gives 3 again.
    for (const Step& step : {Step{chapter, true, 3, 1, 1}, Step{section, true, 4, 2, 1}, Step{chapter, false, 2, 2, 1},
                             Step{section, false, 2, 1, 1}, Step{chapter, true, 3, 1, 1}}) {
        step.Entry->SetOpened(step.Open);
        EXPECT_EQ(root->Count(), step.Root);
        EXPECT_EQ(chapter->Count(), step.Chapter);
        EXPECT_EQ(section->Count(), step.Section);
    }

    // A count set on a linked open entry reaches the open ancestors as well.
    section->SetOpened(true);
    // The section goes from 1 to 3. The difference of 2 is added above it, so the chapter moves
    // from 2 to 4 and the root from 4 to 6.
    section->SetCount(3);
    EXPECT_EQ(chapter->Count(), 4);
    EXPECT_EQ(root->Count(), 6);
    root->Save();
    EXPECT_EQ(root->Data()->PdfNumberByName("Count")->Value(), 6);
    chapter->SetOpened(false);
    // Saving the root saves the entries below it too, which is why the chapter's dictionary can be
    // checked without a save of its own. Closing the chapter took 4 from the root's 6, and its own
    // count is written as -4.
    root->Save();
    EXPECT_EQ(root->Data()->PdfNumberByName("Count")->Value(), 2);
    EXPECT_EQ(chapter->Data()->PdfNumberByName("Count")->Value(), -4);
}

TEST_F(OutlinesTest, DeepAndLongTreesAreSavedWithoutRecursion)
{
    // Far beyond what a call per entry leaves of the stack, with or without a sanitizer.
    constexpr int kEntries = 40000;
    TPdfOutlineRoot* root = Doc.GetOutlineRoot();
    TPdfOutlineEntry* deepest = root;
    for (int i = 0; i < kEntries; ++i) {
        // Each new entry becomes the parent of the next, which builds one chain 40000 levels deep
        // starting at the root.
        deepest = TPdfOutlineEntry::CreateEntry(deepest);
        deepest->LinkAsLastChild();
    }
    TPdfOutlineEntry* last = nullptr;
    for (int i = 0; i < kEntries; ++i) {
        // The second loop adds the same number of siblings directly below the root, so following
        // Next is tested as well as descending.
        last = TPdfOutlineEntry::CreateEntry(root);
        last->SetTitle("Visita " + std::to_string(i + 1));
        last->LinkAsLastChild();
    }

    const std::string file = Save();
    // The chain's entries are closed, so just its topmost one is visible. With the 40000 siblings
    // that makes 40001.
    EXPECT_THAT(ObjectText(file, root->Data()->ObjectNumber()), HasSubstr("/Count 40001\r\n"));
    EXPECT_THAT(ObjectText(file, deepest->Data()->ObjectNumber()),
                HasSubstr("/Parent " + std::to_string(deepest->Parent()->Data()->ObjectNumber()) + " 0 R\r\n"));
    // Prev directly after Title shows that this entry has no children, and that the save reached
    // the end of the long row.
    EXPECT_THAT(ObjectText(file, last->Data()->ObjectNumber()), HasSubstr("/Title (Visita 40000)\r\n/Prev "));
}
