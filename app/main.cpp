#include "application.h"
#include "assessment_window.h"

#include "PdfFonts.h"
#include "PdfImages.h"

#include <QIcon>

#include <memory>

int main(int argc, char** argv)
{
    // The PDF writer's class registry gets its entries before anything else runs.
    PdfRegisterStandardFonts();
    PdfRegisterImageCreators();

    TApplication app(argc, argv);
    auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    app.setWindowIcon(QIcon(QStringLiteral(":/images/orvanta.png")));
    form->show();
    const int exitCode = app.exec();
    Form1 = nullptr;
    return exitCode;
}
