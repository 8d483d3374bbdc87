/*
 * Collects bytes in a buffer that can be overwritten at a position, or passes them on to a sink.
 * Once SetSink has been called on a stream that holds nothing, WriteToSink gathers small pieces
 * until the spill size is reached, and Spill then hands them on as one block. FPassed counts the
 * bytes already given to the sink.
 */
#include "PdfTypes.h"

#include <algorithm>

TPdfOutputSink::~TPdfOutputSink() = default;

void TPdfMemoryStream::SetSize(std::size_t size)
{
    FBuffer.resize(size);
    FPosition = std::min(FPosition, size);
}

void TPdfMemoryStream::WriteInside(std::string_view bytes)
{
    // Position may lie past the end after SetPosition: the gap becomes zero bytes.
    if (FPosition > FBuffer.size())
        FBuffer.resize(FPosition);
    // With position 3 in a 5-byte buffer and 4 bytes to write, 2 are replaced and 2 appended.
    const std::size_t overlap = std::min(bytes.size(), FBuffer.size() - FPosition);
    FBuffer.replace(FPosition, overlap, bytes.data(), overlap);
    FBuffer.append(bytes.data() + overlap, bytes.size() - overlap);
}

void TPdfMemoryStream::SetSink(TPdfOutputSink* ASink, std::size_t ASpillSize)
{
    if (!FBuffer.empty() || FPassed != 0)
        throw EPdfInvalidOperation("SetSink --the stream already holds bytes.");
    FSink = ASink;
    FSpillSize = std::max<std::size_t>(ASpillSize, 1);
    FPosition = 0;
}

void TPdfMemoryStream::Spill()
{
    if (!FSink || FBuffer.empty())
        return;
    FSink->Write(FBuffer);
    FPassed += FBuffer.size();
    FBuffer.clear();
    FPosition = 0;
}

void TPdfMemoryStream::WriteToSink(std::string_view bytes)
{
    if (bytes.size() >= FSpillSize) {
        // A large piece (the data of a picture) is not copied first.
        Spill();
        // The buffer was spilled first, so the sink receives the bytes in the order they were
        // written.
        FSink->Write(bytes);
        FPassed += bytes.size();
        return;
    }
    FBuffer.append(bytes);
    FPosition = FBuffer.size();
    if (FBuffer.size() >= FSpillSize)
        Spill();
}
