// The errors of a print job's file, apart from the driver so that the file's own unit can raise
// them without knowing the driver.
#pragma once

#include "PdfErrors.h"

#include <QFileDevice>

#include <string>
#include <utility>

// A file of a print job that could not be written: the message names the file, FileError says
// what the file system answered (ResourceError for a full disk).
class EFileError : public EError {
public:
    explicit EFileError(std::string message, QFileDevice::FileError error = QFileDevice::UnspecifiedError)
        : EError(std::move(message)), FFileError(error)
    {
    }
    QFileDevice::FileError FileError() const noexcept { return FFileError; }

private:
    QFileDevice::FileError FFileError;
};

// The file of a print job could not be created.
class EFCreateError : public EFileError {
public:
    using EFileError::EFileError;
};

// The file of a print job was created but could not be written or put in place.
class EWriteError : public EFileError {
public:
    using EFileError::EFileError;
};
