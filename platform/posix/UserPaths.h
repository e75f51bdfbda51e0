// Where this program keeps its files on a POSIX desktop.
#pragma once

#include <string>

namespace vantorel::posix {

// $XDG_CONFIG_HOME/vantorel02 (an absolute path only), else ~/.config/vantorel02.
std::string ConfigFolder();

// $XDG_RUNTIME_DIR (an absolute path only), else a private per-user folder
// under /tmp, created when missing; empty when no safe folder can be had.
std::string RuntimeFolder();

}  // namespace vantorel::posix
