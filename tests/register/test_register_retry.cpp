// A save whose commit went through but whose answer was lost (the server restarted, the network
// dropped) is retried by the desk: it is stored once, on every engine, because each save carries
// a key its desk made and a retry with the same key finds what the first attempt stored.
#include "postgres_place.h"
#include "register_fixture.h"

namespace {

const QDateTime Morning(QDate(2026, 3, 14), QTime(9, 26, 53, 589));

class RegisterRetry : public testing::TestWithParam<RegisterEngineCase> {
protected:
    std::unique_ptr<RegisterPlace> Place = GetParam().NewPlace();
    std::unique_ptr<TPatientRegister> Register = Place->Open();
    int Faults = 0;

    // The answer to the next commit is lost: on PostgreSQL the server ends the register's
    // connection right after the commit, as a restart does; on both the save throws as a lost
    // connection does.
    void LoseNextAnswer()
    {
        Faults = 1;
        Register->SetAfterCommit([this] {
            if (Faults == 0)
                return;
            --Faults;
            if (auto* postgres = dynamic_cast<PostgresPlace*>(Place.get())) {
                RawPostgres raw(postgres->Database());
                raw.Exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
                                        " WHERE datname = current_database() AND pid <> pg_backend_pid()"));
            }
            throw ERegisterConnectionLost("No se pudo guardar la visita: se perdió la conexión.");
        });
    }

    // What the window does: the same save again until it is answered (at most three times).
    template <class Save>
    int RetryUntilAnswered(Save save)
    {
        for (int attempt = 1; attempt <= 3; ++attempt) {
            try {
                save();
                return attempt;
            } catch (const ERegisterConnectionLost&) {
            }
        }
        return 0;
    }
};

TEST_P(RegisterRetry, AVisitWhoseAnswerWasLostIsStoredOnceWhenRetried)
{
    TPatient patient{0, QStringLiteral("Rosa Vidal"), true, {}, {}};
    Register->AddPatient(patient);
    TVisit visit = SampleVisit(patient.Id, Morning, 66.5, QStringLiteral("una sola vez"));
    LoseNextAnswer();
    EXPECT_GE(RetryUntilAnswered([&] { Register->AddVisit(visit); }), 2);
    EXPECT_EQ(Faults, 0);
    const QList<TVisit> stored = Register->PatientVisits(patient.Id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].Id, visit.Id);
    EXPECT_EQ(stored[0].Notes, QStringLiteral("una sola vez"));

    // The next visit is a save of its own, with a key of its own.
    TVisit next = SampleVisit(patient.Id, Morning.addDays(7), 66, QString());
    Register->AddVisit(next);
    EXPECT_NE(next.SaveKey, visit.SaveKey);
    EXPECT_EQ(Register->PatientVisits(patient.Id).size(), 2);
}

TEST_P(RegisterRetry, ANewPatientWithAVisitWhoseAnswerWasLostIsStoredOnceWhenRetried)
{
    TPatient patient{0, QStringLiteral("Rosa Vidal"), true, {}, {}};
    TVisit visit = SampleVisit(0, Morning, 66.5, QString());
    LoseNextAnswer();
    EXPECT_GE(RetryUntilAnswered([&] { Register->AddPatientWithVisit(patient, visit); }), 2);
    const QList<TPatient> patients = Register->FindPatients(QString());
    ASSERT_EQ(patients.size(), 1);
    EXPECT_EQ(patients[0].Id, patient.Id);
    EXPECT_EQ(visit.PatientId, patient.Id);
    ASSERT_EQ(Register->PatientVisits(patient.Id).size(), 1);
    EXPECT_EQ(Register->PatientVisits(patient.Id)[0].Id, visit.Id);
}

INSTANTIATE_TEST_SUITE_P(Engines, RegisterRetry, testing::Values(SqliteEngineCase(), PostgresEngineCase()),
                         EngineCaseName);

} // namespace
