// What the register tests share: where a test's register lives on each engine, a sample visit
// with every field set, a field-by-field comparison, and a connection of the test's own to an
// SQLite file for looking at it from outside the register.
#pragma once

#include "PatientRegister.h"
#include "sqlite_mc_driver.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// Failures show texts as text.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// A register's place on one engine, made for one test and cleared after it.
class RegisterPlace {
public:
    virtual ~RegisterPlace() = default;
    // The register at this place (empty the first time); each call is a new connection.
    virtual std::unique_ptr<TPatientRegister> Open() const = 0;
};

// One engine the storage tests run on: the test table is instantiated once per engine.
struct RegisterEngineCase {
    std::string Name;
    std::function<std::unique_ptr<RegisterPlace>()> NewPlace;
};

inline void PrintTo(const RegisterEngineCase& engine, std::ostream* out)
{
    *out << engine.Name;
}

inline std::string EngineCaseName(const testing::TestParamInfo<RegisterEngineCase>& info)
{
    return info.param.Name;
}

class SqlitePlace : public RegisterPlace {
public:
    // In the build's folder for test files, or below `parent`.
    explicit SqlitePlace(const QString& parent = QStringLiteral(ORVANTA_TEST_TMP))
        : FFolder(parent + QStringLiteral("/register-XXXXXX"))
    {
        EXPECT_TRUE(FFolder.isValid());
    }
    QString Folder() const { return FFolder.path(); }
    QString File() const { return FFolder.filePath(QStringLiteral("registro.sqlite")); }
    std::unique_ptr<TPatientRegister> Open() const override { return TPatientRegister::OpenSqlite(File()); }

private:
    QTemporaryDir FFolder;
};

inline RegisterEngineCase SqliteEngineCase()
{
    return {"Sqlite", [] { return std::make_unique<SqlitePlace>(); }};
}

// A visit with every field set to a value no other field has, so a swapped column shows.
// The statements that take a register back to before its visits kept their method, goal and
// measures (and what came after them: the measuring position, the records' versions and save
// keys, the internal notes): what a test runs to make a register as an older version of the program left it.
inline QStringList DropMethodColumns()
{
    QStringList statements;
    for (const char* table : {"patients", "visits"}) {
        statements << QStringLiteral("DROP INDEX %1_by_save_key").arg(QLatin1String(table));
        for (const char* column : {"row_version", "changed_by", "changed_at", "save_key"})
            statements << QStringLiteral("ALTER TABLE %1 DROP COLUMN %2").arg(QLatin1String(table), QLatin1String(column));
    }
    for (const char* column : {"method", "pal", "goal", "adjustment", "waist", "hip", "body_fat", "daily_energy",
                               "measured_position", "internal_notes"})
        statements << QStringLiteral("ALTER TABLE visits DROP COLUMN %1").arg(QLatin1String(column));
    return statements;
}

inline TVisit SampleVisit(qint64 patientId, const QDateTime& moment, double weight, const QString& notes)
{
    TVisit v;
    v.PatientId = patientId;
    v.Moment = moment;
    v.Height = 167;
    v.Age = 41;
    v.SleepHours = 7;
    v.Weight = weight;
    v.Female = false;
    v.Build = 2;
    v.Activity = 3;
    v.CarbPercent = 55;
    v.ProteinPercent = 15;
    v.FatPercent = 30;
    v.Notes = notes;
    v.IdealWeight = 63.0 + 1.0 / 3.0;
    v.CaloricRequirement = 1900.0 + 2.0 / 3.0;
    v.BasalValue = 1850.1234567890123;
    v.ActivityValue = 2405.1604938257163;
    v.Thermogenesis = 2645.6765432082879;
    v.CarbGrams = 363.78052469113958;
    v.ProteinGrams = 99.212870370310795;
    v.FatGrams = 88.189218106942928;
    v.Bmi = weight / (1.67 * 1.67);
    v.IdealWeightText = QStringLiteral("63,33");
    v.CaloricRequirementText = QStringLiteral("1900,67");
    v.BasalValueText = QStringLiteral("1850,12");
    v.ActivityValueText = QStringLiteral("2405,16");
    v.ThermogenesisText = QStringLiteral("2645,68");
    v.CarbGramsText = QStringLiteral("363,78");
    v.ProteinGramsText = QStringLiteral("99,21");
    v.FatGramsText = QStringLiteral("88,19");
    v.BmiText = QString::number(v.Bmi, 'f', 2).replace(u'.', u',');
    v.BmiClassText = QStringLiteral("Sobrepeso");
    v.DailyEnergy = v.Thermogenesis;
    return v;
}

inline void ExpectSameVisit(const TVisit& a, const TVisit& b)
{
    SCOPED_TRACE("visit " + std::to_string(a.Id));
    EXPECT_EQ(a.Id, b.Id);
    EXPECT_EQ(a.PatientId, b.PatientId);
    EXPECT_EQ(a.Moment, b.Moment);
    EXPECT_EQ(a.Height, b.Height);
    EXPECT_EQ(a.Age, b.Age);
    EXPECT_EQ(a.SleepHours, b.SleepHours);
    EXPECT_EQ(a.Weight, b.Weight);
    EXPECT_EQ(a.Female, b.Female);
    EXPECT_EQ(a.Build, b.Build);
    EXPECT_EQ(a.Activity, b.Activity);
    EXPECT_EQ(a.CarbPercent, b.CarbPercent);
    EXPECT_EQ(a.ProteinPercent, b.ProteinPercent);
    EXPECT_EQ(a.FatPercent, b.FatPercent);
    EXPECT_EQ(a.Notes, b.Notes);
    EXPECT_EQ(a.InternalNotes, b.InternalNotes);
    // Unrounded results come back as the same doubles, bit for bit.
    EXPECT_EQ(a.IdealWeight, b.IdealWeight);
    EXPECT_EQ(a.CaloricRequirement, b.CaloricRequirement);
    EXPECT_EQ(a.BasalValue, b.BasalValue);
    EXPECT_EQ(a.ActivityValue, b.ActivityValue);
    EXPECT_EQ(a.Thermogenesis, b.Thermogenesis);
    EXPECT_EQ(a.CarbGrams, b.CarbGrams);
    EXPECT_EQ(a.ProteinGrams, b.ProteinGrams);
    EXPECT_EQ(a.FatGrams, b.FatGrams);
    EXPECT_EQ(a.Bmi, b.Bmi);
    EXPECT_EQ(a.IdealWeightText, b.IdealWeightText);
    EXPECT_EQ(a.CaloricRequirementText, b.CaloricRequirementText);
    EXPECT_EQ(a.BasalValueText, b.BasalValueText);
    EXPECT_EQ(a.ActivityValueText, b.ActivityValueText);
    EXPECT_EQ(a.ThermogenesisText, b.ThermogenesisText);
    EXPECT_EQ(a.CarbGramsText, b.CarbGramsText);
    EXPECT_EQ(a.ProteinGramsText, b.ProteinGramsText);
    EXPECT_EQ(a.FatGramsText, b.FatGramsText);
    EXPECT_EQ(a.BmiText, b.BmiText);
    EXPECT_EQ(a.BmiClassText, b.BmiClassText);
    EXPECT_EQ(a.Method, b.Method);
    EXPECT_EQ(a.Pal, b.Pal);
    EXPECT_EQ(a.Goal, b.Goal);
    EXPECT_EQ(a.Adjustment, b.Adjustment);
    EXPECT_EQ(a.Waist, b.Waist);
    EXPECT_EQ(a.Hip, b.Hip);
    EXPECT_EQ(a.BodyFat, b.BodyFat);
    EXPECT_EQ(a.DailyEnergy, b.DailyEnergy);
    EXPECT_EQ(a.MeasuredPosition, b.MeasuredPosition);
}

inline void ExpectSamePatient(const TPatient& a, const TPatient& b)
{
    EXPECT_EQ(a.Id, b.Id);
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.Female, b.Female);
    EXPECT_EQ(a.BirthDate, b.BirthDate);
    EXPECT_EQ(a.RecordNumber, b.RecordNumber);
}

// The register's failure as the user reads it; empty when nothing was thrown.
template <class F>
std::string RegisterFailure(F&& attempt)
{
    try {
        attempt();
    } catch (const ERegisterError& error) {
        return error.what();
    }
    return {};
}

// The test's own connection to an SQLite file, beside any the register has open, through the
// register's own SQLite (a second SQLite copy in the process would not see the register's locks).
class RawSqlite {
public:
    explicit RawSqlite(const QString& file)
    {
        static int counter = 0;
        FName = QStringLiteral("raw-sqlite-%1").arg(++counter);
        TSqliteMcDriver::Register();
        FDatabase = QSqlDatabase::addDatabase(QString::fromLatin1(TSqliteMcDriver::Name), FName);
        FDatabase.setDatabaseName(file);
        EXPECT_TRUE(FDatabase.open()) << FDatabase.lastError().text().toStdString();
    }
    ~RawSqlite()
    {
        FDatabase.close();
        FDatabase = QSqlDatabase();
        QSqlDatabase::removeDatabase(FName);
    }
    RawSqlite(const RawSqlite&) = delete;
    RawSqlite& operator=(const RawSqlite&) = delete;

    void Exec(const QString& sql)
    {
        QSqlQuery query(FDatabase);
        EXPECT_TRUE(query.exec(sql)) << sql.toStdString() << ": " << query.lastError().text().toStdString();
    }
    QVariant Value(const QString& sql)
    {
        QSqlQuery query(FDatabase);
        const bool ok = query.exec(sql) && query.next();
        EXPECT_TRUE(ok) << sql.toStdString() << ": " << query.lastError().text().toStdString();
        return ok ? query.value(0) : QVariant();
    }

private:
    QString FName;
    QSqlDatabase FDatabase;
};
