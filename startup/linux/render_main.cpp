// main() of vantorel02-render: the slideshow without a display, as PNG files.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "startup/linux/Render.h"

// Turns the arguments into options, runs the render and prints the written files to stdout, one a
// line; errors go to stderr, with exit code 2 for wrong arguments and 1 for a failed run.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // Only the first argument is looked at here; the parser gets the rest.
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(vantorel::kRenderUsage, stdout);
        return 0;
    }
    std::string error;
    auto options = vantorel::ParseRenderOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "vantorel02-render: %s\n%s", error.c_str(), vantorel::kRenderUsage);
        return 2;
    }
    try {
        for (const auto& file : vantorel::RunRender(*options)) std::printf("%s\n", file.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vantorel02-render: %s\n", e.what());
        return 1;
    }
    return 0;
}
