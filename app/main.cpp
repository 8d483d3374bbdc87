#include "application.h"
#include "assessment_window.h"
#include "file_size_signal.h"
#include "register_settings.h"

#include "PdfFonts.h"
#include "PdfImages.h"

#include "batch_command.h"

#include <QIcon>

#include <iostream>
#include <memory>

int main(int argc, char** argv)
{
    IgnoreFileSizeSignal();
    // "orvanta --lote ENTRADA.csv SALIDA.csv" screens a file of children without any window.
    if (const auto status = RunBatchCommand(argc, argv, std::cout, std::cerr))
        return *status;

    // The PDF writer's class registry gets its entries before anything else runs.
    PdfRegisterStandardFonts();
    PdfRegisterImageCreators();

    TApplication app(argc, argv);
    // Private copies of patients' data a run killed while it read an older copy left behind.
    TPatientRegister::RemoveLeftoverPrivateCopies();
    auto form = std::make_unique<TForm1>();
    Form1 = form.get();
    // The usual register is the one the settings name: the local file unless a server is chosen.
    const TRegisterSettings settings = LoadRegisterSettings(*UserSettings());
    form->RegisterSession().SetUsual(RegisterOpener(settings, form.get()), settings.SqliteFile());
    app.setWindowIcon(QIcon(QStringLiteral(":/images/orvanta.png")));
    form->show();
    const int exitCode = app.exec();
    Form1 = nullptr;
    return exitCode;
}
