// Shared by the report widget tests: prints report pages into a real PDF document, saves it and
// lets the independent readers open the file.
#pragma once

#include "PReport.h"
#include "PdfDoc.h"
#include "PdfFonts.h"
#include "PdfImages.h"
#include "pdf_tools.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

inline std::string TestFile(const std::string& name)
{
    return std::string(ORVANTA_TEST_TMP) + "/" + name;
}

// A document open for printing, the way the report driver holds one.
class PrintedDocument {
public:
    PrintedDocument()
    {
        PdfRegisterStandardFonts();
        PdfRegisterImageCreators();
        FDoc = std::make_unique<TPdfDoc>();
        FDoc->NewDoc();
    }

    TPdfDoc& Doc() { return *FDoc; }
    TPRCanvas& Canvas() { return FCanvas; }

    // Adds a PDF page and prints the report page onto it.
    void Print(TPRPage& page)
    {
        AddPage();
        page.Print(&FCanvas);
    }
    void AddPage()
    {
        FDoc->AddPage();
        FCanvas.SetPdfCanvas(FDoc->GetCanvas());
    }

    // Saves under ORVANTA_TEST_TMP, checks that qpdf, pdfinfo and pdftotext accept the file and
    // returns its bytes (page contents are not compressed, so operators can be searched).
    std::string SaveAndCheck(const std::string& name)
    {
        TPdfMemoryStream stream;
        FDoc->SaveToStream(stream);
        FPath = TestFile(name);
        std::ofstream(FPath, std::ios::binary) << stream.Bytes();
        const ToolResult qpdf = RunTool("qpdf --check '" + FPath + "'");
        EXPECT_EQ(qpdf.ExitCode, 0) << qpdf.Output;
        const ToolResult info = RunTool("pdfinfo '" + FPath + "'");
        EXPECT_EQ(info.ExitCode, 0) << info.Output;
        FText = RunTool("pdftotext -layout '" + FPath + "' -");
        EXPECT_EQ(FText.ExitCode, 0) << FText.Output;
        FInfo = info.Output;
        return stream.Bytes();
    }

    const std::string& Path() const { return FPath; }
    const std::string& Info() const { return FInfo; }
    const std::string& Text() const { return FText.Output; }

private:
    std::unique_ptr<TPdfDoc> FDoc;
    TPRCanvas FCanvas;
    std::string FPath;
    std::string FInfo;
    ToolResult FText;
};

inline int CountOf(const std::string& haystack, const std::string& needle)
{
    int count = 0;
    for (std::size_t pos = haystack.find(needle); pos != std::string::npos; pos = haystack.find(needle, pos + 1))
        ++count;
    return count;
}
