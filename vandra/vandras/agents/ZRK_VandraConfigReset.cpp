#include "agents/ZRK_VandraConfigReset.h"

#include "ZRK_AtomicFile.h"
#include "ZRK_Error.h"
#include "ZRK_Home.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"
#include "agents/ZRK_VandraAdminAccount.h"
#include "config/ZRK_ClsConfigUser.h"

#include <openssl/crypto.h>
#include <string>
#include <vector>

#define REPORT ZRK_GetReportFunction("ZRK_VandraConfigReset", __LINE__)

namespace
{

// Keeps the administrative password file as "<file>.bak" (0600), since the
// reset gives the account a new one and the kept configuration still opens
// with the old. The copy's path; "" when there is no file to keep, or it
// cannot be kept (reported).
std::string KeepPasswordFile()
{
    char file[ZRK_PATH_SIZE];
    uint32_t err = 0;
    if (!ZRK_GetConfigFile(ZRK_ADMIN_PASSWORD_FILE, file, sizeof file, &err)) return "";
    std::vector<uint8_t> text;
    // The file holds one password: anything larger is no file of ours.
    if (!ZRK_ReadWholeFile(file, 64 * 1024, text, &err)) return "";
    const std::string copy = std::string(file) + ".bak";
    const int kept = ZRK_WriteFileAtomic(copy.c_str(), text.data(), text.size(), 0600, &err);
    OPENSSL_cleanse(text.data(), text.size());
    if (kept) return copy;
    REPORT(ZRK_LEVEL_ERROR, "Cannot keep the administrative password file %s as %s - %s", file, copy.c_str(),
           ZRK_GetErrorDescr(err));
    return "";
}

} // namespace

int ZRK_VandraConfigReset::Run(WPQ_Config* config, ZRK_ClsConfigUser* user)
{
    // The damaged file is all that is left of the configuration: without a
    // copy of it the reset would lose it.
    const std::string copy = user->GetDamagedCopy();
    const std::string file = user->GetConfigFileName();
    if (copy.empty()) {
        REPORT(ZRK_LEVEL_ERROR, "Unable to reset user configuration file.");
        REPORT(ZRK_LEVEL_ERROR, "No copy of the damaged file %s could be kept beside it: it is left as it is",
               file.c_str());
        return 0;
    }
    const std::string password = KeepPasswordFile();
    if (!user->Init(config, "") || !user->InitDefConfig(config) || !user->SaveConfig()) {
        REPORT(ZRK_LEVEL_ERROR, "Unable to reset user configuration file.");
        return 0;
    }
    const std::string before = password.empty() ? "" : " (the one before is kept as " + password + ")";
    REPORT(ZRK_LEVEL_WARNING,
           "The damaged user configuration is kept as %s. The reset dropped its commands, periodic jobs, batch "
           "commands, space monitors, network shares, server users and settings (ports, logons, mail, database, web "
           "interface), and the administrative account gets a new password%s.",
           copy.c_str(), before.c_str());
    ZRK_VandraAdminAccount::Ensure(user);
    const std::string back =
        password.empty() ? "" : " and " + password + " back to " + password.substr(0, password.size() - 4);
    REPORT(ZRK_LEVEL_INFO,
           "To restore the damaged configuration (one written under another file key reads again under that key, "
           "VANDRA_FILE_KEY): stop the server, copy %s back to %s%s, and start it.",
           copy.c_str(), file.c_str(), back.c_str());
    return 1;
}
