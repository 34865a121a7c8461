// Server administration: network shares, the server's configuration (export,
// import, input statistics) and its users.
#include "ZRK_Dck.h"
#include "ZRK_Error.h"
#include "ZRK_String.h"
#include "ZRK_Vandra.h"
#include "ZRK_VandraServerKit.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "config/ZRK_WpqUserList.h"
#include "jobs/ZRK_InputStats.h"
#include "protocol/ZRK_VandraInterface.h"

#include <cstdio>
#include <memory>

namespace
{

// The server's configuration: its product configuration first (the user
// configuration is read against it). 0 after a message.
int GetServerConfig(ZRK_VandraInterface* connection, WPQ_Config* product, ZRK_ClsConfigUser* user)
{
    if (!connection->GetProductConfig(product))
        return ZRK_Vandra::RequestFailed(connection, "Cannot get product configuration.\n");
    // The user configuration is read only once the product fetch has filled the product object,
    // which GetUserConfig takes as its first argument. RequestFailed's result is returned as it
    // is, so either failure ends the caller's command after one message.
    if (!connection->GetUserConfig(product, user))
        return ZRK_Vandra::RequestFailed(connection, "Cannot get server configuration.\n");
    return 1;
}

// Sends the parts of a configuration without any password: the server
// keeps the passwords it holds (it never hands them out, so a copy taken
// from it has none to give back).
int SendServerConfig(ZRK_VandraInterface* connection, ZRK_ClsConfigUser* user, uint32_t parts)
{
    ZRK_ConfigObj object("Config");
    // Nothing is sent when the serializing fails, because && stops there. The qualified name
    // selects the SetUserConfig of ZRK_VandraClient that takes the serialized object, whatever
    // ZRK_VandraInterface itself declares under that name. Callers see both failures as the same 0
    // and report them through RequestFailed.
    return user->SerializeParts(&object, parts, 0) && connection->ZRK_VandraClient::SetUserConfig(&object, parts);
}

// The value of a required option (a file or user name); 0 after the message
// missing when the option is absent, empty or too long.
int GetRequiredOption(const ZRK_Vandra* tool, const char* option, char* buffer, uint32_t size, const char* missing)
{
    // An option given with an empty value counts as missing, so callers may rely on at least one
    // character in the buffer.
    if (tool->GetOption(option, buffer, size) && *buffer) return 1;
    // The message goes in as an argument of "%s", so a percent sign in it would be printed and not
    // read as a format.
    ZRK_CmdTool::Error("%s", missing);
    return 0;
}

// Asks the server whether the user exists (*exists 1); 0 after a message when
// the server did not answer.
int AskUserExists(ZRK_VandraInterface* connection, const char* name, uint32_t* exists)
{
    // The result tells only whether the server answered; the answer itself is in *exists. Callers
    // must test both, since a 1 here does not mean that the user exists.
    if (connection->IsUserExists(name, exists)) return 1;
    return ZRK_Vandra::RequestFailed(connection, "Cannot communicate with the Vandra server.\n");
}

} // namespace

// Asks the server, not this machine, to connect the share. The share name is the only required
// option and is checked before connecting, so a malformed name costs no request.
int ZRK_Vandra::ServerMapNetworkShare()
{
    char share[260], letter[260], user[260], password[260];
    if (!GetRequiredOption(this, "share_name", share, sizeof share, "\nPlease specify a network share to map.\n"))
        return 0;
    // Two equal leading slashes of either kind are needed: \\host\data and //host/data pass, while
    // \host and the mixed \/host fail. Reading share[1] is valid for a one-character name too,
    // since GetRequiredOption leaves the string non-empty and index 1 is then at worst the
    // terminator.
    if ((share[0] != '\\' || share[1] != '\\') && (share[0] != '/' || share[1] != '/')) {
        Error("\nThe specified network share is invalid.\n");
        return 0;
    }
    GetOption("drive_letter", letter, sizeof letter);
    GetOption("share_user", user, sizeof user);
    GetOption("share_password", password, sizeof password);
    Connection connection = Connect(this);
    if (!connection) return 0;
    uint32_t status = 0;
    char message[260] = "";
    int answered = connection->ConnectNetworkDrive(letter, share, user, password, &status, message);
    // The password is wiped as soon as the request returns and before either result is tested, so
    // the failing paths below leave no copy in this buffer. explicit_bzero is used because the
    // compiler may drop a plain memset on a buffer that is not read again.
    explicit_bzero(password, sizeof password);
    if (!answered) return RequestFailed(connection.get(), "\nCannot communicate with the Vandra server.\n");
    // There are two levels of failure: answered is 0 when the request itself failed, while any
    // status other than 1 means that the server answered but could not map the share, with its
    // reason in message.
    if (status != 1) {
        Error("\nCannot map the specified network share (%s).\n", Shown(message).c_str());
        return 0;
    }
    // Without a drive letter the share is connected but has no letter to show, hence the second
    // wording.
    if (*letter)
        printf("%s - mapped as - %s\n", Shown(share).c_str(), Shown(letter).c_str());
    else
        printf("%s - successfully connected\n", Shown(share).c_str());
    return 1;
}

int ZRK_Vandra::ServerExportConfig()
{
    char path[4096];
    if (!GetRequiredOption(this, "server_export_config", path, sizeof path, "\nConfiguration file name is missing.\n"))
        return 0;
    Connection connection = Connect(this);
    if (!connection) return 0;
    WPQ_Config product;
    // The user configuration is built with a pointer to product, so product is declared first and
    // is destroyed last.
    ZRK_ClsConfigUser user(&product, GetOptions());
    if (!GetServerConfig(connection.get(), &product, &user)) return 0;
    // All that the file needs is now held locally, so the connection is closed before the disk
    // work starts.
    connection.reset();
    // Passwords are left out (only whether each is set): the server never
    // sends them, and the file must not hold them.
    ZRK_ConfigObj object("UserConfig");
    // ProductType is added next to the serialized parts because ServerImportConfig compares it
    // with the type of the target server and refuses a file that lacks it.
    if (!user.SerializeParts(&object, WPQ_CFG_PART_ALL, 0) ||
        !object.AddField("ProductType", product.GetProductType(), 0)) {
        Error("Cannot serialize server configuration.\n");
        return 0;
    }
    uint32_t err = 0;
    // Save is given ZRK_GetDck(), as is Load in ServerImportConfig. The two calls must keep
    // matching arguments, or exported files could not be read back.
    if (!object.Save(path, ZRK_GetDck(), &err)) {
        Error("Cannot save server configuration file - %s\n", Shown(path).c_str());
        Error("%s\n", ZRK_GetErrorDescr(err));
        return 0;
    }
    printf("Vandra configuration exported to - %s\n", Shown(path).c_str());
    return 1;
}

// Works in a fixed order: load the file, check its type and product, deserialize it, stop the
// server's tasks, and only then send. A file refused by one of the checks therefore leaves the
// server as it was.
int ZRK_Vandra::ServerImportConfig()
{
    char path[4096];
    if (!GetRequiredOption(this, "server_import_config", path, sizeof path, "\nConfiguration file name is missing.\n"))
        return 0;
    Connection connection = Connect(this);
    if (!connection) return 0;
    WPQ_Config product;
    ZRK_ClsConfigUser user(&product, GetOptions());
    // Only the product configuration is fetched here, not both as GetServerConfig does: the user
    // configuration comes from the file and is read against this product.
    if (!connection->GetProductConfig(&product))
        return RequestFailed(connection.get(), "Cannot get product configuration.\n");
    ZRK_ConfigObj object("UserConfig");
    uint32_t err = 0;
    if (!object.Load(path, ZRK_GetDck(), &err)) {
        Error("Cannot load configuration file - %s\n", Shown(path).c_str());
        Error("%s\n", ZRK_GetErrorDescr(err));
        return 0;
    }
    uint32_t type = 0;
    // A missing field is refused like a wrong value. The file type is tested before the product
    // type, so a file of another kind gets the message that fits it.
    if (!object.GetField("FileType", &type) || type != WPQ_USER_CONFIG_FILE_TYPE) {
        Error("The specified configuration file is invalid (file type mismatch).\n");
        return 0;
    }
    if (!object.GetField("ProductType", &type) || type != product.GetProductType()) {
        Error("The specified configuration file is invalid (product type mismatch).\n");
        return 0;
    }
    if (!user.Deserialize(&product, &object, WPQ_CFG_PART_ALL)) {
        Error("Cannot deserialize server configuration.\n");
        return 0;
    }
    // Active commands are stopped only after the file has passed every check, so a bad file does
    // not interrupt work in progress. If stopping fails, nothing is sent.
    if (!connection->StopAllTasks()) return RequestFailed(connection.get(), "Cannot stop active commands.\n");
    // All parts are sent, in contrast to ServerClearInputStats, which sends one.
    if (!SendServerConfig(connection.get(), &user, WPQ_CFG_PART_ALL))
        return RequestFailed(connection.get(), "Cannot import server configuration.\n");
    connection.reset();
    printf("Vandra configuration imported from - %s\n", Shown(path).c_str());
    return 1;
}

int ZRK_Vandra::ServerShowUsers()
{
    Connection connection = Connect(this);
    if (!connection) return 0;
    ZRK_WpqUserList users;
    if (!connection->GetUserList(&users)) return RequestFailed(connection.get(), "Cannot get server users.\n");
    users.Show();
    return 1;
}

// Both options are read before connecting, and the name is looked up before the add, so that a
// name in use gets its own message and not a general request failure.
int ZRK_Vandra::ServerAddUser()
{
    char name[260], password[260];
    if (!GetRequiredOption(this, "user_name", name, sizeof name, "Please, specify a user name.\n")) return 0;
    if (!GetRequiredOption(this, "user_password", password, sizeof password, "Please, specify a user password.\n"))
        return 0;
    Connection connection = Connect(this);
    if (!connection) return 0;
    uint32_t exists = 0, id = 0;
    if (!AskUserExists(connection.get(), name, &exists)) return 0;
    if (exists == 1) {
        Error("The specified user name is already in use.\n");
        return 0;
    }
    int added = connection->AddUser(name, password, 0xFFFFFFFF, &id);
    // Wiped before the result is tested, so that success and failure both pass through it.
    explicit_bzero(password, sizeof password);
    if (!added) return RequestFailed(connection.get(), "Cannot add user - %s\n", Shown(name).c_str());
    printf("User '%s' added.\n", Shown(name).c_str());
    return 1;
}

int ZRK_Vandra::ServerDeleteUser()
{
    char name[260];
    if (!GetRequiredOption(this, "user_name", name, sizeof name, "Please, specify a user name.\n")) return 0;
    Connection connection = Connect(this);
    if (!connection) return 0;
    uint32_t exists = 0;
    if (!AskUserExists(connection.get(), name, &exists)) return 0;
    // The lookup comes first so that an unknown name is told apart from a delete that failed on
    // the server.
    if (exists != 1) {
        Error("The specified user name is invalid.\n");
        return 0;
    }
    if (!connection->DeleteUser(name))
        return RequestFailed(connection.get(), "Cannot delete user - %s\n", Shown(name).c_str());
    printf("User '%s' deleted.\n", Shown(name).c_str());
    return 1;
}

// Takes no user name and does no lookup: one request removes the whole list.
int ZRK_Vandra::ServerDeleteAllUsers()
{
    Connection connection = Connect(this);
    if (!connection) return 0;
    if (!connection->DeleteAllUsers()) return RequestFailed(connection.get(), "Cannot delete users.\n");
    printf("All users deleted.\n");
    return 1;
}

int ZRK_Vandra::ServerShowInputStats()
{
    Connection connection = Connect(this);
    if (!connection) return 0;
    WPQ_Config product;
    ZRK_ClsConfigUser user(&product, GetOptions());
    if (!GetServerConfig(connection.get(), &product, &user)) return 0;
    // The statistics are part of the user configuration, which is why both configurations are
    // fetched just to show them.
    user.GetInputStats()->Show();
    return 1;
}

// Clears by read, change and send: the configuration is fetched, its statistics are emptied in the
// local copy, and that part alone goes back.
int ZRK_Vandra::ServerClearInputStats()
{
    Connection connection = Connect(this);
    if (!connection) return 0;
    WPQ_Config product;
    ZRK_ClsConfigUser user(&product, GetOptions());
    if (!GetServerConfig(connection.get(), &product, &user)) return 0;
    user.GetInputStats()->ClearAll();
    // The part mask limits what is sent to the input statistics. With WPQ_CFG_PART_ALL the other
    // settings would be written back too, undoing a change made on the server since the fetch.
    if (!SendServerConfig(connection.get(), &user, WPQ_CFG_PART_INPUT_STATS))
        return RequestFailed(connection.get(), "Cannot clear the server's input statistics.\n");
    printf("Server input statistics cleared.\n");
    return 1;
}
