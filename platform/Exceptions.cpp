// Error values of the platform layer.
#include "platform/Exceptions.h"

namespace vantorel {

// Keeps the constructor's return address as the error's place, and closes message texts for
// display.
Exception::Exception(const std::string& message)
    : std::runtime_error(message),
      message_(message),
      address_(reinterpret_cast<std::uintptr_t>(__builtin_return_address(0))) {}

std::string WithFullStop(const std::string& message) {
    if (!message.empty() && message.back() == '.') return message;
    // An empty message comes out as "." alone.
    return message + ".";
}

}  // namespace vantorel
