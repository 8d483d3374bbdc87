// Two desks on one register, each with its own connection, on every engine: an update is written
// only over the version its desk read, so a save never silently undoes another desk's; the refusal
// carries the record as the other desk left it, who and when; two desks typing the same new
// patient make one.
#include "postgres_place.h"
#include "register_fixture.h"

namespace {

// Drives two connections to the same register through stale saves and doubled patients, with the
// tests run for the engines named at the bottom. The fixture opens both desks under different
// names, and those names are what the ChangedBy checks look for. In the update tests both desks
// read a record, one saves, and the other then saves its older copy. The refusal comes as an
// exception carrying the stored record, which the test compares and, for a visit, builds its next
// save on. New ids and versions come back through the objects handed to the save.
const QDateTime Morning(QDate(2026, 3, 14), QTime(9, 26, 53, 589));

// Fixture of two open desks on one place. The desks are ready before a test's body starts, since
// they are opened by member initialisers and not in SetUp.
class RegisterDesks : public testing::TestWithParam<RegisterEngineCase> {
protected:
    // Has to stay declared above the desks: members are initialised in this order and Open uses
    // Place. It is also destroyed after them, so both connections are closed before their place
    // goes.
    std::unique_ptr<RegisterPlace> Place = GetParam().NewPlace();
    std::unique_ptr<TPatientRegister> DeskA = Open(QStringLiteral("ana@consulta-1"));
    std::unique_ptr<TPatientRegister> DeskB = Open(QStringLiteral("beto@consulta-2"));

    // Names the desk before handing the register out, so that the first save already carries the
    // name.
    std::unique_ptr<TPatientRegister> Open(const QString& desk)
    {
        auto reg = Place->Open();
        reg->SetDeskName(desk);
        return reg;
    }
};

TEST_P(RegisterDesks, AVisitChangedByAnotherDeskSinceItWasReadIsNotOverwritten)
{
    TPatient patient{0, QStringLiteral("Lucía Gil"), true, QDate(1970, 5, 4), QStringLiteral("HC-7")};
    TVisit visit = SampleVisit(0, Morning, 74, QStringLiteral("primera"));
    DeskA->AddPatientWithVisit(patient, visit);
    // Versions count from 1 at the first save. Here they go 1 when added, 2 after A's weight, 3
    // after B's second try.
    EXPECT_EQ(visit.Saved.Version, 1);
    EXPECT_EQ(visit.Saved.ChangedBy, QStringLiteral("ana@consulta-1"));

    // Both desks read the visit; A saves a weight first, B then saves its notes over what it read.
    std::optional<TVisit> readByA = DeskA->Visit(visit.Id);
    // Both copies now carry version 1, so whichever desk saves second holds an outdated one.
    std::optional<TVisit> readByB = DeskB->Visit(visit.Id);
    ASSERT_TRUE(readByA && readByB);
    readByA->Weight = 72.5;
    // Lower bound for the time of A's save, taken just before it; the upper bound is the clock
    // when the refusal is examined.
    const QDateTime beforeA = QDateTime::currentDateTimeUtc();
    DeskA->UpdateVisit(*readByA);
    // The save writes the new version back into the object passed, so A could go on editing
    // without reading the visit again.
    EXPECT_EQ(readByA->Saved.Version, 2);
    readByB->Notes = QStringLiteral("de B");
    try {
        DeskB->UpdateVisit(*readByB);
        ADD_FAILURE() << "B's save went over A's";
    } catch (const EVisitChanged& changed) {
        EXPECT_EQ(changed.Current.Weight, 72.5);
        // B's refused note is absent from the carried record: it holds A's weight beside the note
        // the visit was created with.
        EXPECT_EQ(changed.Current.Notes, QStringLiteral("primera"));
        EXPECT_EQ(changed.Current.Saved.Version, 2);
        EXPECT_EQ(changed.Current.Saved.ChangedBy, QStringLiteral("ana@consulta-1"));
        // A millisecond of slack, so that a stored time that comes back slightly below the clock
        // reading does not fail the test.
        EXPECT_GE(changed.Current.Saved.ChangedAt, beforeA.addMSecs(-1));
        EXPECT_LE(changed.Current.Saved.ChangedAt, QDateTime::currentDateTimeUtc());
        const std::string message = changed.what();
        EXPECT_TRUE(message.starts_with("No se pudo guardar la visita: «ana@consulta-1» el ")) << message;
        EXPECT_NE(message.find("elija qué datos conservar"), std::string::npos) << message;

        // B keeps its own notes over A's version, taking A's weight along.
        readByB->Weight = changed.Current.Weight;
        // Taking over Saved moves B's copy from version 1 to 2, the stored one. With its old
        // version the next save would be refused again.
        readByB->Saved = changed.Current.Saved;
        DeskB->UpdateVisit(*readByB);
    }
    const std::optional<TVisit> stored = DeskA->Visit(visit.Id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->Weight, 72.5);
    EXPECT_EQ(stored->Notes, QStringLiteral("de B"));
    // The refused try used up no version: B's accepted save follows A's directly, 2 to 3.
    EXPECT_EQ(stored->Saved.Version, 3);
    EXPECT_EQ(stored->Saved.ChangedBy, QStringLiteral("beto@consulta-2"));
}

TEST_P(RegisterDesks, APatientChangedByAnotherDeskSinceItWasReadIsNotOverwritten)
{
    TPatient patient{0, QStringLiteral("Lucía Gil"), true, {}, QStringLiteral("HC-7")};
    DeskA->AddPatient(patient);
    std::optional<TPatient> readByA = DeskA->Patient(patient.Id);
    std::optional<TPatient> readByB = DeskB->Patient(patient.Id);
    ASSERT_TRUE(readByA && readByB);
    // The desks change different fields, A the birth date and B the record number, and B is
    // refused all the same: what counts is the record's version, not which fields clash.
    readByA->BirthDate = QDate(1970, 5, 4);
    DeskA->UpdatePatient(*readByA);
    readByB->RecordNumber = QStringLiteral("HC-8");
    try {
        DeskB->UpdatePatient(*readByB);
        ADD_FAILURE() << "B's save went over A's";
    } catch (const EPatientChanged& changed) {
        EXPECT_EQ(changed.Current.BirthDate, QDate(1970, 5, 4));
        EXPECT_EQ(changed.Current.RecordNumber, QStringLiteral("HC-7"));
        EXPECT_EQ(changed.Current.Saved.ChangedBy, QStringLiteral("ana@consulta-1"));
        EXPECT_EQ(changed.Current.Saved.Version, 2);
    }
    const std::optional<TPatient> stored = DeskB->Patient(patient.Id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->BirthDate, QDate(1970, 5, 4));
    EXPECT_EQ(stored->RecordNumber, QStringLiteral("HC-7"));
    // Found by its old record number still: the refused save left the search index alone.
    EXPECT_EQ(DeskB->FindPatients(QStringLiteral("hc-7")).size(), 1);
    EXPECT_TRUE(DeskB->FindPatients(QStringLiteral("hc-8")).isEmpty());
}

TEST_P(RegisterDesks, TwoDesksCreatingTheSamePatientMakeOne)
{
    // Second is what the other desk types after First has been saved; Refused tells whether that
    // save must throw EPatientExists.
    struct Case {
        const char* Name;
        TPatient First;
        TPatient Second;
        bool Refused;
    };
    // Letter case and doubled spaces do not set names apart, but accents do. A birth date missing
    // on one side still matches, while 1980 against 1990 makes two people. An equal record number
    // is enough by itself, even with another name and sex, and hc-9 equals HC-9.
    const std::vector<Case> cases{
        {"same name", {0, QStringLiteral("Juan Nuevo"), false, {}, {}}, {0, QStringLiteral("juan  nuevo"), false, {}, {}},
         true},
        {"same name, one birth date", {0, QStringLiteral("Juan Nuevo"), false, QDate(1980, 1, 2), {}},
         {0, QStringLiteral("Juan Nuevo"), false, {}, {}}, true},
        {"same record number", {0, QStringLiteral("Juan Nuevo"), false, {}, QStringLiteral("HC-9")},
         {0, QStringLiteral("Juana Otra"), true, {}, QStringLiteral("hc-9")}, true},
        {"same name, other birth date", {0, QStringLiteral("Juan Nuevo"), false, QDate(1980, 1, 2), {}},
         {0, QStringLiteral("Juan Nuevo"), false, QDate(1990, 1, 2), {}}, false},
        {"name alike only with accents folded", {0, QStringLiteral("Juan Núñez"), false, {}, {}},
         {0, QStringLiteral("Juan Nunez"), false, {}, {}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh place for each case, so the counts of 1 and 2 patients below hold; the fixture's
        // own desks are not used here.
        const std::unique_ptr<RegisterPlace> place = GetParam().NewPlace();
        auto deskA = place->Open();
        deskA->SetDeskName(QStringLiteral("ana@consulta-1"));
        auto deskB = place->Open();
        deskB->SetDeskName(QStringLiteral("beto@consulta-2"));
        // Both looked the name up before either saved: nobody of that name yet.
        EXPECT_TRUE(deskB->PatientsNamed(c.Second.Name).isEmpty());
        // Copied because the save writes ids into its arguments and the case is const.
        TPatient first = c.First;
        TVisit visitA = SampleVisit(0, Morning, 80, QString());
        deskA->AddPatientWithVisit(first, visitA);
        TPatient second = c.Second;
        TVisit visitB = SampleVisit(0, Morning, 81, QString());
        if (!c.Refused) {
            deskB->AddPatientWithVisit(second, visitB);
            EXPECT_EQ(deskA->FindPatients(QString()).size(), 2);
            continue;
        }
        try {
            deskB->AddPatientWithVisit(second, visitB);
            ADD_FAILURE() << "a second patient was made";
        } catch (const EPatientExists& exists) {
            EXPECT_EQ(exists.Existing.Id, first.Id);
            EXPECT_EQ(exists.Existing.Saved.ChangedBy, QStringLiteral("ana@consulta-1"));
            EXPECT_TRUE(std::string(exists.what()).starts_with("No se pudo guardar la visita: «ana@consulta-1» el "))
                << exists.what();
        }
        // The refused save leaves both ids at 0, so the same two objects can be handed in again
        // below as new records.
        EXPECT_EQ(second.Id, 0);
        EXPECT_EQ(visitB.Id, 0);
        EXPECT_EQ(deskA->FindPatients(QString()).size(), 1);
        // Said to be another person, it is made.
        deskB->AddPatientWithVisit(second, visitB, TPatientRegister::TJustCreated::Create);
        EXPECT_EQ(deskA->FindPatients(QString()).size(), 2);
    }
}

TEST_P(RegisterDesks, TheSameDeskCreatingAPatientOfAnExistingNameIsNotAsked)
{
    // Both patients come from one desk, so the equal name raises no question, unlike the same name
    // typed at two desks above.
    TPatient first{0, QStringLiteral("Juan Nuevo"), false, {}, {}};
    DeskA->AddPatient(first);
    TPatient second{0, QStringLiteral("Juan Nuevo"), false, {}, {}};
    DeskA->AddPatient(second);
    // Asked through the other desk, to see that both rows really are in the shared register.
    EXPECT_EQ(DeskB->PatientsNamed(QStringLiteral("Juan Nuevo")).size(), 2);
}

// Each TEST_P above runs once for SQLite and once for PostgreSQL; GetParam supplies the engine's
// NewPlace.
INSTANTIATE_TEST_SUITE_P(Engines, RegisterDesks, testing::Values(SqliteEngineCase(), PostgresEngineCase()),
                         EngineCaseName);

} // namespace
