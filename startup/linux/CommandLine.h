// The GNU-style words of the Linux command line, answered before the switch
// table: --help and -h print the usage, --version the program's version, and
// any other first argument that starts with "--" and is no hack switch is an
// error. Every other first argument goes to the switch table as it is.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantorel {

struct TCommandLineAnswer {
    int ExitCode = 0;
    std::string Out;  // for standard output
    std::string Err;  // for standard error
};

// The answer to the arguments after the program's name; nothing when the
// switch table decides.
std::optional<TCommandLineAnswer> AnswerGnuOptions(const std::vector<std::string>& args);

// The text --help prints.
extern const char* const kUsageText;

}  // namespace vantorel
