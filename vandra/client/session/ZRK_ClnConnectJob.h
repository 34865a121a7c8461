#pragma once
// One connect attempt of the client main window: connect the chosen way
// (ZRK_VandraLoginRoute), log in, and read what the window needs of the
// server: its product, version and host, its service account, its product
// and user configuration and its command list; then reset the server's task
// statistics. Run does the network work (on the connection's thread);
// everything else is the GUI thread's, before Run or after it.
//
// The job owns what it received until the window takes it (server,
// userConfig, commands). The password is wiped when the job goes.
#include "ZRK_ConfigObj.h"
#include "config/WPQ_Config.h"
#include "config/ZRK_ClsConfigUser.h"
#include "engine/WPQ_Product.h"
#include "protocol/ZRK_VandraInterface.h"
#include "protocol/ZRK_VandraLoginRoute.h"

#include <cstdint>
#include <memory>

class ZRK_ClnConnectJob
{
  public:
    // Where the attempt stopped; every stage after kUnreachable reached the
    // server.
    enum Stage {
        kConnected,
        kUnreachable,        // no connection (err tells why)
        kCertificateChanged, // the server presented another certificate than the pinned one
        kLoginFailed,        // the login request failed
        kLoginRefused,       // the server refused the login
        kNoServerInfo,
        kNoServiceInfo,
        kNoProductConfig,
        kNoUserConfig,
    };

    ZRK_ClnConnectJob(const ZRK_VandraLoginRoute& route, const char* password, uint32_t connectLimit);
    ~ZRK_ClnConnectJob();
    ZRK_ClnConnectJob(const ZRK_ClnConnectJob&) = delete;
    ZRK_ClnConnectJob& operator=(const ZRK_ClnConnectJob&) = delete;

    // The attempt; sets the stage and, on kConnected, every output.
    void Run();

    Stage GetStage() const { return m_stage; }
    // The transport's error code of a failed connect (kUnreachable,
    // kCertificateChanged).
    uint32_t GetError() const { return m_err; }
    const ZRK_VandraLoginRoute& GetRoute() const { return m_route; }

    // Outputs.
    std::unique_ptr<ZRK_VandraInterface> server;
    // What the login told.
    struct Login {
        uint32_t clientUserId = 0;
        uint32_t permissions = 0;
        uint32_t productType = 0;
        char version[260] = "";
        char hostName[260] = "";
        char serviceHostName[260] = "";
        char serviceUserName[260] = "";
    } login;
    WPQ_Config config{WPQ_PRODUCT_SERVER};
    std::unique_ptr<ZRK_ClsConfigUser> userConfig;
    // The command list (null when it could not be read: the list then stays
    // empty, as after a failed refresh).
    std::unique_ptr<ZRK_ConfigObj> commands;
    uint32_t commandsStatusId = 0xFFFFFFFF;

  private:
    ZRK_VandraLoginRoute m_route;
    char m_password[260] = "";
    uint32_t m_limit;
    Stage m_stage = kUnreachable;
    uint32_t m_err = 0;
};
