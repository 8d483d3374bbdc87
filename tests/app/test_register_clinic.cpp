// A clinic's register shared by several desks, from the windows, offscreen, on the test program's
// own PostgreSQL server: the register settings and the password they never keep, two desks saving
// for one patient and each seeing the other's visit on "Actualizar", and a server lost under a save
// that offers "Reintentar" and keeps the assessment on screen.
#include "register_window_fixture.h"

#include "postgres_server.h"
#include "register_settings.h"
#include "register_settings_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QSettings>
#include <QSpinBox>

namespace {

class ClinicRegister : public RegisterWindow {
protected:
    void SetUp() override
    {
        Database = TestPostgresServer::Shared().NewDatabase();
        RegisterWindow::SetUp();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(Folder.string()));
        Dialogs().GetPassword = [this](QWidget*, const QString& prompt) -> std::optional<QString> {
            Prompts.push_back(prompt);
            if (Passwords.empty())
                return std::nullopt;
            const QString next = Passwords.front();
            Passwords.erase(Passwords.begin());
            return next;
        };
        Dialogs().AskRetry = [this](QWidget*, const QString& text) {
            Retries.push_back(text);
            return Retry(text);
        };
    }

    TRegisterSettings Desk() const
    {
        TRegisterSettings desk;
        desk.UseServer = true;
        desk.Server.Host = TestPostgresServer::Shared().Folder();
        desk.Server.Database = Database;
        desk.Server.User = QString::fromLatin1(TestPostgresServer::User);
        return desk;
    }
    TRegisterSession::TOpener UsualOpener() override { return RegisterOpener(Desk(), Form.get()); }

    // Runs `step` at the second desk: another program on another computer, on the same register.
    template <class Step>
    void AtSecondDesk(Step step)
    {
        if (!SecondDesk) {
            SecondDesk = std::make_unique<TForm1>();
            SecondDesk->RegisterSession().SetUsual(RegisterOpener(Desk(), SecondDesk.get()));
        }
        std::swap(Form, SecondDesk);
        step();
        std::swap(Form, SecondDesk);
    }

    TRegisterSettingsDialog* OpenSettings(TRegisterWindow* window)
    {
        Click(Find<QPushButton>(window, "SettingsButton"));
        // One closed earlier may still wait for its deferred deletion.
        for (auto* dialog : window->findChildren<TRegisterSettingsDialog*>())
            if (dialog->isVisible())
                return dialog;
        ADD_FAILURE() << "no settings dialog";
        return nullptr;
    }

    QString Database;
    std::unique_ptr<TForm1> SecondDesk;
    std::vector<QString> Prompts;
    std::vector<QString> Passwords;
    std::vector<QString> Retries;
    std::function<bool(const QString&)> Retry = [](const QString&) { return false; };
};

TEST_F(ClinicRegister, SettingsChooseAServerAndKeepEverythingButThePassword)
{
    TestPostgresServer& server = TestPostgresServer::Shared();
    const QString password = u"clave de recepción"_s;
    server.AddPasswordRole(u"recepcion"_s, password);
    const QString database = server.NewDatabase(u"recepcion"_s);

    TRegisterWindow* window = OpenRegister();
    TRegisterSettingsDialog* dialog = OpenSettings(window);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(Find<QRadioButton>(dialog, "LocalFileRadio")->isChecked());
    EXPECT_FALSE(Find<QWidget>(dialog, "ServerFields")->isEnabled());

    Find<QRadioButton>(dialog, "ServerRadio")->setChecked(true);
    EXPECT_TRUE(Find<QWidget>(dialog, "ServerFields")->isEnabled());
    Find<QLineEdit>(dialog, "DatabaseEdit")->setText(database);
    Find<QLineEdit>(dialog, "UserEdit")->setText(u"recepcion"_s);
    auto* tls = Find<QComboBox>(dialog, "TlsCombo");
    tls->setCurrentIndex(tls->findData(u"require"_s));
    emit tls->activated(tls->currentIndex());
    // Without a server name the dialog stays, saying what is missing.
    Click(Find<QDialogButtonBox>(dialog, "ButtonBox")->button(QDialogButtonBox::Ok));
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Find<QLabel>(dialog, "ProblemLabel")->text(), u"Escriba el nombre o la dirección del servidor."_s);

    // A mistyped password is asked again, with the server's refusal above the question.
    Find<QLineEdit>(dialog, "HostEdit")->setText(server.Folder());
    Passwords = {u"otra"_s, password};
    Click(Find<QDialogButtonBox>(dialog, "ButtonBox")->button(QDialogButtonBox::Ok));
    EXPECT_FALSE(dialog->isVisible());
    const QString question = u"Contraseña de recepcion en el servidor %1:"_s.arg(server.Folder());
    ASSERT_EQ(Prompts.size(), 2u);
    EXPECT_EQ(Prompts[0], question);
    EXPECT_TRUE(Prompts[1].startsWith(u"No se pudo abrir el registro: no hay conexión con el servidor"_s)) << Prompts[1].toStdString();
    EXPECT_TRUE(Prompts[1].endsWith(question));
    EXPECT_EQ(Errors, std::vector<QString>{});
    EXPECT_EQ(Find<QLabel>(window, "RegisterLabel")->text().toStdString(),
              u"Registro: servidor %1:5432/%2"_s.arg(server.Folder(), database).toStdString());

    // Kept for the next start, password aside; the dialog opens on what was kept.
    const auto kept = UserSettings();
    const TRegisterSettings loaded = LoadRegisterSettings(*kept);
    EXPECT_TRUE(loaded.UseServer);
    EXPECT_EQ(loaded.Server.Host, server.Folder());
    EXPECT_EQ(loaded.Server.Port, 5432);
    EXPECT_EQ(loaded.Server.Database, database);
    EXPECT_EQ(loaded.Server.User, u"recepcion"_s);
    EXPECT_EQ(loaded.Server.SslMode, u"require"_s);
    const std::string file = ReadBytes(kept->fileName().toStdString());
    EXPECT_NE(file.find("recepcion"), std::string::npos);
    EXPECT_EQ(file.find("clave"), std::string::npos) << file;
    TRegisterSettingsDialog* again = OpenSettings(window);
    ASSERT_TRUE(again);
    EXPECT_TRUE(Find<QRadioButton>(again, "ServerRadio")->isChecked());
    EXPECT_EQ(Find<QLineEdit>(again, "DatabaseEdit")->text(), database);
    EXPECT_EQ(Find<QComboBox>(again, "TlsCombo")->currentData().toString(), u"require"_s);
    again->reject();
}

TEST_F(ClinicRegister, TwoDesksSaveForOnePatientAndEachSeesTheOtherOnRefresh)
{
    Enter(kWorkedExample);
    Click("SaveVisitButton");
    TRegisterWindow* front = OpenRegister();
    ASSERT_EQ(VisitRows(front).size(), 1);
    // The test server is reached through a Unix socket, where TLS does not go.
    EXPECT_EQ(Find<QLabel>(front, "AccessLabel")->text(), u"Conexión sin cifrar"_s);

    AtSecondDesk([&] {
        TRegisterWindow* back = OpenRegister();
        Find<QLineEdit>(back, "SearchEdit")->setText(u"ana nunez"_s);
        EXPECT_EQ(PatientRows(back).join(u'\n').toStdString(), kWorkedExample.Name.toStdString());
        EXPECT_EQ(VisitRows(back).size(), 1);
        Assessment later = kWorkedExample;
        later.Weight = u"58"_s;
        Enter(later);
        Click("SaveVisitButton");
        EXPECT_EQ(VisitRows(back).size(), 2);
    });

    // The first desk's list is as it read it until it reads again.
    EXPECT_EQ(VisitRows(front).size(), 1);
    Click(Find<QPushButton>(front, "RefreshButton"));
    const QStringList rows = VisitRows(front);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[1].contains(u" | 58 | "_s)) << rows[1].toStdString();
    EXPECT_EQ(Errors, std::vector<QString>{});
}

TEST_F(ClinicRegister, ALostServerOffersToRetryAndKeepsTheAssessment)
{
    TestPostgresServer& server = TestPostgresServer::Shared();
    Enter(kWorkedExample);
    Click("SaveVisitButton");
    ASSERT_EQ(Register().Visits(Register().PatientsNamed(kWorkedExample.Name).at(0).Id).size(), 1);

    // The next visit, saved as a new one rather than over the one just saved.
    Assessment later = kWorkedExample;
    later.Weight = u"59"_s;
    later.Notes = u"Tras el corte"_s;
    Enter(later);
    ChoiceAnswer = 1;
    Click("Button1");
    const std::string screen = Screen(Form.get()).join(u'\n').toStdString();
    server.Stop();
    Click("SaveVisitButton");
    ASSERT_EQ(Retries.size(), 1u);
    EXPECT_TRUE(Retries[0].contains(u"se perdió la conexión con el servidor"_s)) << Retries[0].toStdString();
    EXPECT_TRUE(Retries[0].endsWith(u"Lo que hay en pantalla se conserva."_s));
    EXPECT_EQ(Screen(Form.get()).join(u'\n').toStdString(), screen);

    // "Reintentar" while the server is still down asks again; once it is back, the save goes through.
    Retry = [&](const QString&) {
        if (Retries.size() == 3)
            server.Start();
        return true;
    };
    Click("SaveVisitButton");
    EXPECT_EQ(Retries.size(), 3u);
    EXPECT_EQ(Screen(Form.get()).join(u'\n').toStdString(), screen);
    EXPECT_EQ(Errors, std::vector<QString>{});
    const QList<TVisit> visits = Register().PatientVisits(Register().PatientsNamed(kWorkedExample.Name).at(0).Id);
    ASSERT_EQ(visits.size(), 2);
    EXPECT_EQ(visits[1].Weight, 59);
    EXPECT_EQ(visits[1].Notes, later.Notes);
}


// The server stored the save but its answer was lost: "Reintentar" finds what the first attempt
// stored, for a new patient's first visit and for a later one, and nothing is stored twice.
TEST_F(ClinicRegister, ASaveWhoseAnswerWasLostIsStoredOnceWhenRetried)
{
    int unanswered = 0;
    const auto loseNextAnswer = [&] {
        unanswered = 1;
        Register().SetAfterCommit([&] {
            if (unanswered == 0)
                return;
            --unanswered;
            throw ERegisterConnectionLost("No se pudo guardar la visita: se perdió la conexión con el servidor.");
        });
    };
    Retry = [](const QString&) { return true; };
    Enter(kWorkedExample);
    loseNextAnswer();
    Click("SaveVisitButton");
    EXPECT_EQ(Retries.size(), 1u);
    EXPECT_EQ(unanswered, 0);
    const QList<TPatient> patients = Register().PatientsNamed(kWorkedExample.Name);
    ASSERT_EQ(patients.size(), 1);
    EXPECT_EQ(Register().PatientVisits(patients[0].Id).size(), 1);

    Assessment later = kWorkedExample;
    later.Weight = u"59"_s;
    Enter(later);
    ChoiceAnswer = 1;
    Click("Button1");
    loseNextAnswer();
    Click("SaveVisitButton");
    EXPECT_EQ(Retries.size(), 2u);
    const QList<TVisit> visits = Register().PatientVisits(patients[0].Id);
    ASSERT_EQ(visits.size(), 2);
    EXPECT_EQ(visits[1].Weight, 59);
    EXPECT_EQ(Errors, std::vector<QString>{});
}

} // namespace
