// An encrypted register's passphrase asked when it opens ("Contraseña del registro"), through the
// dialog seam; the commands that encrypt a register or change its passphrase are in
// register_encryption.h.
#pragma once

#include "PatientRegister.h"

#include <QString>

#include <memory>

class QWidget;

// Opens the SQLite register in `file`: a plain one without a question, an encrypted one once its
// passphrase is typed (asked again after a wrong one). Throws ERegisterError when the user gives up.
std::unique_ptr<TPatientRegister> OpenSqliteAskingPassphrase(const QString& file, QWidget* parent = nullptr);
