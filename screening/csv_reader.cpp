#include "csv_reader.h"

#include <istream>

namespace screening {

std::string CsvFaultText(const TCsvFault& fault)
{
    const std::string line = std::to_string(fault.Line);
    if (fault.Kind == TCsvFault::OpenQuote)
        return "la comilla abierta en la l\xC3\xADnea " + line + " no se cierra";
    return "la l\xC3\xADnea " + line + " pasa de 1 MB";
}

char TCsvReader::DetectSeparator()
{
    while (FBuffer.size() - FPos < 3 && Fill()) {
    }
    if (FBuffer.compare(FPos, 3, "\xEF\xBB\xBF") == 0)
        FPos += 3;
    // The header line only, and no further than a record may go: a file with no line end is
    // never held whole here. Read() then says what is wrong with it.
    std::size_t commas = 0;
    std::size_t semicolons = 0;
    bool quoted = false;
    for (std::size_t n = 0; n <= LongestRecord; ++n) {
        // Fill() only moves what was read when all of it was, so FPos + n stays the place.
        if (FPos + n >= FBuffer.size() && !Fill())
            break;
        const char c = FBuffer[FPos + n];
        if (!quoted && (c == '\n' || c == '\r'))
            break;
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
    if (FFault || Peek() < 0)
        return false;
    const std::int64_t firstLine = FLine;
    std::int64_t quoteLine = 0;
    std::size_t size = 0;
    std::string field;
    bool inQuotes = false;
    bool wasQuoted = false;
    for (;;) {
        const int c = Get();
        if (c < 0) {
            if (inQuotes) {
                FFault = TCsvFault{TCsvFault::OpenQuote, quoteLine};
                return false;
            }
            break;
        }
        if (++size > LongestRecord) {
            // Inside quotes the likelier fault is the quote that never closed.
            FFault = inQuotes ? TCsvFault{TCsvFault::OpenQuote, quoteLine} : TCsvFault{TCsvFault::LongLine, firstLine};
            return false;
        }
        if (inQuotes) {
            if (c != '"') {
                field.push_back(static_cast<char>(c));
                if (c == '\n' || (c == '\r' && Peek() != '\n'))
                    ++FLine;
            } else if (Peek() == '"') {
                field.push_back(static_cast<char>(Get()));
                ++size;
            } else {
                inQuotes = false;
            }
        } else if (c == FSeparator) {
            fields.push_back(std::move(field));
            field.clear();
            wasQuoted = false;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && Peek() == '\n')
                Get();
            ++FLine;
            break;
        } else if (c == '"' && field.empty() && !wasQuoted) {
            inQuotes = wasQuoted = true;
            quoteLine = FLine;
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
    // Emptied once read, so the buffer holds one block, or the header line while it is looked at.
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
