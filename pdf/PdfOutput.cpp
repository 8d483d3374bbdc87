/*
 * Writes a document's bytes to a file through the C library and turns failures into
 * EPdfOutputError with the path and the system's reason. The file is opened by the constructor and
 * stays open until Close or the destructor. After Close, Write throws, while Flush and another
 * Close do nothing.
 */
#include "PdfOutput.h"

#include <cerrno>
#include <cstring>

TPdfFileSink::TPdfFileSink(std::string APath) : FPath(std::move(APath))
{
    FFile = std::fopen(FPath.c_str(), "wb");
    if (!FFile)
        throw EPdfOutputError("Unable to create file \"" + FPath + "\": " + std::strerror(errno));
}

TPdfFileSink::~TPdfFileSink()
{
    if (FFile)
        std::fclose(FFile);
}

void TPdfFileSink::Fail(const char* what) const
{
    throw EPdfOutputError(std::string(what) + " \"" + FPath + "\": " + std::strerror(errno));
}

void TPdfFileSink::Write(std::string_view bytes)
{
    if (!FFile)
        throw EPdfOutputError("Unable to write file \"" + FPath + "\": the file is closed.");
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), FFile) != bytes.size())
        Fail("Unable to write file");
}

void TPdfFileSink::Flush()
{
    if (FFile && std::fflush(FFile) != 0)
        Fail("Unable to write file");
}

void TPdfFileSink::Close()
{
    if (!FFile)
        return;
    std::FILE* file = FFile;
    // Cleared before anything can throw, so the destructor does not close the same file a second
    // time.
    FFile = nullptr;
    errno = 0;
    const bool flushed = std::fflush(file) == 0;
    const bool closed = std::fclose(file) == 0;
    if (!flushed || !closed)
        Fail("Unable to write file");
}
