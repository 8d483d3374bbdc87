// A program killed in the middle of saving: a child process saves visits in a burst and prints
// each committed visit's id; the test kills it with SIGKILL at different moments of the burst and
// then finds the file intact and every acknowledged visit in it.
#include "register_fixture.h"

#include <csignal>
#include <cstdio>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Starts the child on `file`, reads its acknowledgements until `before` have arrived, kills it,
// then reads whatever else it acknowledged before dying.
std::set<qint64> KillMidBurst(const QString& file, int before)
{
    int out[2];
    EXPECT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const QByteArray path = QFile::encodeName(file);
    char* argv[] = {const_cast<char*>(REGISTER_CRASH_CHILD), const_cast<char*>(path.constData()), nullptr};
    pid_t child = 0;
    EXPECT_EQ(posix_spawn(&child, REGISTER_CRASH_CHILD, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);

    std::set<qint64> acknowledged;
    FILE* acks = ::fdopen(out[0], "r");
    long long id = 0;
    while (static_cast<int>(acknowledged.size()) < before && std::fscanf(acks, "%lld", &id) == 1)
        acknowledged.insert(id);
    ::kill(child, SIGKILL);
    while (std::fscanf(acks, "%lld", &id) == 1)
        acknowledged.insert(id);
    std::fclose(acks);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the child stopped on its own";
    EXPECT_GE(static_cast<int>(acknowledged.size()), before);
    return acknowledged;
}

TEST(RegisterCrash, AKilledProgramLosesNoAcknowledgedVisitAndLeavesTheFileIntact)
{
    SqlitePlace place;
    std::set<qint64> acknowledged;
    // Each round opens the file the previous one left, so recovery after a kill is exercised too.
    for (int before : {25, 60, 7, 41}) {
        SCOPED_TRACE(before);
        acknowledged.merge(KillMidBurst(place.File(), before));
        {
            RawSqlite raw(place.File());
            EXPECT_EQ(raw.Value(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
            EXPECT_EQ(raw.Value(QStringLiteral("SELECT count(*) FROM visits WHERE patient_id NOT IN"
                                               " (SELECT id FROM patients)")).toInt(), 0);
        }
        const auto reg = place.Open();
        std::set<qint64> stored;
        for (const TPatient& patient : reg->FindPatients(QString()))
            for (const TVisitSummary& visit : reg->Visits(patient.Id))
                stored.insert(visit.Id);
        for (const qint64 id : acknowledged)
            EXPECT_TRUE(stored.count(id)) << "acknowledged visit " << id << " is missing";
        // At most the visit being saved when the kill came is beyond the acknowledged ones.
        EXPECT_LE(stored.size(), acknowledged.size() + 1);
        acknowledged = stored;
    }
}

} // namespace
