// Reads CSV records (RFC 4180 quoting, CRLF or LF) from a stream in blocks.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

namespace screening {

class TCsvReader {
public:
    explicit TCsvReader(std::istream& in) : FIn(in) {}

    // Skips a UTF-8 byte-order mark and picks the separator that the header line uses.
    char DetectSeparator();

    // The next record's fields; false at the end of the input.
    bool Read(std::vector<std::string>& fields);

    bool Failed() const;

private:
    static constexpr std::size_t BlockSize = 1 << 16;

    bool Fill();
    void FillUntilLineEnd();
    int Peek();
    int Get();

    std::istream& FIn;
    std::string FBuffer;
    std::size_t FPos = 0;
    char FSeparator = ',';
};

}  // namespace screening
