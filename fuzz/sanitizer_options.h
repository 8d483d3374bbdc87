// Included once by every fuzz target. The libraries are built with UndefinedBehaviorSanitizer in
// its recovering mode, which only prints a report and goes on; a fuzzer must stop at the first
// report so that the input is kept as a finding.
#pragma once

extern "C" const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}
