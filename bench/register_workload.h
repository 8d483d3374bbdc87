// The register of a busy practice, generated: patients with realistic Spanish names (a first name,
// sometimes two, and two surnames drawn from the commonest in Spain, with their accents), a birth
// date, a record number "HC-0000123" and ten visits a month apart. The same seed gives the same
// register. No name or record number has a "k" or a "w", so searches for them find nobody.
//
// The register is built through the register itself in a memory folder (where syncing costs
// nothing) and copied to its place by the register's backup.
#pragma once

#include "PatientRegister.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <array>
#include <memory>
#include <random>

namespace register_workload {

inline constexpr std::array FirstNames{
    "Antonio",  "José",    "Manuel",   "Francisco", "David",    "Juan",     "Javier",   "Daniel",
    "Carlos",   "Jesús",   "Alejandro", "Miguel",   "Rafael",   "Pablo",    "Pedro",    "Ángel",
    "Sergio",   "Fernando", "Jorge",   "Luis",      "Alberto",  "Álvaro",   "Adrián",   "Diego",
    "Raúl",     "Iván",    "Rubén",    "Óscar",     "Andrés",   "Íñigo",    "María",    "Carmen",
    "Ana",      "Isabel",  "Laura",    "Cristina",  "Marta",    "Lucía",    "Dolores",  "Pilar",
    "Paula",    "Elena",   "Sara",     "Raquel",    "Rocío",    "Beatriz",  "Núria",    "Inés",
    "Sofía",    "Begoña",  "Montserrat", "Concepción", "Mercedes", "Rosa",   "Silvia",   "Teresa"};

inline constexpr std::array Surnames{
    "García",   "Rodríguez", "González", "Fernández", "López",    "Martínez", "Sánchez",  "Pérez",
    "Gómez",    "Martín",    "Jiménez",  "Hernández", "Ruiz",     "Díaz",     "Moreno",   "Muñoz",
    "Álvarez",  "Romero",    "Gutiérrez", "Alonso",   "Navarro",  "Torres",   "Domínguez", "Ramos",
    "Vázquez",  "Ramírez",   "Gil",      "Serrano",   "Morales",  "Molina",   "Blanco",   "Suárez",
    "Castro",   "Ortega",    "Delgado",  "Ortiz",     "Marín",    "Rubio",    "Núñez",    "Medina",
    "Sanz",     "Castillo",  "Iglesias", "Cortés",    "Garrido",  "Santos",   "Guerrero", "Lozano",
    "Cano",     "Cruz",      "Méndez",   "Flores",    "Prieto",   "Herrera",  "Peña",     "León",
    "Márquez",  "Cabrera",   "Gallego",  "Calvo",     "Vidal",    "Campos",   "Vega",     "Fuentes"};

// The patient with this number: a name drawn from the lists by the seeded generator.
inline TPatient Patient(int number, std::mt19937& random)
{
    auto pick = [&random](const auto& list) { return QString::fromUtf8(list[random() % list.size()]); };
    QString name = pick(FirstNames);
    if (random() % 5 == 0)
        name += u' ' + pick(FirstNames);
    name += u' ' + pick(Surnames) + u' ' + pick(Surnames);
    return TPatient{0, name, random() % 2 == 0,
                    QDate(1940, 1, 1).addDays(qint64(random() % 30000)),
                    QStringLiteral("HC-%1").arg(number, 7, 10, QLatin1Char('0'))};
}

// The visit `number` (0 the first) of a patient, a month after the one before.
inline TVisit Visit(qint64 patientId, int number, std::mt19937& random)
{
    TVisit visit;
    visit.PatientId = patientId;
    visit.Moment = QDateTime(QDate(2024, 1, 8), QTime(9, 30)).addDays(number * 30 + int(random() % 20));
    visit.Height = 150 + int(random() % 40);
    visit.Age = 20 + int(random() % 60);
    visit.SleepHours = 6 + int(random() % 3);
    visit.Weight = 50 + double(random() % 600) / 10;
    visit.Bmi = visit.Weight / (visit.Height * visit.Height / 1e4);
    visit.Thermogenesis = 1500 + double(random() % 15000) / 10;
    visit.BmiClassText = QStringLiteral("Normal");
    visit.Notes = QStringLiteral("Control %1: sin cambios en la dieta; camina a diario.").arg(number);
    return visit;
}

// Builds the register of `patients` patients with `visits` visits each into `file` (which must
// not exist). `progress` is called now and then with the patients added so far.
template <typename Progress>
void Build(const QString& file, int patients, int visits, Progress progress)
{
    const QString building = QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                                 ? QStringLiteral("/dev/shm/orvanta-register-%1").arg(QCoreApplication::applicationPid())
                                 : QFileInfo(file).absolutePath() + QStringLiteral("/building");
    {
        std::mt19937 random(20261215);
        auto reg = TPatientRegister::OpenSqlite(building + QStringLiteral("/registro.sqlite"));
        for (int i = 0; i < patients; ++i) {
            TPatient patient = Patient(i + 1, random);
            TVisit first = Visit(0, 0, random);
            reg->AddPatientWithVisit(patient, first);
            for (int v = 1; v < visits; ++v) {
                TVisit visit = Visit(patient.Id, v, random);
                reg->AddVisit(visit);
            }
            if ((i + 1) % 10000 == 0)
                progress(i + 1);
        }
        reg->Backup(file);
    }
    QDir(building).removeRecursively();
}

inline void Build(const QString& file, int patients, int visits)
{
    Build(file, patients, visits, [](int) {});
}

// A register of that size kept in `folder` (built on first use), copied to `working` (its old
// files removed) and opened there.
inline std::unique_ptr<TPatientRegister> OpenCopy(const QString& folder, const QString& working, int patients,
                                                  int visits)
{
    QDir().mkpath(folder);
    const QString pristine = folder + QStringLiteral("/registro-%1x%2-v%3.sqlite")
                                          .arg(patients)
                                          .arg(visits)
                                          .arg(TPatientRegister::LatestSchemaVersion());
    if (!QFileInfo::exists(pristine))
        Build(pristine, patients, visits);
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(working + QLatin1String(suffix));
    TPatientRegister::OpenSqliteCopy(pristine)->Backup(working);
    return TPatientRegister::OpenSqlite(working);
}

} // namespace register_workload
