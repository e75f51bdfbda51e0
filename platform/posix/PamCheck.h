// Checking a user's password with PAM (Linux-PAM), as a screen locker does:
// authentication, then the account's validity.
#pragma once

#include <string>

#include "platform/posix/Secret.h"

namespace vantorel::posix {

inline constexpr const char* kPamService = "vantorel02";

enum class PamOutcome {
    Accepted,  // the password is the user's
    Refused,   // wrong password, unknown user, locked or expired account
    Failed,    // PAM could not do the check (no service, a broken module, a failed dialogue)
};

struct PamResult {
    PamOutcome Outcome = PamOutcome::Failed;
    std::string Message;  // PAM's own words for the outcome; never the password
};

// The stage of a check at which PAM answered.
enum class PamStep {
    Start,  // pam_start: nothing was checked yet
    Check,  // pam_authenticate, then pam_acct_mgmt
};

// What a PAM status at a step means for the unlock: only a finished check
// that said yes accepts, and only a clear no of the check refuses; every
// other status (PAM could not check) is a failure.
PamOutcome PamOutcomeOf(PamStep step, int status);

// `confdir` empty: the system's PAM configuration (/etc/pam.d).
PamResult CheckPassword(const std::string& user, const SecretText& password, const std::string& service = kPamService,
                        const std::string& confdir = {});

// The name of the user this process runs for; empty when it has none.
std::string CurrentUserName();

}  // namespace vantorel::posix
