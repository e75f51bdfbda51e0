// The password change through Platform.Passwords.
#include "startup/PasswordChange.h"

#include "platform/IntegerText.h"
#include "platform/Platform.h"

namespace vantorel {

void RunPasswordChange(const std::string& handleText) {
    IPasswordServices* services = Platform.Passwords;
    if (!services || !services->PasswordChangeAvailable()) return;
    // The owner is read only once the service is known to exist.
    const std::int32_t ownerWindow = StrToInt(handleText);
    services->ChangePassword(ownerWindow);
}

}  // namespace vantorel
