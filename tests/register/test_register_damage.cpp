// A damaged usual register: checked (SQLite's quick check) in the background as it opens, so lists
// run meanwhile; once found damaged, or when SQLite cannot read it at all, everything is refused,
// nothing is written, and the message names the last backup made of it.
#include "register_fixture.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

namespace {

constexpr qint64 PageSize = 4096;
const QDateTime Morning(QDate(2026, 3, 14), QTime(9, 30));

QByteArray Read(const QString& file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    return f.readAll();
}

void Write(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << file.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QStringList FolderFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

std::string Text(const QString& text)
{
    return text.toStdString();
}

// The first page of a table, read from the schema (pages counted from 1).
qint64 RootPage(const QString& file, const char* table)
{
    RawSqlite raw(file);
    return raw.Value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = '%1'").arg(QLatin1String(table)))
        .toLongLong();
}

} // namespace

TEST(RegisterDamage, AWholeRegisterPassesItsCheckAndTakesSaves)
{
    SqlitePlace place;
    TPatient patient{0, QStringLiteral("Ana Díaz"), true, {}, {}};
    {
        const auto reg = place.Open();
        reg->AddPatient(patient);
    }
    const auto reg = place.Open();
    EXPECT_EQ(reg->FindPatients(QStringLiteral("ana")).size(), 1);
    EXPECT_EQ(reg->WaitForCheck(), QString());
    TVisit visit = SampleVisit(patient.Id, Morning, 61, QString());
    reg->AddVisit(visit);
    EXPECT_EQ(reg->Visits(patient.Id).size(), 1);
}

// Truncated, a flipped bit in the header, a flipped bit in a page's header, a zeroed page: the
// register is refused as it opens or by its check, every later read and every save is refused,
// the message names the last backup, and the file is left byte for byte as it was.
TEST(RegisterDamage, ADamagedRegisterIsRefusedNeverWrittenAndNamesTheLastBackup)
{
    SqlitePlace place;
    const QString backup = place.Folder() + QStringLiteral("/copia-registro.sqlite");
    qint64 patientId = 0;
    {
        const auto reg = place.Open();
        for (int i = 0; i < 40; ++i) {
            TPatient patient{0, QStringLiteral("Paciente %1").arg(i), i % 2 == 0, {}, QStringLiteral("HC-%1").arg(i)};
            TVisit visit = SampleVisit(0, Morning.addDays(i), 60 + i, QString(300, QLatin1Char('n')));
            reg->AddPatientWithVisit(patient, visit);
            patientId = patient.Id;
        }
        reg->Backup(backup);
    }
    const QByteArray whole = Read(place.File());
    ASSERT_GE(whole.size(), 12 * PageSize);
    const qint64 patients = RootPage(place.File(), "patients");
    const qint64 visits = RootPage(place.File(), "visits");
    ASSERT_GT(patients, 1);
    ASSERT_GT(visits, 1);

    struct Damage {
        const char* Name;
        std::function<void(QByteArray&)> Apply;
        // Who tells: the background check alone (SQLite reads the file as a database and only the check
        // finds the damage), or the check or the first read, whichever comes first.
        enum class TTeller { Check, Either } Teller;
    };
    const std::vector<Damage> damages{
        {"truncated to half", [](QByteArray& bytes) { bytes.truncate(bytes.size() / 2 / PageSize * PageSize); },
         Damage::TTeller::Either},
        {"bit flipped in the header's magic text", [](QByteArray& bytes) { bytes[0] = char(bytes[0] ^ 0x01); }, Damage::TTeller::Either},
        // The page's type byte: a leaf of a table (13) read as no kind of page.
        {"bit flipped in the patients' page",
         [&](QByteArray& bytes) { bytes[(patients - 1) * PageSize] = char(bytes[(patients - 1) * PageSize] ^ 0x40); },
         Damage::TTeller::Check},
        {"the visits' first page zeroed",
         [&](QByteArray& bytes) { bytes.replace((visits - 1) * PageSize, PageSize, QByteArray(PageSize, '\0')); },
         Damage::TTeller::Check},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.Name);
        QByteArray damaged = whole;
        damage.Apply(damaged);
        Write(place.File(), damaged);
        const QStringList filesBefore = FolderFiles(place.Folder());
        QString failure;
        QString named;
        try {
            const auto reg = place.Open();
            // Whatever a list read before the check's end, the check's verdict refuses the register.
            failure = reg->WaitForCheck();
            EXPECT_TRUE(failure.startsWith(QStringLiteral("No se pudo usar el registro: el registro "))) << Text(failure);
            EXPECT_THROW(reg->FindPatients(QString()), ERegisterDamaged);
            EXPECT_THROW(reg->Visits(patientId), ERegisterDamaged);
            TVisit visit = SampleVisit(patientId, Morning.addYears(1), 70, QString());
            try {
                reg->AddVisit(visit);
                ADD_FAILURE() << "a visit was saved into the damaged register";
            } catch (const ERegisterDamaged& refused) {
                EXPECT_TRUE(QString::fromUtf8(refused.what()).startsWith(QStringLiteral("No se pudo guardar la visita: ")))
                    << refused.what();
                named = refused.Backup;
            }
        } catch (const ERegisterDamaged& refused) {
            failure = QString::fromUtf8(refused.what());
            named = refused.Backup;
            EXPECT_TRUE(failure.startsWith(QStringLiteral("No se pudo "))) << Text(failure);
        }
        const bool toldByCheck = failure.contains(QStringLiteral("el registro %1 está dañado;").arg(place.File()));
        const bool toldByRead =
            failure.contains(QStringLiteral("el archivo %1 está dañado o no es un registro de pacientes;").arg(place.File()));
        switch (damage.Teller) {
        case Damage::TTeller::Check: EXPECT_TRUE(toldByCheck) << Text(failure); break;
        case Damage::TTeller::Either: EXPECT_TRUE(toldByCheck || toldByRead) << Text(failure); break;
        }
        EXPECT_TRUE(failure.contains(QStringLiteral("está dañado"))) << Text(failure);
        EXPECT_TRUE(failure.contains(QStringLiteral("no se ha modificado"))) << Text(failure);
        EXPECT_TRUE(failure.contains(QStringLiteral("La última copia de seguridad es %1").arg(backup))) << Text(failure);
        EXPECT_TRUE(failure.contains(QStringLiteral("(Detalle de SQLite: "))) << Text(failure);
        EXPECT_EQ(named, backup);
        EXPECT_EQ(Read(place.File()), damaged);
        EXPECT_EQ(FolderFiles(place.Folder()), filesBefore);
    }

    // The backup it names puts the register back whole.
    const QString kept = TPatientRegister::RestoreBackup(backup, place.File());
    EXPECT_FALSE(kept.isEmpty());
    const auto reg = place.Open();
    EXPECT_EQ(reg->WaitForCheck(), QString());
    EXPECT_EQ(reg->FindPatients(QString()).size(), 40);
}

// With no backup noted, the message says so and what to do instead.
TEST(RegisterDamage, WithoutABackupTheMessageSaysWhatToDo)
{
    SqlitePlace place;
    {
        const auto reg = place.Open();
        TPatient patient{0, QStringLiteral("Ana"), true, {}, {}};
        reg->AddPatient(patient);
    }
    QByteArray bytes = Read(place.File());
    bytes[0] = 'X';
    Write(place.File(), bytes);
    try {
        place.Open();
        ADD_FAILURE() << "opened";
    } catch (const ERegisterDamaged& refused) {
        EXPECT_EQ(refused.Backup, QString());
        EXPECT_TRUE(QString::fromUtf8(refused.what())
                        .contains(QStringLiteral("No consta ninguna copia de seguridad hecha con este programa")))
            << refused.what();
    }
    EXPECT_EQ(Read(place.File()), bytes);
}
