// The PAM conversation: the password answers every hidden prompt, the user's
// name every visible one; PAM's messages are kept for the prompt to show.
#include "platform/posix/PamCheck.h"

#include <pwd.h>
#include <security/pam_appl.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace vantorel::posix {

namespace {

// Runs one password check as a dialogue with PAM: CheckPassword starts a session, PAM calls
// Converse back for its prompts and messages, and the final status becomes an outcome through
// PamOutcomeOf. This struct is the state both sides share, handed through PAM as an untyped
// pointer. It only points at the user name and the password, so both must outlive the session,
// while the messages gather in it until the result is built.
struct Conversation {
    const std::string* User;
    const SecretText* Password;
    std::string Messages;
};

int Converse(int count, const pam_message** messages, pam_response** responses, void* data) {
    auto* conversation = static_cast<Conversation*>(data);
    if (count <= 0 || count > PAM_MAX_NUM_MSG) return PAM_CONV_ERR;
    // Zeroed memory matters: entries for messages keep a null resp, and the clean-up below tells
    // filled entries from empty ones by it.
    auto* replies = static_cast<pam_response*>(calloc(static_cast<std::size_t>(count), sizeof(pam_response)));
    if (!replies) return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        // Stays null for errors and information, which get an empty reply.
        const char* answer = nullptr;
        switch (messages[i]->msg_style) {
            case PAM_PROMPT_ECHO_OFF: answer = conversation->Password->CStr(); break;
            case PAM_PROMPT_ECHO_ON: answer = conversation->User->c_str(); break;
            case PAM_ERROR_MSG:
            case PAM_TEXT_INFO:
                if (messages[i]->msg) {
                    if (!conversation->Messages.empty()) conversation->Messages += '\n';
                    conversation->Messages += messages[i]->msg;
                }
                break;
            default:
                // On an error PAM does not take over the replies, so those made so far are
                // released here, wiped first because they may hold the password.
                for (int j = 0; j < i; ++j) {
                    if (replies[j].resp) {
                        explicit_bzero(replies[j].resp, strlen(replies[j].resp));
                        free(replies[j].resp);
                    }
                }
                free(replies);
                return PAM_CONV_ERR;
        }
        if (answer) {
            replies[i].resp = strdup(answer);  // PAM frees (and the modules wipe) it
            if (!replies[i].resp) {
                free(replies);
                return PAM_BUF_ERR;
            }
        }
    }
    *responses = replies;
    // From here on the array and its strings belong to PAM.
    return PAM_SUCCESS;
}

}  // namespace

PamOutcome PamOutcomeOf(PamStep step, int status) {
    if (step == PamStep::Start) return PamOutcome::Failed;  // no check ran, whatever the status
    switch (status) {
        case PAM_SUCCESS:
        case PAM_NEW_AUTHTOK_REQD:  // an expiring password still unlocks, as screen lockers do
            return PamOutcome::Accepted;
        case PAM_AUTH_ERR:
        case PAM_USER_UNKNOWN:
        case PAM_MAXTRIES:
        case PAM_CRED_INSUFFICIENT:
        case PAM_ACCT_EXPIRED:
        case PAM_PERM_DENIED:
            return PamOutcome::Refused;
        default:
            return PamOutcome::Failed;
    }
}

PamResult CheckPassword(const std::string& user, const SecretText& password, const std::string& service,
                        const std::string& confdir) {
    // PAM keeps the address of this object and calls Converse with it, so it has to live until
    // pam_end.
    Conversation conversation{&user, &password, {}};
    const pam_conv conv{Converse, &conversation};
    pam_handle_t* handle = nullptr;
    int status = pam_start_confdir(service.c_str(), user.c_str(), &conv, confdir.empty() ? nullptr : confdir.c_str(),
                                   &handle);
    if (status != PAM_SUCCESS) {
        // There is no usable handle after a failed start, so the text is asked for without one and
        // pam_end is not called.
        return {PamOutcomeOf(PamStep::Start, status), "PAM cannot start: " + std::string(pam_strerror(nullptr, status))};
    }
    // Modules may look at the terminal item; the check goes on even when it cannot be set.
    if (const char* display = std::getenv("DISPLAY")) pam_set_item(handle, PAM_TTY, display);

    status = pam_authenticate(handle, 0);
    // The account is looked at only after the password was accepted, and its status replaces the
    // first one: the right password for an expired account ends as PAM_ACCT_EXPIRED and is
    // refused.
    if (status == PAM_SUCCESS) status = pam_acct_mgmt(handle, 0);
    PamResult result{PamOutcomeOf(PamStep::Check, status), conversation.Messages};
    // The general text stands in only when the modules said nothing, and it is fetched while the
    // handle is still open.
    if (result.Message.empty() && status != PAM_SUCCESS) result.Message = pam_strerror(handle, status);
    // pam_end gets the last status because the modules' clean-up functions are told how the
    // session ended.
    pam_end(handle, status);
    return result;
}

std::string CurrentUserName() {
    // getpwuid returns storage that a later call may overwrite; the name is copied into the
    // returned string at once.
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name) return pw->pw_name;
    return {};
}

}  // namespace vantorel::posix
