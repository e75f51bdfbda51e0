// The password change: hands the host's request to the system's password
// service, when the system has one.
#pragma once

#include <string>

namespace vantorel {

// Returns at once when there is no password-change service; otherwise reads
// the owner window from `handleText` (EConvertError when it is not integer
// text) and runs the change, returning when the service is done.
void RunPasswordChange(const std::string& handleText);

}  // namespace vantorel
