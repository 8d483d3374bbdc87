// The benchmarks' workload: the worked example of the assessment (a woman, "Ana", 160 cm,
// 30 years, 8 hours of sleep, 60 kg, "Delgada", "Ligera", 55/15/20), calculated in the assessment
// window and composed into a report window exactly as the "&PDF" command does. Built once per
// program; the report page is then printed through the window's report driver.
#pragma once

#include "assessment_window.h"
#include "report_window.h"

#include "PReport.h"
#include "PdfDoc.h"
#include "PdfFonts.h"
#include "PdfImages.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <memory>
#include <string>

// The offscreen platform unless the caller chose one: nothing is ever shown on a screen.
inline void UseOffscreenPlatform()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

class TReportWorkload {
public:
    // Needs the application object; registers the PDF classes as start-up does. The patient's
    // name is the worked example's unless another (UTF-8) is given; the notes are empty unless
    // given.
    explicit TReportWorkload(const char* patientName = "Ana", const QString& notes = {})
    {
        PdfRegisterStandardFonts();
        PdfRegisterImageCreators();
        FForm = std::make_unique<TForm1>();
        const auto field = [this](const char* name, const char* text) {
            FForm->findChild<QLineEdit*>(QLatin1String(name))->setText(QLatin1String(text));
        };
        FForm->findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QString::fromUtf8(patientName));
        field("Edit2", "160");
        field("Edit3", "30");
        field("Edit4", "8");
        field("Edit8", "60");
        for (const char* choice : {"RadioButton1", "RadioButton3", "RadioButton6"})
            FForm->findChild<QRadioButton*>(QLatin1String(choice))->setChecked(true);
        field("Edit5", "55");
        field("Edit6", "15");
        field("Edit7", "20");
        FForm->findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->setPlainText(notes);
        FForm->Button1Click();
        // The command shows the window; the workload only prints it.
        FReport = ComposeReport(*FForm);
        FReport->hide();
        FDriver = FReport->findChild<TPReport*>(QStringLiteral("PReport1"));
        FPage = FReport->findChild<TPRPage*>(QStringLiteral("PRPage1"));
        FText = FReport->findChild<TPRText*>(QStringLiteral("PRText1"));
        FImage = FReport->findChild<TPRImage*>(QStringLiteral("PRImage1"));
    }

    TForm1& Form() { return *FForm; }
    TForm2& Window() { return *FReport; }
    TPReport& Driver() { return *FDriver; }
    TPRPage* Page() { return FPage; }
    const TPRText& TextBlock() const { return *FText; }
    const TPRImage& Logo() const { return *FImage; }

    // A job of `pages` prints of the report page, saved into memory the way EndDoc saves it
    // before the bytes go to the file.
    void PrintIntoMemory(int pages, TPdfMemoryStream& out)
    {
        TPReport& driver = Driver();
        driver.BeginDoc();
        for (int i = 0; i < pages; ++i)
            driver.Print(Page());
        driver.Doc()->SaveToStream(out);
        driver.Abort();
    }

    // The same job written to a file by the driver, as "&Crear PDF" writes it.
    void PrintIntoFile(int pages, const std::string& path)
    {
        TPReport& driver = Driver();
        driver.SetFileName(path);
        driver.BeginDoc();
        for (int i = 0; i < pages; ++i)
            driver.Print(Page());
        driver.EndDoc();
    }

private:
    // Owns the report window, which goes with it.
    std::unique_ptr<TForm1> FForm;
    TForm2* FReport = nullptr;
    TPReport* FDriver = nullptr;
    TPRPage* FPage = nullptr;
    TPRText* FText = nullptr;
    TPRImage* FImage = nullptr;
};
