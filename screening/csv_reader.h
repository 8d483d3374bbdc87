// Reads CSV records (RFC 4180 quoting; CR, LF or CRLF line ends) from a stream in blocks. A record
// longer than 1 MB or a quote that never closes stops the reading with the line it starts on, so
// neither a file with no line ends nor a stray quote is swallowed whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace screening {

struct TCsvFault {
    enum TKind { LongLine, OpenQuote } Kind;
    std::int64_t Line;  // counted from 1; a quote's fault names the line where it opened
};

// "la línea 3 pasa de 1 MB", "la comilla abierta en la línea 3 no se cierra"
std::string CsvFaultText(const TCsvFault& fault);

class TCsvReader {
public:
    static constexpr std::size_t LongestRecord = std::size_t{1} << 20;

    explicit TCsvReader(std::istream& in) : FIn(in) {}

    // Skips a UTF-8 byte-order mark and picks the separator that the header line uses.
    char DetectSeparator();

    // The next record's fields; false at the end of the input or at a fault.
    bool Read(std::vector<std::string>& fields);

    const std::optional<TCsvFault>& Fault() const { return FFault; }
    bool Failed() const;

private:
    static constexpr std::size_t BlockSize = 1 << 16;

    bool Fill();
    int Peek();
    int Get();

    std::istream& FIn;
    std::string FBuffer;
    std::size_t FPos = 0;
    char FSeparator = ',';
    std::int64_t FLine = 1;  // the line of the next character
    std::optional<TCsvFault> FFault;
};

}  // namespace screening
