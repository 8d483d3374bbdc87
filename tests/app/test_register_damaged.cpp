// The usual register found damaged by the check it runs as it opens: the list the window had
// already read is taken away and the window says why, and the last backup is offered ("Restaurar
// copia…"), which puts it in place and lists it whole.
#include "register_window_fixture.h"
#include "sqlite_mc_driver.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

QByteArray Read(const QString& file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
    return f.readAll();
}

} // namespace

TEST_F(RegisterWindow, ADamagedRegisterFoundByItsCheckIsTakenOffTheListAndItsBackupOffered)
{
    const QString backup = Path("copia-registro.sqlite");
    for (int i = 0; i < 30; ++i)
        AddPatient(u"Paciente %1"_s.arg(i, 2, 10, QChar(u'0')), {}, {60.0 + i, 61.0 + i});
    Register().Backup(backup);
    qint64 visitsPage = 0;
    {
        TSqliteMcDriver::Register();
        QSqlDatabase db = QSqlDatabase::addDatabase(QString::fromLatin1(TSqliteMcDriver::Name), u"damage-page"_s);
        db.setDatabaseName(File);
        ASSERT_TRUE(db.open());
        QSqlQuery query(u"SELECT rootpage FROM sqlite_master WHERE name = 'visits'"_s, db);
        ASSERT_TRUE(query.next());
        visitsPage = query.value(0).toLongLong();
    }
    QSqlDatabase::removeDatabase(u"damage-page"_s);
    StartProgram();
    // The visits' first page zeroed: the patients still list, the check finds the damage.
    QByteArray bytes = Read(File);
    ASSERT_GT(visitsPage, 1);
    bytes.replace((visitsPage - 1) * 4096, 4096, QByteArray(4096, '\0'));
    {
        QFile f(File);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    // Declined: nothing is listed, and the label says why.
    ChoiceAnswer = 1;
    TRegisterWindow* window = OpenRegister();
    ASSERT_NE(window, nullptr);
    QTRY_COMPARE(Questions.size(), std::size_t(1));
    // Found by the check, or by the opening itself when the check was quicker.
    EXPECT_TRUE(Questions[0].startsWith(u"No se pudo usar el registro: el registro %1 está dañado"_s.arg(File)) ||
                Questions[0].startsWith(u"No se pudo abrir el registro: el registro %1 está dañado"_s.arg(File)))
        << Questions[0].toStdString();
    EXPECT_TRUE(Questions[0].contains(u"La última copia de seguridad es %1"_s.arg(backup))) << Questions[0].toStdString();
    EXPECT_EQ(Answers, (QStringList{u"&Restaurar copia…"_s, u"Cancelar"_s}));
    EXPECT_EQ(DefaultAnswer, 1);
    EXPECT_TRUE(PatientRows(window).isEmpty());
    EXPECT_EQ(Find<QLabel>(window, "PatientCountLabel")->text(),
              u"El registro está dañado: no se muestra nada de él, porque la lista podía estar incompleta."_s);
    EXPECT_EQ(Read(File), bytes);

    // Accepted, after a restart: the backup takes the register's place and is listed whole.
    StartProgram();
    Questions.clear();
    ChoiceAnswer = 0;
    window = OpenRegister();
    ASSERT_NE(window, nullptr);
    QTRY_COMPARE(Messages.size(), std::size_t(1));
    EXPECT_TRUE(Messages[0].startsWith(u"Se ha puesto la copia %1 en lugar del registro."_s.arg(backup)))
        << Messages[0].toStdString();
    EXPECT_EQ(Questions.size(), std::size_t(1));
    QTRY_COMPARE(PatientRows(window).size(), 30);
    EXPECT_EQ(Register().WaitForCheck(), QString());
    // A read that met the damaged page before the check's verdict says so too, and nothing else.
    for (const QString& error : Errors)
        EXPECT_TRUE(error.contains(u"está dañado"_s)) << error.toStdString();
}
