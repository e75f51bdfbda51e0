// --help, -h, --version and unknown "--" words on the Linux command line.
#include "startup/linux/CommandLine.h"

#include "startup/HackArguments.h"

namespace vantorel {

// Answers help, version and unknown double-dash words before the mode is chosen, as an exit code
// with text for one of the two output streams. AnswerGnuOptions looks at the first argument only
// and returns nothing when the switch table is to decide. The usage text repeats rules kept
// elsewhere, such as the mode letters of ChooseMode and the exit codes of RunProgram, so a change
// there needs one here.
const char* const kUsageText =
    "Usage: vantorel02 [SWITCH [HANDLE]]\n"
    "       vantorel02 --root | --window-id ID    (as an XScreenSaver hack)\n"
    "\n"
    "Vantorel Screen Saver 02: a slideshow screen saver with a setup dialog.\n"
    "\n"
    "The first argument chooses the mode (upper or lower case alike): its mode\n"
    "letter is the second character after a / or -, or else the first character.\n"
    "  (none), /c, -c, C...    the setup dialog (/c:1234 too)\n"
    "  /p N, -p N, P... N      the preview thumbnail in the host's X window N\n"
    "                          (decimal, or hexadecimal after $ or 0x)\n"
    "  /a N, -a N, A...        change the screen-saver password (none on Linux: ends at once)\n"
    "  anything else           run the saver (/s, /x, 1234)\n"
    "\n"
    "Hack switches, as the first argument (the flags after them are ignored):\n"
    "  --root, -root           run the slideshow in the window named by\n"
    "                          $XSCREENSAVER_WINDOW, or else in the root window\n"
    "  --window-id N, -window-id N\n"
    "                          run the slideshow in the X window N\n"
    "\n"
    "  -h, --help              show this text and end\n"
    "  --version               show the version and end\n"
    "\n"
    "Where settings live:\n"
    "  $XDG_CONFIG_HOME/vantorel02/CONTROL.INI   the settings (by default\n"
    "                          ~/.config/vantorel02/CONTROL.INI), section\n"
    "                          [Screen Saver.Vantorel Screen Saver 02]\n"
    "  $XDG_CONFIG_HOME/vantorel02/user.reg      ScreenSaveUsePassword: ask for the\n"
    "                          login password before the saver ends\n"
    "\n"
    "Exit codes: 0 for every orderly end, 1 after an error report, 2 for an\n"
    "unknown option.\n";

std::optional<TCommandLineAnswer> AnswerGnuOptions(const std::vector<std::string>& args) {
    if (args.empty()) return std::nullopt;
    const std::string& first = args[0];
    // The comparison is exact: -H is not caught here and ChooseMode takes it as a saver run, while
    // --HELP ends as an unknown option.
    if (first == "--help" || first == "-h") return TCommandLineAnswer{0, kUsageText, {}};
    if (first == "--version") return TCommandLineAnswer{0, std::string("vantorel02 ") + VANTOREL_VERSION + "\n", {}};
    // rfind with position 0 is a prefix test. It stands after --help and --version, which would
    // match it too, and lets a hack switch such as --root through to the switch table.
    if (first.rfind("--", 0) == 0 && !IsHostWindowRequest(args))
        return TCommandLineAnswer{2, {}, "vantorel02: unknown option " + first + ", see --help\n"};
    return std::nullopt;
}

}  // namespace vantorel
