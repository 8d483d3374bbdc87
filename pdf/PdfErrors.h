// Error kinds shared by every layer. Each carries only its message text; nothing in the program
// catches them except the application's top-level event handler, which shows the message.
#pragma once

#include <exception>
#include <string>
#include <utility>

// The general error type; the others derive from it.
class EError : public std::exception {
public:
    explicit EError(std::string message) : FMessage(std::move(message)) {}
    const char* what() const noexcept override { return FMessage.c_str(); }
    const std::string& Message() const noexcept { return FMessage; }

private:
    std::string FMessage;
};

// An unacceptable value.
class EPdfInvalidValue : public EError {
public:
    using EError::EError;
};

// A PDF writer call in the wrong state.
class EPdfInvalidOperation : public EError {
public:
    using EError::EError;
};

// A picture that cannot be converted into a PDF image.
class EPdfInvalidImageFormat : public EError {
public:
    using EError::EError;
};

// The class registry found neither a class nor an alias of the name.
class EClassNotFound : public EError {
public:
    using EError::EError;
};

// A call in the wrong state outside the PDF writer (for example the report driver).
class EInvalidOperation : public EError {
public:
    using EError::EError;
};

// A text that does not convert to the number asked for.
class EConvertError : public EError {
public:
    using EError::EError;
};
