// A clinic's register on a PostgreSQL server.
#include "register_engine.h"

std::unique_ptr<TPatientRegister> TPatientRegister::OpenPostgres(const TPostgresSettings&, const QString&)
{
    throw ERegisterError("No se pudo abrir el registro: esta versión del programa todavía no puede usar un "
                         "servidor PostgreSQL.");
}
