// The register's failures, apart from the register itself so that every unit of the register (the
// engines, the file helpers) can throw them without including the whole interface.
#pragma once

#include <stdexcept>

// Every failure of the register. what() is a Spanish sentence ready for the user (UTF-8), e.g.
// "No se pudo guardar la visita: el disco está lleno." The application's error handler shows it.
class ERegisterError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// The connection to a server was lost (PostgreSQL); the window offers to retry.
class ERegisterConnectionLost : public ERegisterError {
public:
    using ERegisterError::ERegisterError;
};
