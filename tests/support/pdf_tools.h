// What every test program needs to look at a written PDF from outside: the independent readers
// run as external tools and the fields of their reports, the bytes of a file, the keys of a
// dictionary and the data of a compressed stream. Standard library, POSIX and zlib only, so the
// PDF writer's tests use it without Qt.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

// What a tool printed (standard output and standard error together) and its exit status; -1
// when it could not be started or did not exit normally.
struct ToolResult {
    int ExitCode = -1;
    std::string Output;
};

inline ToolResult RunTool(const std::string& command)
{
    ToolResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr)
        return result;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        result.Output.append(buffer, n);
    const int status = pclose(pipe);
    result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Whether an installed font covers the fontconfig language (none named: any text will do); a
// missing one is a failure of the machine's set-up, said as such.
inline bool FontInstalledFor(const char* language)
{
    if (!language || !RunTool(std::string("fc-list :lang=") + language + " family").Output.empty())
        return true;
    ADD_FAILURE() << "no font installed for " << language << " (scripts/setup.sh installs one)";
    return false;
}

// Runs a reader that must succeed on the file it is given; its report, for further checks.
inline ToolResult RunReader(const std::string& command)
{
    ToolResult result = RunTool(command);
    EXPECT_EQ(result.ExitCode, 0) << command << "\n" << result.Output;
    return result;
}

// The whole file; empty when it cannot be read.
inline std::string ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The data of a zlib (FlateDecode) stream as a reader gets it, however large; the test fails
// unless the data is one complete stream.
inline std::string Inflate(std::string_view compressed)
{
    constexpr std::size_t chunk = 16384;
    z_stream stream{};
    EXPECT_EQ(inflateInit(&stream), Z_OK);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());
    std::string out;
    int status = Z_OK;
    while (status == Z_OK) {
        const std::size_t done = out.size();
        out.resize(done + chunk);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + done);
        stream.avail_out = static_cast<uInt>(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(out.size() - stream.avail_out);
    }
    EXPECT_EQ(status, Z_STREAM_END) << zError(status);
    inflateEnd(&stream);
    return out;
}

// The value of one field of pdfinfo's report ("Pages", "Page size", ...); "<missing>" when the
// report has no such field.
inline std::string InfoField(const std::string& info, const std::string& field)
{
    const std::regex line("(^|\n)" + field + R"(:[ ]*([^\n]*))");
    std::smatch match;
    return std::regex_search(info, match, line) ? match[2].str() : std::string("<missing>");
}

// The names at key positions of the dictionary holding `marker`, in file order (values that are
// names follow their key directly and are skipped).
inline std::vector<std::string> KeysOfDictionaryWith(const std::string& pdf, const std::string& marker)
{
    const std::size_t at = pdf.find(marker);
    if (at == std::string::npos)
        return {};
    const std::size_t begin = pdf.rfind("<<", at);
    const std::string dict = pdf.substr(begin + 2, pdf.find(">>", at) - begin - 2);
    static const std::regex name(R"(/([A-Za-z]+))");
    std::vector<std::string> keys;
    bool expectKey = true;
    for (auto it = std::sregex_iterator(dict.begin(), dict.end(), name); it != std::sregex_iterator(); ++it) {
        if (it->prefix().str().find_first_not_of(" \r\n") != std::string::npos)
            expectKey = true;
        if (expectKey)
            keys.push_back((*it)[1]);
        expectKey = !expectKey;
    }
    return keys;
}
