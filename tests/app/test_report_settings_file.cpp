// The clinic's settings file read and written whole: values with commas, semicolons, quotes and
// line breaks, as the program writes them and as a clinic types them by hand into the file it
// rolls out to every desk.
#include "dialogs.h"
#include "find_component.h"
#include "register_settings.h"
#include "current_report_settings.h"
#include "report_settings_dialog.h"
#include "report_settings_scope.h"
#include "test_folder.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace Qt::StringLiterals;

namespace {

// Each test works on files under Folder, which SetUp fills before the body runs; Path gives the
// same location as the QString that QSettings takes.
class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override { Folder = FreshTestFolder("report_settings_file"); }

    QString Path(const char* name) const { return QString::fromStdString((Folder / name).string()); }

    fs::path Folder;
};

TEST_F(SettingsFile, ValuesAClinicTypesByHandAreReadWhole)
{
    {
        // Binary mode keeps each "\n" a single byte on any platform. The inner block closes the
        // stream, so the text is on disk before QSettings opens it.
        std::ofstream out(Folder / "Orvanta.conf", std::ios::binary);
        out << "[informe]\n"
               "clinica=Clínica Pérez, S.L.\n"
               "profesional = Dra. Ana Ruiz,Dr. Luis Gil \n"
               "profesion=\"Dietista, nutricionista\"\n"
               "colegiado=AND-00123\n"
               "direccion=C/ Mayor 12, 41001 Sevilla\n"
               "telefono=954 000 000 ,  600 000 000\n"
               "correo=consulta@perez.example; citas@perez.example\n"
               "papel=Carta\n"
               "\n"
               "[registro]\n"
               "servidor=bd.perez.example\n"
               "usuario=clinica, recepción\n";
    }
    // QSettings itself splits an unquoted INI value at its commas into a string list, so
    // LoadReportSettings has to give back one whole text for "Clínica Pérez, S.L.".
    QSettings file(Path("Orvanta.conf"), QSettings::IniFormat);
    const TReportSettings read = LoadReportSettings(file);
    EXPECT_EQ(read.Clinic, u"Clínica Pérez, S.L."_s);
    // The blanks around the equals sign and at the line's end are dropped, but none is added after
    // the comma.
    EXPECT_EQ(read.Practitioner, u"Dra. Ana Ruiz,Dr. Luis Gil"_s);
    EXPECT_EQ(read.Profession, u"Dietista, nutricionista"_s);
    EXPECT_EQ(read.Registration, u"AND-00123"_s);
    EXPECT_EQ(read.Address, u"C/ Mayor 12, 41001 Sevilla"_s);
    // One blank before the comma and two after it survive, which rejoining split parts with a
    // fixed ", " would lose.
    EXPECT_EQ(read.Telephone, u"954 000 000 ,  600 000 000"_s);
    EXPECT_EQ(read.Email, u"consulta@perez.example; citas@perez.example"_s);
    EXPECT_EQ(read.Paper, TReportPaper::Letter);
    // The heading is the clinic's, not the original layout's credit line.
    EXPECT_TRUE(read.HasHeading());
    // Read through the same QSettings object, so loading the report's group must leave [registro]
    // reachable.
    const TRegisterSettings server = LoadRegisterSettings(file);
    EXPECT_EQ(server.Server.Host, u"bd.perez.example"_s);
    EXPECT_EQ(server.Server.User, u"clinica, recepción"_s);
}

TEST_F(SettingsFile, EveryTextRoundTripsWhole)
{
    // The texts hold characters with a meaning in an INI file: separators, quotes, line breaks,
    // outer blanks, the backslash, and the leading @ with which QSettings marks encoded values.
    const QString texts[] = {
        u"Clínica Pérez, S.L."_s,
        u"C/ \"La Fuente\", 3; 2º izda."_s,
        u"Primera línea\nsegunda línea\r\ntercera"_s,
        u"  con espacios  "_s,
        u"a=b #1 \\ barra"_s,
        u"@arroba"_s,
        u"\"entre comillas\""_s,
        u","_s,
    };
    for (const QString& text : texts) {
        TReportSettings chosen;
        chosen.Clinic = text;
        chosen.Practitioner = text;
        // The suffix puts the same characters inside a value too: the trailing blanks of "  con
        // espacios  " are then followed by more text.
        chosen.Address = text + u" (dirección)"_s;
        chosen.Email = text;
        chosen.Logo = u"/srv/clínica, S.L./logo.png"_s;
        // Without this, a value left by the previous text could stand in for one that was not
        // written. On the first round there is no file, and fs::remove just returns false.
        fs::remove(Folder / "vuelta.conf");
        {
            // The writer's destructor flushes its changes, so it must go out of scope before the
            // reader opens the file.
            QSettings file(Path("vuelta.conf"), QSettings::IniFormat);
            SaveReportSettings(file, chosen);
        }
        QSettings file(Path("vuelta.conf"), QSettings::IniFormat);
        // Compares whole structures, so the fields left at their defaults must come back unchanged
        // as well.
        EXPECT_EQ(LoadReportSettings(file), chosen) << text.toStdString();
    }
    // Written quoted, so QSettings and a person read the same text.
    std::ifstream in(Folder / "vuelta.conf", std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(in), {}};
    // The file is that of the last round. The path is matched in two pieces around "ínica", which
    // leaves open how the accented letter is stored.
    EXPECT_NE(written.find("logo=\"/srv/cl"), std::string::npos) << written;
    EXPECT_NE(written.find(", S.L./logo.png\"\n"), std::string::npos) << written;
}

TEST_F(SettingsFile, TheDialogKeepsCommasAndQuotes)
{
    ReportSettingsScope scope{TReportSettings{}};
    TDialogsOverride restore;
    // No message is expected while saving; one that does appear fails the test with its own text.
    Dialogs().ShowMessage = [](QWidget*, const QString& text) { ADD_FAILURE() << text.toStdString(); };
    TReportSettingsDialog* dialog = OpenReportSettings(nullptr);
    ASSERT_NE(dialog, nullptr);
    Find<QLineEdit>(dialog, "ClinicEdit")->setText(u"Clínica Pérez, S.L."_s);
    Find<QLineEdit>(dialog, "PractitionerEdit")->setText(u"Dra. Ana \"Anita\" Ruiz"_s);
    Find<QLineEdit>(dialog, "AddressEdit")->setText(u"C/ Mayor 12, 41001 Sevilla; 2º"_s);
    // Accepts through the real button, and the result is then read from CurrentReportSettings, not
    // from the dialog's fields.
    Find<QDialogButtonBox>(dialog, "ButtonBox")->button(QDialogButtonBox::Ok)->click();
    const TReportSettings saved = CurrentReportSettings();
    EXPECT_EQ(saved.Clinic, u"Clínica Pérez, S.L."_s);
    EXPECT_EQ(saved.Practitioner, u"Dra. Ana \"Anita\" Ruiz"_s);
    EXPECT_EQ(saved.Address, u"C/ Mayor 12, 41001 Sevilla; 2º"_s);
    // Opened without a parent, so nothing else would delete it.
    delete dialog;
}

} // namespace
