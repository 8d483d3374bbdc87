/*
 * Runs the batch screening when the first argument is the option; argc must then be 4, counting
 * program name and option.
 */
#include "batch_command.h"

#include "batch_screening.h"

#include <ostream>

std::optional<int> RunBatchCommand(int argc, const char* const* argv, std::ostream& report, std::ostream& errors)
{
    if (argc < 2 || argv[1] != BatchOption)
        return std::nullopt;
    if (argc != 4) {
        errors << "Uso: orvanta --lote ENTRADA.csv SALIDA.csv\n";
        return 2;
    }
    return RunBatchScreening(argv[2], argv[3], report, errors);
}
