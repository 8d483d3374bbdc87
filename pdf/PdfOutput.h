// Sinks for documents written as they are built: a file, or a string in memory.
#pragma once

#include "PdfTypes.h"

#include <cstdio>
#include <string>
#include <string_view>

// A sink could not take the bytes (a full disk, a closed file); the message says why.
class EPdfOutputError : public EError {
public:
    using EError::EError;
};

// Creates or replaces the file and writes into it through the C library's buffer.
class TPdfFileSink : public TPdfOutputSink {
public:
    // Throws EPdfOutputError "Unable to create file ..." naming the file and the reason.
    explicit TPdfFileSink(std::string APath);
    TPdfFileSink(const TPdfFileSink&) = delete;
    TPdfFileSink& operator=(const TPdfFileSink&) = delete;
    // Closes the file if Close was not called; an error then goes unheard, so call Close.
    ~TPdfFileSink() override;

    void Write(std::string_view bytes) override;
    void Flush() override;
    // Flushes and closes the file; throws EPdfOutputError when the last bytes do not get there.
    void Close();

private:
    [[noreturn]] void Fail(const char* what) const;

    std::string FPath;
    std::FILE* FFile = nullptr;
};

// Appends to a string of the caller's.
class TPdfStringSink : public TPdfOutputSink {
public:
    explicit TPdfStringSink(std::string& ATarget) : FTarget(ATarget) {}
    void Write(std::string_view bytes) override { FTarget.append(bytes); }

private:
    std::string& FTarget;
};
