// What the register window writes where the user chooses (a patient's visits or the whole register
// as CSV, a backup copy): an existing file replaced only after "Sí" to the question, a register's
// path refused before any question, and every file its owner's alone whatever the umask.
#include "register_window_fixture.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

#include <deque>

namespace {

// The three outputs, each with the name a test saves it under and the first bytes of what it writes.
struct Output {
    const char* Button;
    const char* File;
    std::string Head;
};
const Output kOutputs[] = {
    {"ExportPatientButton", "jose.csv", "\xEF\xBB\xBF"},
    {"ExportAllButton", "todo.csv", "\xEF\xBB\xBF"},
    {"BackupButton", "copia.sqlite", std::string("SQLite format 3\0", 16)},
};

const QString kOwnRegister = u"Ese archivo es el propio registro de pacientes y se perdería. Elija otro nombre."_s;
const QString kRegisterInUse = u"Ese archivo es un registro en uso (otro programa lo tiene abierto, o no se cerró bien "
                               u"y conserva su diario) y se perdería. Elija otro nombre."_s;

class RegisterFiles : public RegisterWindow {
protected:
    void SetUp() override
    {
        RegisterWindow::SetUp();
        // The dialog's answers, one per showing; cancelled once they run out.
        Dialogs().GetSaveFileName = [this](QWidget*, const QString& fileName, const QString&) {
            Proposed.push_back(fileName);
            if (Chosen.empty())
                return std::optional<QString>();
            const std::optional<QString> answer = Chosen.front();
            Chosen.pop_front();
            return answer;
        };
        AddPatient(u"José Pérez"_s, u"A-17"_s, {80, 79, 78});
        Window = OpenRegister();
        Find<QLineEdit>(Window, "SearchEdit")->setText(u"jose"_s);
    }

    // The output's command with the dialog answering `answers` in turn.
    void Write(const Output& output, std::deque<std::optional<QString>> answers)
    {
        Chosen = std::move(answers);
        Proposed.clear();
        Questions.clear();
        Messages.clear();
        Click(Find<QPushButton>(Window, output.Button));
    }

    static unsigned ModeOf(const QString& file)
    {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0) << file.toStdString();
        return info.st_mode & 07777;
    }

    std::deque<std::optional<QString>> Chosen;
    TRegisterWindow* Window = nullptr;
};

// A new file is written without a word; over an earlier one the question comes once, "No" brings the
// dialog back with that name and leaves the file byte for byte, "Sí" replaces it.
TEST_F(RegisterFiles, ReplacingAFileAsksOnceAndNoKeepsIt)
{
    for (const Output& output : kOutputs) {
        SCOPED_TRACE(output.Button);
        const QString fresh = Path(("nuevo-" + std::string(output.File)).c_str());
        Write(output, {fresh});
        EXPECT_TRUE(Questions.empty()) << "a new file needs no question";
        EXPECT_EQ(ReadBytes(fresh.toStdString()).substr(0, output.Head.size()), output.Head);

        const QString target = Path(output.File);
        std::ofstream(target.toStdString(), std::ios::binary) << "earlier file\n";
        Answer = false;
        Write(output, {target});
        const QString question = u"Ya existe un archivo llamado «"_s + QString::fromLatin1(output.File) +
                                 u"» en la carpeta «"_s + QString::fromStdString(Folder.string()) +
                                 u"».\n¿Desea reemplazarlo?"_s;
        EXPECT_EQ(Questions, std::vector<QString>{question});
        ASSERT_EQ(Proposed.size(), 2u);
        EXPECT_EQ(Proposed[1], target) << "the dialog comes back with the name chosen";
        EXPECT_EQ(ReadBytes(target.toStdString()), "earlier file\n");
        EXPECT_TRUE(Messages.empty()) << "nothing written, nothing said";

        Answer = true;
        Write(output, {target});
        EXPECT_EQ(Questions, std::vector<QString>{question});
        EXPECT_EQ(Proposed.size(), 1u);
        EXPECT_EQ(ReadBytes(target.toStdString()).substr(0, output.Head.size()), output.Head);
        EXPECT_EQ(Messages.size(), 1u);
        EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
    }
}

// The register in use, the files SQLite keeps beside it and a register open elsewhere take no output:
// refused before any question, the dialog not shown again, every byte kept.
TEST_F(RegisterFiles, ARegistersPathIsRefusedForEveryOutput)
{
    const std::unique_ptr<TPatientRegister> elsewhere = TPatientRegister::OpenSqlite(Path("otro.sqlite"));
    elsewhere->FindPatients(QString());
    struct Place {
        QString File;
        QString Says;
    };
    const Place places[] = {
        {File, kOwnRegister},
        {File + u"-wal"_s, kOwnRegister},
        {File + u"-shm"_s, kOwnRegister},
        {Path("otro.sqlite"), kRegisterInUse},
    };
    for (const Place& place : places) {
        ASSERT_TRUE(QFileInfo::exists(place.File)) << place.File.toStdString();
        const std::string before = ReadBytes(place.File.toStdString());
        for (const Output& output : kOutputs) {
            SCOPED_TRACE(place.File.toStdString() + " " + output.Button);
            Answer = true;
            Write(output, {place.File});
            EXPECT_EQ(Messages, std::vector<QString>{place.Says});
            EXPECT_TRUE(Questions.empty());
            EXPECT_EQ(Proposed.size(), 1u);
            EXPECT_EQ(ReadBytes(place.File.toStdString()), before);
            EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
        }
    }
    EXPECT_EQ(Register().FindPatients(QString()).size(), 1);
}

// With a backup copy open, the usual register is not in use but still the practice's register.
TEST_F(RegisterFiles, TheUsualRegisterIsRefusedWhileACopyIsOpen)
{
    Write(kOutputs[2], {Path("copia.sqlite")});
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    OpenAnswer = Path("copia.sqlite");
    Click(Find<QPushButton>(Window, "OpenCopyButton"));
    ASSERT_TRUE(Errors.empty()) << Errors.front().toStdString();
    ASSERT_FALSE(Form->RegisterSession().IsUsual());
    const std::string before = ReadBytes(File.toStdString());
    for (const Output& output : {kOutputs[1], kOutputs[2]}) {
        SCOPED_TRACE(output.Button);
        Write(output, {File});
        EXPECT_EQ(Messages, std::vector<QString>{kOwnRegister});
        EXPECT_EQ(ReadBytes(File.toStdString()), before);
    }
}

// CSV files and backups hold patients' data: 0600 whatever the umask, also over an earlier file
// that others could read.
TEST_F(RegisterFiles, EveryFileIsTheOwnersAloneWhateverTheUmask)
{
    for (const mode_t mask : {0000, 0022, 0077}) {
        for (const Output& output : kOutputs) {
            SCOPED_TRACE(std::to_string(mask) + " " + output.Button);
            const QString fresh = Path(("umask" + std::to_string(mask) + "-" + output.File).c_str());
            const QString earlier = Path(("umask" + std::to_string(mask) + "-earlier-" + output.File).c_str());
            std::ofstream(earlier.toStdString()) << "earlier file\n";
            fs::permissions(earlier.toStdString(), fs::perms(0666));
            const mode_t was = ::umask(mask);
            Write(output, {fresh});
            Write(output, {earlier});
            ::umask(was);
            EXPECT_TRUE(Errors.empty()) << Errors.front().toStdString();
            EXPECT_EQ(ModeOf(fresh), 0600u);
            EXPECT_EQ(ModeOf(earlier), 0600u);
            EXPECT_NE(ReadBytes(earlier.toStdString()), "earlier file\n");
        }
    }
}

} // namespace
