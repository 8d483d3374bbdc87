/*
 * Ignores SIGXFSZ for the whole process; call it before writing files.
 */
#include "file_size_signal.h"

#include <csignal>

void IgnoreFileSizeSignal()
{
    std::signal(SIGXFSZ, SIG_IGN);
}
