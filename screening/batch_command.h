// "orvanta --lote ENTRADA.csv SALIDA.csv": the batch screening as the program's command line
// starts it, before any window or Qt object exists.
#pragma once

#include <iosfwd>
#include <optional>
#include <string_view>

inline constexpr std::string_view BatchOption = "--lote";

// The exit status when the command line asks for the batch mode (2 for a wrong number of
// arguments, with the usage on `errors`); nothing when the program should start its windows.
std::optional<int> RunBatchCommand(int argc, const char* const* argv, std::ostream& report, std::ostream& errors);
