// make_register PATIENTS VISITS FILE: writes a generated register (register_workload.h) to FILE, for
// trying the program and the searches at a size no benchmark builds, e.g. a million patients:
//
//   build/bench/make_register 1000000 10 /tmp/registro-1M.sqlite
//
// FILE must not exist. The register is built in a memory folder and copied by the register's backup.
#include "register_workload.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    bool patientsOk = false, visitsOk = false;
    const int patients = argc == 4 ? QString::fromLocal8Bit(argv[1]).toInt(&patientsOk) : 0;
    const int visits = argc == 4 ? QString::fromLocal8Bit(argv[2]).toInt(&visitsOk) : 0;
    if (!patientsOk || !visitsOk || patients < 1 || visits < 1) {
        std::fprintf(stderr, "Uso: make_register PACIENTES VISITAS FICHERO\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[3]);
    if (QFileInfo::exists(file)) {
        std::fprintf(stderr, "make_register: %s ya existe; no se sobrescribe.\n", argv[3]);
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    try {
        register_workload::Build(file, patients, visits, [&clock](int done) {
            std::fprintf(stderr, "\r%d pacientes (%.0f s)", done, double(clock.elapsed()) / 1000);
        });
    } catch (const ERegisterError& error) {
        std::fprintf(stderr, "\nmake_register: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr, "\n%s: %d pacientes x %d visitas en %.0f s\n", argv[3], patients, visits,
                 double(clock.elapsed()) / 1000);
    return 0;
}
