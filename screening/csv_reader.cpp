#include "csv_reader.h"

#include <istream>

namespace screening {

char TCsvReader::DetectSeparator()
{
    FillUntilLineEnd();
    if (FBuffer.compare(FPos, 3, "\xEF\xBB\xBF") == 0)
        FPos += 3;
    std::size_t commas = 0;
    std::size_t semicolons = 0;
    bool quoted = false;
    for (std::size_t i = FPos; i < FBuffer.size() && (quoted || (FBuffer[i] != '\n' && FBuffer[i] != '\r')); ++i) {
        const char c = FBuffer[i];
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
    }
    FSeparator = semicolons > commas ? ';' : ',';
    return FSeparator;
}

bool TCsvReader::Read(std::vector<std::string>& fields)
{
    fields.clear();
    if (Peek() < 0)
        return false;
    std::string field;
    bool inQuotes = false;
    bool wasQuoted = false;
    for (;;) {
        const int c = Get();
        if (c < 0)
            break;  // an unterminated quote ends with the input; what was read is kept
        if (inQuotes) {
            if (c != '"')
                field.push_back(static_cast<char>(c));
            else if (Peek() == '"')
                field.push_back(static_cast<char>(Get()));
            else
                inQuotes = false;
        } else if (c == FSeparator) {
            fields.push_back(std::move(field));
            field.clear();
            wasQuoted = false;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && Peek() == '\n')
                Get();
            break;
        } else if (c == '"' && field.empty() && !wasQuoted) {
            inQuotes = wasQuoted = true;
        } else {
            field.push_back(static_cast<char>(c));
        }
    }
    fields.push_back(std::move(field));
    return true;
}

bool TCsvReader::Failed() const { return FIn.bad(); }

bool TCsvReader::Fill()
{
    if (FPos >= FBuffer.size()) {
        FBuffer.clear();
        FPos = 0;
    }
    const std::size_t old = FBuffer.size();
    FBuffer.resize(old + BlockSize);
    FIn.read(FBuffer.data() + old, BlockSize);
    FBuffer.resize(old + static_cast<std::size_t>(FIn.gcount()));
    return FBuffer.size() > old;
}

void TCsvReader::FillUntilLineEnd()
{
    while (FBuffer.find('\n', FPos) == std::string::npos && Fill()) {
    }
}

int TCsvReader::Peek()
{
    if (FPos >= FBuffer.size() && !Fill())
        return -1;
    return static_cast<unsigned char>(FBuffer[FPos]);
}

int TCsvReader::Get()
{
    const int c = Peek();
    if (c >= 0)
        ++FPos;
    return c;
}

}  // namespace screening
