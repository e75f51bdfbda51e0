// Error values of the platform layer: an exception carries the kind's name
// (shown by the last-chance report) and the system's own message text.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace vantorel {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message);
    // The kind's name as the error reports show it ("EConvertError").
    virtual const char* ClassName() const noexcept { return "Exception"; }
    const std::string& Message() const noexcept { return message_; }
    // Code address near where the error was raised, for the last-chance report.
    std::uintptr_t Address() const noexcept { return address_; }

private:
    std::string message_;
    std::uintptr_t address_;
};

// A text that is not integer text or not a colour text.
class EConvertError : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EConvertError"; }
};

// A profile-file write that the service refused.
class EIniFileException : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EIniFileException"; }
};

// A picture stream that cannot be decoded.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
    const char* ClassName() const noexcept override { return "EInvalidGraphic"; }
};

// A fault of the system the program runs on that no handler can work round
// (no font at all to draw text with): it ends the run with the last-chance
// report instead of an error box from the loop. Reported as an Exception.
class EFatalError : public Exception {
public:
    using Exception::Exception;
};

// The message as the error boxes show it: a full stop added when it has none.
std::string WithFullStop(const std::string& message);

}  // namespace vantorel
