// The register's failures, apart from the register itself so that every unit of the register (the
// engines, the file helpers) can throw them without including the whole interface.
#pragma once

#include "register_records.h"

#include <stdexcept>

// Every failure of the register. what() is a Spanish sentence ready for the user (UTF-8), e.g.
// "No se pudo guardar la visita: el disco está lleno." The application's error handler shows it.
class ERegisterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The register is encrypted and was opened without its passphrase (or recovery key): the window
// asks for it ("Contraseña del registro") and opens it again.
class ERegisterPassphraseNeeded : public ERegisterError {
public:
    using ERegisterError::ERegisterError;
};
// The connection to a server was lost (PostgreSQL); the window offers to retry.
class ERegisterConnectionLost : public ERegisterError {
public:
    using ERegisterError::ERegisterError;
};

// The register's file is damaged (SQLite's check found it so, or SQLite could not read it): it
// is neither used nor written. Carries the last backup made of it (empty when none is known), which
// the message names, so the window can offer to put it in place (TPatientRegister::RestoreBackup).
class ERegisterDamaged : public ERegisterError {
public:
    ERegisterDamaged(const std::string& message, QString backup) : ERegisterError(message), Backup(std::move(backup)) {}
    QString Backup;
};

// An update refused because another desk saved the record since this desk read it. Carries the
// record as it now is (its Saved naming who changed it and when), so the user can keep either.
class EPatientChanged : public ERegisterError {
public:
    EPatientChanged(const std::string& message, TPatient current)
        : ERegisterError(message), Current(std::move(current)) {}
    TPatient Current;
};
class EVisitChanged : public ERegisterError {
public:
    EVisitChanged(const std::string& message, TVisit current) : ERegisterError(message), Current(std::move(current)) {}
    TVisit Current;
};
// A new patient refused because another desk has just created one with the same record number,
// or the same name (and birth date, when both have one): the user is asked which is meant.
class EPatientExists : public ERegisterError {
public:
    EPatientExists(const std::string& message, TPatient existing)
        : ERegisterError(message), Existing(std::move(existing)) {}
    TPatient Existing;
};
