#pragma once
// A session object and factory of the tests' own: the session records every
// call with its inputs and answers with outputs derived from each argument's
// position, so a test can tell every field apart on both ends.
#include "ZRK_ConfigObj.h"
#include "ZRK_NetFileGate.h"
#include "ZRK_NetServerAgent.h"
#include "ZRK_NetTransport.h"
#include "ZRK_String.h"
#include "protocol/ZRK_VandraVirtual.h"
#include "protocol/ZRK_VandraVirtualFactory.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vdrtest
{

// What the session writes into an output at argument position pos.
inline uint32_t OutU32(int pos)
{
    return 1000u + uint32_t(pos);
}
inline uint64_t OutU64(int pos)
{
    return 5000000000ull + uint64_t(pos);
}
inline std::string OutText(int pos)
{
    return "out" + std::to_string(pos);
}
// What the test sends as an input at argument position pos.
inline uint32_t InU32(int pos)
{
    return 100u + uint32_t(pos);
}
inline std::string InText(int pos)
{
    return "in" + std::to_string(pos);
}

class TestSession : public ZRK_VandraVirtual
{
  public:
    // The session dies on its connection's thread; the lock orders that after
    // the test thread's last look at the calls (a socket is no ordering a
    // race detector sees).
    ~TestSession() override { std::lock_guard<std::mutex> guard(m_lock); }
    int IsServerSide() override { return 1; }

    std::atomic<int> result{1};
    // Runs before each call is answered (on the connection's thread).
    std::function<void(const std::string&)> onCall;

    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }
    void ClearCalls()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.clear();
    }
    // The reply image that GetStatusEx is answered with from now on, in
    // place of its operation (null: the operation answers).
    void ShareStatusEx(std::shared_ptr<const std::vector<uint8_t>> image)
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_sharedStatusEx = std::move(image);
    }
    int GetSharedReply(const char* request, uint16_t imageVersion,
                       std::shared_ptr<const std::vector<uint8_t>>* image) override
    {
        (void)imageVersion;
        std::lock_guard<std::mutex> guard(m_lock);
        if (std::string(request) != "GetStatusEx" || !m_sharedStatusEx) return 0;
        m_calls.push_back("shared " + std::string(request));
        *image = m_sharedStatusEx;
        return 1;
    }

    // Every request of the table: recorded with its arguments.
#define VDRTEST_RECORD(name, login, permission, ...)                                                                   \
    int name(ZRK_VANDRA_PARAMS(__VA_ARGS__)) override                                                                  \
    {                                                                                                                  \
        return Record(#name __VA_OPT__(, ZRK_VANDRA_ARGS(__VA_ARGS__)));                                               \
    }
    ZRK_VANDRA_REQUESTS(VDRTEST_RECORD)
#undef VDRTEST_RECORD

  private:
    template <class... A> int Record(const char* name, A... args)
    {
        std::string log;
        int pos = 0;
        (Visit(log, pos++, args), ...);
        {
            std::lock_guard<std::mutex> guard(m_lock);
            m_calls.push_back(std::string(name) + "(" + log + ")");
        }
        if (onCall) onCall(name);
        return result.load();
    }
    static void Visit(std::string& log, int, uint32_t v)
    {
        log += std::to_string(v) + ";";
    }
    static void Visit(std::string& log, int, const char* v)
    {
        log += std::string(v) + ";";
    }
    static void Visit(std::string& log, int, ZRK_ConfigObj* v)
    {
        char mark[ZRK_NAME_SIZE] = "?";
        v->GetField("Mark", mark, sizeof mark);
        log += std::string("obj:") + mark + ";";
    }
    static void Visit(std::string&, int pos, uint32_t* out)
    {
        *out = OutU32(pos);
    }
    static void Visit(std::string&, int pos, uint64_t* out)
    {
        *out = OutU64(pos);
    }
    static void Visit(std::string&, int pos, char* out)
    {
        snprintf(out, ZRK_NAME_SIZE, "%s", OutText(pos).c_str());
    }
    static void Visit(std::string&, int pos, ZRK_ConfigObj** out)
    {
        *out = new ZRK_ConfigObj("NameOfTheSessionsChoosing");
        (*out)->AddField("Tag", OutText(pos).c_str(), 0);
    }

    std::mutex m_lock;
    std::vector<std::string> m_calls;
    std::shared_ptr<const std::vector<uint8_t>> m_sharedStatusEx;
};

// The file gate of the tests' servers, which have no logins: every transfer
// the transport's folder allows goes.
class OpenFileGate : public ZRK_NetFileGate
{
  public:
    int AllowFileTransfer(ZRK_NetFileTransfer*, uint32_t*) override { return 1; }
    void FileTransferred(const ZRK_NetFileTransfer&, uint64_t, uint32_t) override {}
};

// What a test server does for a new connection in place of a login: the
// connection is admitted (no login deadline, the large message limits) and
// may move files.
inline void AdmitWithoutLogin(ZRK_NetServerAgent* agent)
{
    static OpenFileGate gate;
    agent->SetAdmitted(1);
    agent->GetTransport()->SetFileGate(&gate);
}

class TestFactory : public ZRK_VandraVirtualFactory
{
  public:
    ~TestFactory() override
    {
        for (auto& s : m_sessions)
            delete s.second;
    }
    ZRK_VandraVirtual* CreateAgent(ZRK_NetServerAgent* agent) override
    {
        ++creates;
        if (failCreate) return nullptr;
        AdmitWithoutLogin(agent);
        TestSession* session = make ? make(agent) : new TestSession;
        if (onCreate) onCreate(*session);
        std::lock_guard<std::mutex> guard(m_lock);
        m_sessions[agent->GetId()] = session;
        return session;
    }
    ZRK_VandraVirtual* GetAgent(uint32_t id) override
    {
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_sessions.find(id);
        return it == m_sessions.end() ? nullptr : it->second;
    }
    int DeleteAgent(uint32_t id) override
    {
        ++deletes;
        std::lock_guard<std::mutex> guard(m_lock);
        auto it = m_sessions.find(id);
        if (it == m_sessions.end()) return 0;
        delete it->second;
        m_sessions.erase(it);
        return 1;
    }
    uint32_t GetServerLoginMode() override { return loginMode.load(); }

    // The one session of a test that connects one client.
    TestSession* Only()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sessions.size() == 1 ? m_sessions.begin()->second : nullptr;
    }
    size_t Live()
    {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_sessions.size();
    }

    std::atomic<bool> failCreate{false};
    std::atomic<int> creates{0};
    std::atomic<int> deletes{0};
    std::function<void(TestSession&)> onCreate; // set before clients connect
    // Makes the session of a new connection (a session of the test's own kind); set before clients connect.
    std::function<TestSession*(ZRK_NetServerAgent*)> make;
    std::atomic<uint32_t> loginMode{2};

  private:
    std::mutex m_lock;
    std::map<uint32_t, TestSession*> m_sessions;
};

} // namespace vdrtest
