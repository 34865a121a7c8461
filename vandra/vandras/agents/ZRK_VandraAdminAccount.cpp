/*
 * Fills in a missing administrative password. Ensure returns at once when the user configuration
 * holds one; otherwise it has MakePassword draw one, writes it to a file in the configuration
 * folder and only then sets and saves it in the user configuration. A step that fails is reported
 * and ends the call with 0. The local plain copies are wiped after use.
 */
#include "agents/ZRK_VandraAdminAccount.h"

#include "ZRK_AtomicFile.h"
#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "base/WPQ_Paths.h"
#include "config/ZRK_ClsConfigUser.h"

#include <cstring>
#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <string>

#define REPORT ZRK_GetReportFunction("ZRK_VandraAdminAccount", __LINE__)

namespace
{
constexpr size_t kPasswordLength = 20;
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// sizeof counts the closing zero byte too: 63 - 1 leaves 62 characters.
constexpr unsigned kAlphabetSize = sizeof kAlphabet - 1;
} // namespace

int ZRK_VandraAdminAccount::MakePassword(char* buffer, size_t size)
{
    if (!buffer || size <= kPasswordLength) return 0;
    size_t made = 0;
    // With 62 characters the limit is 256 / 62 * 62 = 248: byte 247 gives index 61, the '9', while
    // 248 to 255 are dropped. A round may thus yield fewer than 20 characters, and another 32
    // bytes are drawn.
    while (made < kPasswordLength) {
        unsigned char random[32];
        if (RAND_bytes(random, sizeof random) != 1) {
            // An earlier round may have left characters here.
            OPENSSL_cleanse(buffer, size);
            return 0;
        }
        // Bytes above the largest multiple of the alphabet's size would
        // favour its first letters: they are dropped.
        for (unsigned char byte : random)
            if (made < kPasswordLength && byte < 256 / kAlphabetSize * kAlphabetSize)
                buffer[made++] = kAlphabet[byte % kAlphabetSize];
        OPENSSL_cleanse(random, sizeof random);
    }
    buffer[made] = '\0';
    return 1;
}

int ZRK_VandraAdminAccount::Ensure(ZRK_ClsConfigUser* userConfig)
{
    if (userConfig->GetServerPassword()[0]) return 1;
    char folder[ZRK_PATH_SIZE];
    unsigned int made = 0;
    if (!WPQ_Paths::GetConfigDir(folder, sizeof folder) || !WPQ_Paths::MakeDirs(folder, &made)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_VandraAdminAccount: no configuration folder for the administrative password");
        return 0;
    }
    std::string file = std::string(folder) + "/" + ZRK_ADMIN_PASSWORD_FILE;
    char password[ZRK_NAME_SIZE];
    if (!MakePassword(password, sizeof password)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_VandraAdminAccount: cannot make a random password");
        return 0;
    }
    std::string text = std::string(password) + "\n";
    uint32_t err = 0;
    // The file first: a saved password that nobody can read would lock the
    // administrator out.
    int written = ZRK_WriteFileAtomic(file.c_str(), text.data(), text.size(), 0600, &err);
    // Wiped before the result is looked at, so that both outcomes are covered.
    OPENSSL_cleanse(text.data(), text.size());
    if (!written) {
        OPENSSL_cleanse(password, sizeof password);
        REPORT(ZRK_LEVEL_ERROR, "ZRK_VandraAdminAccount: cannot write %s - %s", file.c_str(), ZRK_GetErrorDescr(err));
        return 0;
    }
    // A name already configured is kept.
    if (!userConfig->GetServerUserName()[0]) userConfig->SetServerUserName(ZRK_ADMIN_DEFAULT_NAME);
    userConfig->SetServerPassword(password);
    OPENSSL_cleanse(password, sizeof password);
    if (!userConfig->SaveConfig()) {
        // The password in memory is taken back as well, so a later call starts again with a fresh
        // one.
        userConfig->SetServerPassword("");
        REPORT(ZRK_LEVEL_ERROR, "ZRK_VandraAdminAccount: cannot save the administrative password");
        return 0;
    }
    REPORT(ZRK_LEVEL_INFO, "The administrative account %s has a new password; it is in %s",
           userConfig->GetServerUserName(), file.c_str());
    return 1;
}
