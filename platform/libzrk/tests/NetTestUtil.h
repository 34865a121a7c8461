#pragma once
// Helpers of the transport tests: a report sink that keeps messages, a scratch
// folder, and a small request server over the real transport.
#include "ZRK_NetFileGate.h"
#include "ZRK_NetServer.h"
#include "ZRK_NetTransport.h"
#include "ZRK_Report.h"
#include "ZrkTestSupport.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nettest
{

using zrktest::CaptureSink;
using zrktest::ScratchDir;

inline void WriteFile(const std::string& path, const std::string& content)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return;
    fwrite(content.data(), 1, content.size(), f);
    fclose(f);
}

inline std::string ReadFile(const std::string& path)
{
    std::string content;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return "<missing>";
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        content.append(buf, n);
    fclose(f);
    return content;
}

using zrktest::WaitFor;

// A file gate that lets every transfer go and counts what it was told.
class OpenFileGate : public ZRK_NetFileGate
{
  public:
    int AllowFileTransfer(ZRK_NetFileTransfer* transfer, uint32_t* code) override
    {
        ++asked;
        if (refuse) *code = EPERM;
        if (!refuse && noReplace) transfer->replace = 0;
        return refuse ? 0 : 1;
    }
    void FileTransferred(const ZRK_NetFileTransfer&, uint64_t bytes, uint32_t err) override
    {
        ++told;
        lastBytes = bytes;
        lastErr = err;
    }
    std::atomic<bool> refuse{false};
    std::atomic<bool> noReplace{false};
    std::atomic<int> asked{0};
    std::atomic<int> told{0};
    std::atomic<uint64_t> lastBytes{0};
    std::atomic<uint32_t> lastErr{0};
};

// A request server with four requests: "Echo" answers "OK" with the
// request's fields, "Sleep" waits the request's Ms field first, "Refuse"
// fails, "Login" admits the connection under the request's Account
// (Privileged and Large as ZRK_NetServerAgent::Admit takes them). Without a
// login a connection is admitted at once (unless admit is cleared); it moves
// files through gate (unless gateFiles is cleared).
class EchoServer : public ZRK_NetServer<EchoServer>
{
  public:
    EchoServer(uint32_t* err, const ZRK_NetServerOptions* options = nullptr, uint16_t port = 0)
        : ZRK_NetServer<EchoServer>(this, "1.0", port, err, options)
    {
        if (!IsValidObject()) return;
        RegisterCommand("Echo", &EchoServer::Echo);
        RegisterCommand("Sleep", &EchoServer::Sleep);
        RegisterCommand("Refuse", &EchoServer::Refuse);
        RegisterCommand("Login", &EchoServer::Login);
        OpenConnections();
    }
    ~EchoServer() override { StopAll(); }

    int Echo(ZRK_NetServerAgent*, ZRK_NetMessage* request, ZRK_NetMessage* reply)
    {
        ++requests;
        lastNice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
        *reply->GetData() = *request->GetData();
        reply->SetCommandName("OK");
        return 1;
    }
    int Sleep(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
    {
        ++sleeping;
        uint32_t ms = 0;
        request->GetData()->GetField("Ms", &ms);
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return Echo(agent, request, reply);
    }
    int Refuse(ZRK_NetServerAgent*, ZRK_NetMessage*, ZRK_NetMessage* reply)
    {
        reply->GetData()->AddField("Partial", "x", 0);
        return 0;
    }

    int Login(ZRK_NetServerAgent* agent, ZRK_NetMessage* request, ZRK_NetMessage* reply)
    {
        char account[64] = "";
        uint32_t privileged = 0, large = 1;
        request->GetData()->GetTextField("Account", account, sizeof account);
        request->GetData()->GetField("Privileged", &privileged);
        request->GetData()->GetField("Large", &large);
        std::string why;
        if (!agent->Admit(account, int(privileged), int(large), &why)) {
            reply->GetData()->AddField("Why", why.c_str(), 0);
            return 1; // answered "ERR" with the reason in a field of its own
        }
        reply->SetCommandName("OK");
        return 1;
    }

    uint32_t GetLoginMode() { return loginMode; }
    int ConnectEvent(ZRK_NetServerAgent* agent) override
    {
        ++connects;
        lastTransport = agent->GetTransport();
        if (admit) agent->SetAdmitted(1);
        if (gateFiles) agent->GetTransport()->SetFileGate(&gate);
        return refuseSessions ? 0 : 1;
    }
    int DisconnectEvent(ZRK_NetServerAgent*) override
    {
        ++disconnects;
        return 1;
    }

    OpenFileGate gate;
    std::atomic<int> sleeping{0}; // Sleep requests begun
    std::atomic<bool> admit{true};
    std::atomic<bool> gateFiles{true};
    std::atomic<uint32_t> loginMode{2};
    std::atomic<bool> refuseSessions{false};
    std::atomic<int> connects{0};
    std::atomic<int> disconnects{0};
    std::atomic<int> requests{0};
    std::atomic<int> lastNice{-100}; // the nice value of the thread that served the last Echo
    std::atomic<ZRK_NetTransport*> lastTransport{nullptr};
};

} // namespace nettest
