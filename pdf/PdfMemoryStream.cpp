#include "PdfTypes.h"

#include <algorithm>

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
    const std::size_t overlap = std::min(bytes.size(), FBuffer.size() - FPosition);
    FBuffer.replace(FPosition, overlap, bytes.data(), overlap);
    FBuffer.append(bytes.data() + overlap, bytes.size() - overlap);
}
