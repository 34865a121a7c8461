/*
 * Checks an account in one PAM transaction: start, authenticate, account check, end. The password
 * travels as the conversation's data pointer, and PAM calls Converse to fetch it. Once started,
 * the first failing step decides the result, which ErrorOf reduces to one of three error codes.
 */
#include "ZRK_Logon.h"

#include "ZRK_Error.h"

#include <security/pam_appl.h>

#include <cstdlib>
#include <cstring>

namespace
{

// Answers PAM's questions: the password to every hidden prompt, nothing to
// anything else. Responses are PAM's to free.
int Converse(int count, const pam_message** messages, pam_response** responses, void* data)
{
    if (count <= 0 || !messages || !responses) return PAM_CONV_ERR;
    // Zeroed memory leaves resp null, which is the empty answer for the messages skipped below.
    auto* answers = static_cast<pam_response*>(calloc(size_t(count), sizeof(pam_response)));
    if (!answers) return PAM_BUF_ERR;
    const char* password = static_cast<const char*>(data);
    for (int i = 0; i < count; ++i) {
        if (messages[i]->msg_style != PAM_PROMPT_ECHO_OFF) continue;
        answers[i].resp = strdup(password);
        if (!answers[i].resp) {
            // PAM receives the array only on success, so a failure frees the copies made so far;
            // free accepts the null slots.
            for (int j = 0; j < i; ++j)
                free(answers[j].resp);
            free(answers);
            return PAM_BUF_ERR;
        }
    }
    *responses = answers;
    return PAM_SUCCESS;
}

uint32_t ErrorOf(int pamResult)
{
    switch (pamResult) {
    case PAM_AUTH_ERR:
    case PAM_USER_UNKNOWN:
    case PAM_MAXTRIES:
    case PAM_CRED_INSUFFICIENT: return ZRK_ERR_LOGON_FAILED;
    case PAM_ACCT_EXPIRED:
    case PAM_NEW_AUTHTOK_REQD:
    case PAM_PERM_DENIED:
    case PAM_AUTHTOK_EXPIRED: return ZRK_ERR_ACCOUNT_DENIED;
    default: return ZRK_ERR_LOGON_SERVICE;
    }
}

} // namespace

int ZRK_LogonUser(const char* user, const char* password, uint32_t flags, uint32_t* err)
{
    if (!user || !*user || !password || flags != 0) {
        ZRK_SetErr(err, ZRK_ERR_INVALID_ARG);
        return 0;
    }
    pam_conv conversation{Converse, const_cast<char*>(password)};
    pam_handle_t* handle = nullptr;
    int result = pam_start(ZRK_LOGON_SERVICE, user, &conversation, &handle);
    if (result != PAM_SUCCESS) {
        ZRK_SetErr(err, ZRK_ERR_LOGON_SERVICE);
        return 0;
    }
    result = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    // Runs only after a successful authentication, so a rejected password is reported before the
    // account's state.
    if (result == PAM_SUCCESS) result = pam_acct_mgmt(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    // Needed on both outcomes to release the handle; PAM passes the last result to its modules'
    // cleanup functions.
    pam_end(handle, result);
    if (result != PAM_SUCCESS) {
        ZRK_SetErr(err, ErrorOf(result));
        return 0;
    }
    return 1;
}
