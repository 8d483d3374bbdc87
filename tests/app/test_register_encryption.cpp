// The encrypted register from the windows, every question answered through the dialog seam:
// "Cifrar registro…" (the passphrase twice, the recovery key shown once), "Contraseña del
// registro" when it opens (again after a wrong one) and "Cambiar contraseña…".
#include "register_window_fixture.h"
#include "register_key_file.h"

#include <deque>

namespace {

// Drives the register's encryption through the windows' own buttons, with password prompts
// answered from a queue. A test fills Typed in the order the prompts will come; the replaced
// GetPassword logs each prompt in Prompts and takes one answer. StartProgram between steps makes
// the register ask for its passphrase again.
class RegisterEncryption : public RegisterWindow {
protected:
    void SetUp() override
    {
        RegisterWindow::SetUp();
        // A no-op stands in for the real wait, so a refused passphrase does not hold up the test.
        RegisterKeys::SetWaitForTesting([](std::chrono::milliseconds) {});
        Dialogs().GetPassword = [this](QWidget*, const QString& prompt) -> std::optional<QString> {
            Prompts.push_back(prompt);
            // With the queue used up, an extra prompt counts as cancelled; front() on an empty
            // deque would be undefined.
            if (Typed.empty())
                return std::nullopt;
            const std::optional<QString> typed = Typed.front();
            Typed.pop_front();
            return typed;
        };
    }
    void TearDown() override
    {
        RegisterWindow::TearDown();
        // The wait was set through a static call and outlives the fixture, so an empty function
        // replaces the no-op.
        RegisterKeys::SetWaitForTesting({});
    }

    QStringList Prompts;
    std::deque<std::optional<QString>> Typed;
};

const QString Passphrase = u"una frase de paso larga"_s;

TEST_F(RegisterEncryption, PlainRegisterIsEncryptedAndThenOpensOnlyWithItsPassphrase)
{
    TRegisterWindow* window = OpenRegister();
    ASSERT_NE(window, nullptr);
    TPatient patient{0, u"Ana Núñez"_s, true, QDate(1980, 1, 2), u"HC-7"_s};
    Register().AddPatient(patient);
    EXPECT_EQ(Find<QPushButton>(window, "EncryptButton")->text(), u"C&ifrar registro…"_s);
    EXPECT_EQ(Find<QPushButton>(window, "PassphraseButton")->text(), u"Cambiar contra&seña…"_s);

    // The two passphrases differ first: asked again.
    Answer = true;
    // The first pair differs and the second agrees; the fifth answer meets a single prompt with no
    // repeat.
    Typed = {Passphrase, u"otra cosa distinta"_s, Passphrase, Passphrase, Passphrase};
    Click(Find<QPushButton>(window, "EncryptButton"));
    EXPECT_EQ(Errors, std::vector<QString>{u"Las dos contraseñas no coinciden. Escríbala de nuevo."_s});
    EXPECT_EQ(Prompts, QStringList({u"Contraseña del registro"_s, u"Repita la contraseña del registro"_s,
                                    u"Contraseña del registro"_s, u"Repita la contraseña del registro"_s,
                                    u"Contraseña del registro"_s}));
    ASSERT_FALSE(Messages.empty());
    // The recovery key follows this text and is not known beforehand, so only the beginning is
    // compared.
    EXPECT_TRUE(Messages.back().startsWith(u"El registro está cifrado. Su clave de recuperación es:\n\n"_s))
        << Messages.back().toStdString();
    EXPECT_TRUE(QFileInfo::exists(File + u".clave"_s));
    EXPECT_EQ(PatientRows(window), QStringList{u"Ana Núñez  (expediente HC-7)"_s});

    // The program again: a wrong passphrase is refused and asked again; the right one opens it.
    Errors.clear();
    // GetPassword only appends, so the five earlier prompts would otherwise spoil the next
    // comparison.
    Prompts.clear();
    StartProgram();
    Typed = {u"no es esta"_s, Passphrase};
    window = OpenRegister();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Prompts, QStringList({u"Contraseña del registro"_s, u"Contraseña del registro"_s}));
    EXPECT_EQ(Errors, std::vector<QString>{
                          u"La contraseña del registro no es correcta. No se ha abierto ni modificado nada."_s});
    EXPECT_EQ(PatientRows(window), QStringList{u"Ana Núñez  (expediente HC-7)"_s});

    // Given up: nothing opens, and the window says why.
    Errors.clear();
    StartProgram();
    // A nullopt entry is a cancelled prompt, unlike a wrong passphrase, which is text.
    Typed = {std::nullopt};
    Click("PatientsButton");
    ASSERT_FALSE(Errors.empty());
    EXPECT_EQ(Errors.back(), u"No se abrió el registro: está cifrado y no se escribió su contraseña."_s);
}

TEST_F(RegisterEncryption, ChangedPassphraseOpensTheRegisterAndTheOldOneNoLonger)
{
    QString recovery;
    // reset() drops the new register at once, so the test does not hold it while the window opens
    // the same file.
    TPatientRegister::CreateEncryptedSqlite(File, Passphrase, recovery).reset();
    const QString newPassphrase = u"la frase nueva del registro"_s;
    Typed = {Passphrase};
    TRegisterWindow* window = OpenRegister();
    ASSERT_NE(window, nullptr);
    // The current passphrase comes first, then the new one twice.
    Typed = {Passphrase, newPassphrase, newPassphrase};
    Click(Find<QPushButton>(window, "PassphraseButton"));
    // The streamed part runs only on failure, so front() is not called on an empty vector.
    EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
    EXPECT_EQ(Messages.back(), u"La contraseña del registro se cambió."_s);

    StartProgram();
    Typed = {Passphrase, newPassphrase};
    window = OpenRegister();
    EXPECT_EQ(Errors, std::vector<QString>{
                          u"La contraseña del registro no es correcta. No se ha abierto ni modificado nada."_s});
    // An empty queue shows that the old passphrase was refused and the new one was asked for.
    EXPECT_TRUE(Typed.empty());
}

} // namespace
