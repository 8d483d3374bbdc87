// The crash test's child: opens the register FILE, adds a patient and saves visits for it without
// end, printing each visit's id on its standard output once the save has returned (committed).
// The test kills it with SIGKILL in the middle of the burst.
#include "PatientRegister.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: register_crash_child FILE\n");
        return 2;
    }
    try {
        const auto reg = TPatientRegister::OpenSqlite(QString::fromLocal8Bit(argv[1]));
        TPatient patient{0, QStringLiteral("Ráfaga"), true, {}, {}};
        reg->AddPatient(patient);
        for (int i = 0;; ++i) {
            TVisit visit;
            visit.PatientId = patient.Id;
            visit.Moment = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).addSecs(i);
            visit.Weight = 60 + i % 40;
            visit.Notes = QString(200, QChar(u'a' + i % 26));
            reg->AddVisit(visit);
            std::printf("%lld\n", static_cast<long long>(visit.Id));
            std::fflush(stdout);
        }
    } catch (const ERegisterError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
