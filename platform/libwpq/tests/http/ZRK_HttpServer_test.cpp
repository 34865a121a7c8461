// The HTTP server base over real sockets on loopback, plain and with TLS:
// what a handler is given, what the base answers by itself, and the headers
// every reply carries.
#include "http/ZRK_HttpServer.h"

#include "HttpTestClient.h"
#include "ZRK_Error.h"
#include "ZRK_NetTlsContext.h"
#include "ZrkTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace
{
class TestServer : public ZRK_HttpServer
{
  public:
    std::function<int(ZRK_HttpRequest*, ZRK_HttpReply*)> handler;
    std::atomic<int> timers{0};
    ~TestServer() override { StopAll(); }
    int ProcessRequest(ZRK_HttpRequest* request, ZRK_HttpReply* reply) override
    {
        return handler ? handler(request, reply) : 0;
    }

  protected:
    void OnTimer() override { timers.fetch_add(1); }
};

std::string Text(ZRK_ConfigObj* object, const char* name)
{
    const char* data = nullptr;
    uint32_t length = 0;
    if (!object->GetFieldData(name, &data, &length)) return "<absent>";
    return std::string(data, length);
}

fs::path Scratch(const char* name)
{
    fs::path dir = fs::path(getenv("VANDRA_HOME")) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string Base(const ZRK_HttpServer& server, const char* scheme = "http")
{
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(server.GetPort());
}
} // namespace

TEST(ZRK_HttpServer, QueryFieldsAreDecodedAndEmptyOnesSkipped)
{
    TestServer server;
    std::string seen;
    server.handler = [&](ZRK_HttpRequest* request, ZRK_HttpReply* reply) {
        seen = std::string(request->GetUrl()) + "|" + Text(request->GetUrlParams(), "a") + "|" +
               Text(request->GetUrlParams(), "b") + "|" + Text(request->GetUrlParams(), "c") + "|" +
               Text(request->GetUrlParams(), "d") + "|" + Text(request->GetUrlParams(), "n") + "|" +
               std::to_string(request->GetUrlParams()->GetFieldCount()) + "|" + request->GetClientAddress();
        reply->GetPage()->OpenPage("t");
        return 1;
    };
    ZRK_HttpServerOptions options;
    options.bindAddress = "127.0.0.1";
    server.SetServerOptions(options);
    uint32_t err = 0;
    ASSERT_TRUE(server.StartProcess(0, &err)) << ZRK_GetErrorDescr(err);
    ASSERT_NE(server.GetPort(), 0);
    HttpTestClient client(Base(server));
    EXPECT_EQ(client.Get("/STATUS/x%2e%2e?a=1&b&c=3&=4&d=").status, 200);
    EXPECT_EQ(seen, "/STATUS/x..|1|<absent>|3|<absent>|<absent>|2|127.0.0.1");
    EXPECT_EQ(client.Get("/p?n=caf%C3%A9%20%26%3D&n=second").status, 200);
    EXPECT_NE(seen.find("|caf\xc3\xa9 &=|"), std::string::npos) << seen; // the first of repeated names
}

TEST(ZRK_HttpServer, FormsAndUploadsReachTheHandler)
{
    TestServer server;
    std::string fields, parts;
    server.handler = [&](ZRK_HttpRequest* request, ZRK_HttpReply* reply) {
        fields = std::to_string(request->GetMethod()) + "|" + Text(request->GetPostData(), "name") + "|" +
                 Text(request->GetPostData(), "token") + "|" + Text(request->GetUrlParams(), "cid");
        parts.clear();
        for (auto* item = request->GetPartList()->GetHead(); item; item = item->GetNext()) {
            ZRK_HttpPart* part = item->GetValue();
            parts += std::string(part->GetName()) + ":" + part->GetFileName() + ":" +
                     std::string(part->GetData(), part->GetDataLength()) + ";";
        }
        reply->GetPage()->RedirectTo("status?cid=%d", 7);
        return 1;
    };
    uint32_t err = 0;
    ASSERT_TRUE(server.StartProcess(0, &err));
    HttpTestClient client(Base(server));
    HttpTestAnswer answer = client.Post("/edit?cid=4", "name=a%20b%26c&token=t1&name=second");
    EXPECT_EQ(answer.status, 303);
    EXPECT_EQ(answer.Header("location"), "/status?cid=7");
    EXPECT_EQ(fields, "1|a b&c|t1|4");

    std::string binary("\x00\x01\xff\r\n--x\r\n", 10);
    std::string big(300000, 'z');
    answer = client.PostMultipart("/restore", {{"token", "t2"}, {"name", "n"}},
                                  {{"backup_file", "../evil name.qzc", binary}, {"second", "b.bin", big}});
    EXPECT_EQ(answer.status, 303);
    EXPECT_EQ(fields, "1|n|t2|<absent>");
    EXPECT_EQ(parts, "backup_file:../evil name.qzc:" + binary + ";second:b.bin:" + big + ";");
}

TEST(ZRK_HttpServer, TheBaseAnswersWhatNoHandlerTakes)
{
    TestServer server;
    int calls = 0;
    server.handler = [&](ZRK_HttpRequest* request, ZRK_HttpReply* reply) {
        ++calls;
        if (std::string(request->GetUrl()) == "/throw") throw std::runtime_error("boom");
        return 0;
    };
    ZRK_HttpServerOptions options;
    options.maxBodyBytes = 1000;
    options.maxFieldBytes = 100;
    server.SetServerOptions(options);
    uint32_t err = 0;
    ASSERT_TRUE(server.StartProcess(0, &err));
    HttpTestClient client(Base(server));
    struct Case {
        HttpTestAnswer answer;
        long status;
        int handled;
    } cases[] = {
        {client.Get("/nothing"), 404, 1},
        {client.Method("/x", "DELETE"), 405, 0},
        {client.Method("/x", "PUT"), 405, 0},
        {client.Post("/x", std::string(2000, 'a')), 413, 0},
        {client.Post("/x", std::string(8 << 20, 'a')), 413, 0}, // answered before the body is read
        {client.Post("/x", "f=" + std::string(200, 'a')), 400, 0},
        {client.Post("/x", "{}", {"Content-Type: application/json"}), 415, 0},
        {client.Get("/throw"), 500, 1},
    };
    int expectedCalls = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(c.answer.status, c.status) << c.answer.body;
        EXPECT_EQ(c.answer.Header("x-content-type-options"), "nosniff");
        expectedCalls += c.handled;
    }
    EXPECT_EQ(cases[1].answer.Header("allow"), "GET, HEAD, POST");
    EXPECT_EQ(calls, expectedCalls);
}

TEST(ZRK_HttpServer, RepliesCarryTheirKindAndTheSecurityHeaders)
{
    fs::path dir = Scratch("http-files");
    std::ofstream(dir / "report.csv") << "a,b\n1,2\n";
    fs::create_symlink(dir / "report.csv", dir / "link.csv");
    TestServer server;
    server.handler = [&](ZRK_HttpRequest* request, ZRK_HttpReply* reply) {
        std::string url = request->GetUrl();
        if (url == "/page") {
            reply->GetPage()->OpenPage("A <title>");
            reply->GetPage()->AddCssFile("resources/vandra.css", "all");
            reply->GetPage()->AddScript("resources/x.js", "text/javascript");
            reply->GetPage()->AddString("<p>%s</p>", "body");
            reply->AddCookie("k=v; Path=/; HttpOnly");
        } else if (url == "/data.xml") {
            reply->SetKind(ZRK_HTTP_REPLY_DATA);
            reply->GetData()->SetData("<x/>", 4);
        } else if (url == "/style") {
            reply->SetKind(ZRK_HTTP_REPLY_DATA);
            reply->GetData()->SetContentType("text/css");
            reply->GetData()->SetData("a{}", 3);
            reply->SetCacheSeconds(300);
        } else if (url == "/file" || url == "/link") {
            reply->SetKind(ZRK_HTTP_REPLY_FILE);
            reply->SetFilePath((dir / (url == "/file" ? "report.csv" : "link.csv")).c_str());
            reply->GetData()->SetAttachment("report \"1\".csv");
        } else if (url == "/message") {
            ZRK_HttpPage* page = reply->GetPage();
            page->SetFrame([page] { return page->AddText("<header>H</header>"); },
                           [page] { return page->AddText("<footer>F</footer>"); });
            server.AddMessage(page, 200, "error_message", "status?x='1'", "Gone &amp; done");
        } else {
            return 0;
        }
        return 1;
    };
    uint32_t err = 0;
    ASSERT_TRUE(server.StartProcess(0, &err));
    HttpTestClient client(Base(server));

    HttpTestAnswer page = client.Get("/page");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.Header("content-type"), "text/html; charset=utf-8");
    EXPECT_EQ(page.Header("cache-control"), "no-store");
    EXPECT_EQ(page.Header("x-frame-options"), "DENY");
    EXPECT_NE(page.Header("content-security-policy").find("script-src 'self';"), std::string::npos);
    EXPECT_EQ(page.Header("set-cookie"), "k=v; Path=/; HttpOnly");
    EXPECT_NE(page.body.find("<title>A &lt;title&gt;</title>"), std::string::npos) << page.body;
    EXPECT_NE(page.body.find("<script src='resources/x.js' defer></script>"), std::string::npos);
    EXPECT_NE(page.body.find("<p>body</p>"), std::string::npos);

    HttpTestAnswer xml = client.Get("/data.xml");
    EXPECT_EQ(xml.body, "<x/>");
    EXPECT_EQ(xml.Header("content-type"), "text/xml; charset=utf-8");
    EXPECT_EQ(xml.Header("cache-control"), "no-store");
    HttpTestAnswer css = client.Get("/style");
    EXPECT_EQ(css.Header("cache-control"), "private, max-age=300");

    HttpTestAnswer file = client.Get("/file");
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, "a,b\n1,2\n");
    EXPECT_EQ(file.Header("content-type"), "text/csv; charset=utf-8");
    EXPECT_EQ(file.Header("content-disposition"),
              "attachment; filename=\"report _1_.csv\"; filename*=UTF-8''report%20%221%22.csv");
    EXPECT_EQ(client.Get("/link").status, 404); // a file reply never follows a link

    HttpTestAnswer message = client.Get("/message");
    EXPECT_NE(message.body.find("<header>H</header>"), std::string::npos);
    EXPECT_NE(message.body.find("<p>Gone &amp; done</p>"), std::string::npos);
    EXPECT_NE(message.body.find("href='status?x=&#39;1&#39;'"), std::string::npos) << message.body;
    EXPECT_NE(message.body.find("<footer>F</footer>"), std::string::npos);
}

TEST(ZRK_HttpServer, TlsServesHttpsAndRefusesPlainHttp)
{
    fs::path dir = Scratch("http-tls");
    uint32_t err = 0;
    ASSERT_TRUE(
        ZRK_NetTlsContext::MakeSelfSigned((dir / "cert.pem").c_str(), (dir / "key.pem").c_str(), "localhost", &err));
    ZRK_HttpServerOptions options;
    ASSERT_TRUE(ZRK_HttpServer::LoadTlsFiles((dir / "cert.pem").c_str(), (dir / "key.pem").c_str(), &options, &err));
    TestServer server;
    int secure = -1;
    server.handler = [&](ZRK_HttpRequest* request, ZRK_HttpReply* reply) {
        secure = request->IsSecure();
        reply->GetPage()->OpenPage("tls");
        return 1;
    };
    server.SetServerOptions(options);
    ASSERT_TRUE(server.StartProcess(0, &err)) << ZRK_GetErrorDescr(err);
    EXPECT_TRUE(server.IsSecure());
    HttpTestClient https(Base(server, "https"));
    EXPECT_EQ(https.Get("/").status, 200);
    EXPECT_EQ(secure, 1);
    HttpTestClient plain(Base(server));
    EXPECT_LT(plain.Get("/").status, 200); // no HTTP answer on the TLS port

    // Half a certificate, or a key that is no key, does not start.
    TestServer broken;
    ZRK_HttpServerOptions half = options;
    half.keyPem.clear();
    broken.SetServerOptions(half);
    EXPECT_FALSE(broken.StartProcess(0, &err));
    EXPECT_EQ(err, uint32_t(ZRK_ERR_INVALID_ARG));
    half.keyPem = "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n";
    broken.SetServerOptions(half);
    EXPECT_FALSE(broken.StartProcess(0, &err));
}

TEST(ZRK_HttpServer, OneThreadPerConnectionAndAnOrderlyStop)
{
    TestServer server;
    // Each request waits inside its handler until all six are in: that only
    // happens when every connection has a thread of its own (the limit is
    // reached by a server that serves one at a time).
    std::mutex lock;
    std::condition_variable entered;
    int inside = 0, most = 0;
    server.handler = [&](ZRK_HttpRequest*, ZRK_HttpReply* reply) {
        std::unique_lock<std::mutex> guard(lock);
        most = std::max(most, ++inside);
        entered.notify_all();
        entered.wait_for(guard, std::chrono::seconds(20), [&] { return most == 6; });
        --inside;
        reply->GetPage()->OpenPage("slow");
        return 1;
    };
    uint32_t err = 0;
    ASSERT_TRUE(server.StartProcess(0, &err));
    std::string base = Base(server);
    std::vector<std::thread> clients;
    std::atomic<int> ok{0};
    for (int i = 0; i < 6; ++i)
        clients.emplace_back([&] {
            HttpTestClient client(base);
            ok += client.Get("/slow").status == 200;
        });
    for (auto& t : clients)
        t.join();
    EXPECT_EQ(ok.load(), 6);
    EXPECT_EQ(most, 6); // all six at once
    // The housekeeping timer runs once a second.
    EXPECT_TRUE(zrktest::WaitFor([&] { return server.timers.load() >= 1; }, 10000));

    // A second start is refused; a stopped server frees its port.
    EXPECT_FALSE(server.StartProcess(0, &err));
    EXPECT_EQ(err, uint32_t(ZRK_ERR_ALREADY_RUNNING));
    uint16_t port = server.GetPort();
    EXPECT_TRUE(server.StopAll());
    EXPECT_EQ(server.GetPort(), 0);
    HttpTestClient late("http://127.0.0.1:" + std::to_string(port));
    EXPECT_LT(late.Get("/slow").status, 0);
    EXPECT_TRUE(server.StopAll());
}

TEST(ZRK_HttpServer, ABindAddressLimitsWhoReachesIt)
{
    TestServer server;
    server.handler = [](ZRK_HttpRequest*, ZRK_HttpReply* reply) { return reply->GetPage()->OpenPage("x"); };
    ZRK_HttpServerOptions options;
    options.bindAddress = "::1";
    server.SetServerOptions(options);
    uint32_t err = 0;
    if (!server.StartProcess(0, &err)) GTEST_SKIP() << "no IPv6 loopback here";
    HttpTestClient v6("http://[::1]:" + std::to_string(server.GetPort()));
    EXPECT_EQ(v6.Get("/").status, 200);
    HttpTestClient v4(Base(server));
    EXPECT_LT(v4.Get("/").status, 0);
    server.StopAll();
    options.bindAddress = "not an address";
    server.SetServerOptions(options);
    EXPECT_FALSE(server.StartProcess(0, &err));
    EXPECT_EQ(err, uint32_t(ZRK_ERR_INVALID_ARG));
}
