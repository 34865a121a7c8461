// Mail: the SMTP client against a sink of the tests' own (plain, STARTTLS,
// TLS, login), and the reports and notices the server sends after runs.
#include "SmtpSink.h"
#include "VandrasTestKit.h"

#include "ZRK_Error.h"
#include "ZRK_SmtpClient.h"
#include "agents/ZRK_ClsSpaceMonCtrl.h"
#include "jobs/ZRK_SpaceMon.h"
#include "jobs/ZRK_SpaceMonAction.h"
#include "rules/ZRK_SearchRuleList.h"

#include <gtest/gtest.h>

using namespace vandratest;

namespace
{

const char* kMailPassword = "sink-Pass-5150";

// The client trusts the sink's certificate while it lives.
struct TrustSink {
    explicit TrustSink(const SmtpSink& sink) { setenv("VANDRA_SMTP_CA_FILE", sink.CaFile().c_str(), 1); }
    ~TrustSink() { unsetenv("VANDRA_SMTP_CA_FILE"); }
};

// The decoded body of the first MIME part whose headers hold marker.
std::string PartOf(const std::string& data, const std::string& marker)
{
    size_t at = data.find(marker);
    if (at == std::string::npos) return "";
    size_t body = data.find("\r\n\r\n", at);
    size_t end = data.find("\r\n--", body);
    return SmtpSink::Base64Decode(data.substr(body + 4, end - body - 4));
}

} // namespace

TEST(SmtpClient, AddressesAndSubjects)
{
    std::vector<std::string> out;
    EXPECT_EQ(ZRK_SmtpClient::ParseAddresses("a@b.example", &out), 1);
    EXPECT_EQ(ZRK_SmtpClient::ParseAddresses(" a@b.example ; c@d.example, ", &out), 1);
    EXPECT_EQ(out, (std::vector<std::string>{"a@b.example", "c@d.example"}));
    for (const char* bad : {"", "nobody", "@b", "a@", "a@b@c", "a b@c", "a@b\r\nRCPT TO:<x@y>", "<a@b>", "a@b\x01"})
        EXPECT_EQ(ZRK_SmtpClient::ParseAddresses(bad, nullptr), 0) << bad;
    EXPECT_EQ(ZRK_SmtpClient::EncodeSubject("Plain report"), "Plain report");
    // A line break cannot start a header of its own: the subject is encoded.
    std::string injected = ZRK_SmtpClient::EncodeSubject("x\r\nBcc: victim@example");
    EXPECT_EQ(injected.find("\r\nBcc"), std::string::npos);
    EXPECT_EQ(injected.rfind("=?UTF-8?B?", 0), 0u);
    EXPECT_EQ(ZRK_SmtpClient::EncodeSubject("Größe"), "=?UTF-8?B?R3LDtsOfZQ==?=");
}

// Connect tests the settings: plain, STARTTLS with login, TLS from the first
// byte; a wrong password, a closed port and a certificate the client does not
// trust fail with their reason.
TEST(SmtpClient, ConnectModes)
{
    zrktest::ScratchDir dir;
    SmtpSink plain({});
    SmtpSink::Options starttls;
    starttls.startTls = true;
    starttls.user = "mailer";
    starttls.password = kMailPassword;
    starttls.requireAuth = true;
    starttls.folder = dir.Path();
    SmtpSink secured(starttls);
    SmtpSink::Options implicit = starttls;
    implicit.startTls = false;
    implicit.implicitTls = true;
    SmtpSink smtps(implicit);
    ASSERT_NE(plain.Port(), 0);
    ASSERT_NE(secured.Port(), 0);
    ASSERT_NE(smtps.Port(), 0);

    ZRK_SmtpClient client;
    client.SetTimeout(5000);
    uint32_t err = 0;
    EXPECT_EQ(client.Connect("127.0.0.1", plain.Port(), "", "", 0, 0, 0, &err), 1) << client.GetErrorText();
    // Not trusted yet: refused.
    EXPECT_EQ(client.Connect("localhost", secured.Port(), "mailer", kMailPassword, 1, 1, ZRK_SMTP_TLS, &err), 0);
    EXPECT_EQ(err, uint32_t(ZRK_ERR_TLS)) << client.GetErrorText();
    TrustSink trust(secured);
    EXPECT_EQ(client.Connect("localhost", secured.Port(), "mailer", kMailPassword, 1, 1, ZRK_SMTP_TLS, &err), 1)
        << client.GetErrorText();
    EXPECT_EQ(client.Connect("127.0.0.1", secured.Port(), "mailer", "wrong", 1, 1, ZRK_SMTP_TLS, &err), 0);
    EXPECT_EQ(err, uint32_t(ZRK_ERR_LOGON_FAILED)) << client.GetErrorText();
    setenv("VANDRA_SMTP_CA_FILE", smtps.CaFile().c_str(), 1);
    EXPECT_EQ(client.Connect("localhost", smtps.Port(), "mailer", kMailPassword, 1, 1, ZRK_SMTP_SSL, &err), 1)
        << client.GetErrorText();
    uint16_t closed = VandrasServer::FreePort();
    EXPECT_EQ(client.Connect("127.0.0.1", closed, "", "", 0, 0, 0, &err), 0);
    EXPECT_EQ(err, uint32_t(ECONNREFUSED));
    EXPECT_EQ(client.Connect("mail.example/x", 25, "", "", 0, 0, 0, &err), 0);
    EXPECT_EQ(err, uint32_t(ZRK_ERR_INVALID_ARG));

    // A message with an attachment over STARTTLS with login.
    setenv("VANDRA_SMTP_CA_FILE", secured.CaFile().c_str(), 1);
    std::string file = dir / "report.html";
    std::ofstream(file) << "<html>attached report</html>";
    ASSERT_EQ(
        client.SetServer("localhost", secured.Port(), "mailer", kMailPassword, 1, 1, ZRK_SMTP_TLS_IF_AVAILABLE, &err),
        1);
    ASSERT_EQ(client.SendMail("server@example.org", "admin@example.org; ops@example.org", "Größe", "Body text",
                              {{file, "report.html", "text/html"}}, &err),
              1)
        << client.GetErrorText();
    ASSERT_TRUE(secured.WaitMessages(1, 5000));
    SmtpSink::Message message = secured.Messages().back();
    EXPECT_TRUE(message.tls);
    EXPECT_EQ(message.authUser, "mailer");
    EXPECT_EQ(message.from, "server@example.org");
    EXPECT_EQ(message.to, (std::vector<std::string>{"admin@example.org", "ops@example.org"}));
    EXPECT_NE(message.data.find("Subject: =?UTF-8?B?R3LDtsOfZQ==?="), std::string::npos);
    EXPECT_EQ(PartOf(message.data, "filename=\"report.html\""), "<html>attached report</html>");
    for (const std::string& command : secured.Commands())
        EXPECT_EQ(command.find(kMailPassword), std::string::npos);
}

// A run's report goes out as the command asks; a monitor's notice too. A mail
// that cannot be sent is logged with its reason and never touches the run.
TEST(ServerMail, ReportsAfterRunsAndMonitorNotices)
{
    SmtpSink sink({});
    ASSERT_NE(sink.Port(), 0);
    ServerCore core;
    MakeTree(core.Path("tree"), 12);
    uint32_t id = core.Add("mailed", core.Path("tree"));
    uint32_t unreachable = core.Add("unreachable", core.Path("tree"));
    {
        ZRK_MutexLock config(core.ConfigLock());
        ZRK_ClsConfigUser* user = core.User();
        user->SetEnableEmail(1);
        user->SetEmailServer("127.0.0.1");
        user->SetEmailServerPort(sink.Port());
        user->SetEmailAddress("vandras@example.org");
        user->SetEmailSecureConnect(0);
        user->SetEmailLogin(0);
        user->SetEmailPassword(kMailPassword);
        for (uint32_t command : {id, unreachable}) {
            core.Command(command)->SetSendReport(1);
            core.Command(command)->SetSendReportFormat(0);
            core.Command(command)->SetSendReportAddress("admin@example.org");
        }
        core.Command(id)->GetSendReportOptions()->SetSubject("Nightly report");
    }
    zrktest::CaptureSink messages;
    ASSERT_TRUE(core.Start());
    uint32_t task = core.Start(id);
    ASSERT_EQ(core.WaitFinal(task), uint32_t(ZRK_STATUS_COMPLETED));
    ASSERT_TRUE(sink.WaitMessages(1, 20000));
    SmtpSink::Message mail = sink.Messages()[0];
    EXPECT_EQ(mail.from, "vandras@example.org");
    EXPECT_EQ(mail.to, std::vector<std::string>{"admin@example.org"});
    EXPECT_NE(mail.data.find("Subject: Nightly report"), std::string::npos);
    char name[64];
    snprintf(name, sizeof name, "vandra_report_%.6u.html", core.TaskReport(task));
    std::string attached = PartOf(mail.data, name);
    EXPECT_NE(attached.find("<html"), std::string::npos) << mail.data.substr(0, 2000);
    EXPECT_NE(attached.find("mailed"), std::string::npos);

    // The mail server goes away: the run completes and is filed all the same.
    {
        ZRK_MutexLock config(core.ConfigLock());
        core.User()->SetEmailServerPort(VandrasServer::FreePort());
    }
    uint32_t second = core.Start(unreachable);
    EXPECT_EQ(core.WaitFinal(second), uint32_t(ZRK_STATUS_COMPLETED));
    EXPECT_NE(core.TaskReport(second), 0xFFFFFFFFu);
    ASSERT_TRUE(core.Ctrl().GetMailer()->WaitIdle(20000));
    EXPECT_EQ(core.Ctrl().GetMailer()->GetFailedCount(), 1u);
    EXPECT_TRUE(messages.Contains(ZRK_LEVEL_ERROR,
                                  "Cannot send e-mail \"Vandra Report - unreachable\" to admin@example.org: "));

    // A space monitor's notice.
    {
        ZRK_MutexLock config(core.ConfigLock());
        core.User()->SetEmailServerPort(sink.Port());
    }
    ZRK_SpaceMon monitor;
    monitor.SetPath(core.Dir().c_str());
    ZRK_SpaceMonAction action;
    action.SetSendEmail(1);
    action.SetEmailAddress("ops@example.org");
    action.SetRepStatusString("Free space below 10 %");
    ASSERT_EQ(core.Ctrl().GetSpaceMonCtrl()->SendEmailNotice(&monitor, &action), 1);
    ASSERT_TRUE(sink.WaitMessages(2, 20000));
    SmtpSink::Message notice = sink.Messages()[1];
    EXPECT_EQ(notice.to, std::vector<std::string>{"ops@example.org"});
    EXPECT_NE(notice.data.find("Free space below 10 %"), std::string::npos);
    for (const std::string& text : messages.Texts())
        EXPECT_EQ(text.find(kMailPassword), std::string::npos);
}

// The space monitor's commands: the default command of a path is made once
// with its two rules of today and reused; a named command that does not exist
// is refused.
TEST(ServerMail, SpaceMonitorCommands)
{
    ServerCore core;
    MakeTree(core.Path("watched"), 4);
    ASSERT_TRUE(core.Start());
    zrktest::CaptureSink messages;
    ZRK_ClsSpaceMonCtrl* control = core.Ctrl().GetSpaceMonCtrl();
    ZRK_SpaceMon monitor;
    monitor.SetPath(core.Path("watched").c_str());
    ZRK_SpaceMonAction action;
    action.SetSendEmail(1);
    action.SetEmailAddress("ops@example.org");
    action.SetEmailFormat(6);
    ASSERT_EQ(control->ExecuteDefaultCommand(&monitor, &action), 1);
    std::string name = "Disk Space Monitor - " + core.Path("watched");
    uint32_t commandId = 0;
    {
        ZRK_MutexLock config(core.ConfigLock());
        ZRK_ClsCommand* command = nullptr;
        ASSERT_EQ(core.User()->GetCommand(name.c_str(), &command), 1);
        commandId = command->GetId();
        EXPECT_STREQ(command->GetReportTitle(), ("Disk Space Monitor Report - " + core.Path("watched")).c_str());
        ZRK_SearchRuleList* rules = command->GetSearchRules();
        ASSERT_EQ(rules->GetRuleCount(), 2u);
        EXPECT_EQ(rules->GetMatchRequired(), 0);
        EXPECT_EQ(rules->GetRuleList()->GetHead()->GetValue()->GetRuleType(), 9u);
        EXPECT_EQ(rules->GetRuleList()->GetHead()->GetValue()->GetOperator(), 14u);
        EXPECT_EQ(command->GetSendReport(), 1);
        EXPECT_STREQ(command->GetSendReportAddress(), "ops@example.org");
        EXPECT_EQ(command->GetSendReportFormat(), 6u);
        // An administrator's change stays: the command is reused as it is.
        command->SetReportTitle("Changed by hand");
    }
    uint32_t task = 0;
    {
        ZRK_MutexLock config(core.ConfigLock());
        task = core.Command(commandId)->GetLastTaskId();
    }
    core.WaitFinal(task);
    ASSERT_EQ(control->ExecuteDefaultCommand(&monitor, &action), 1);
    {
        ZRK_MutexLock config(core.ConfigLock());
        EXPECT_STREQ(core.Command(commandId)->GetReportTitle(), "Changed by hand");
        EXPECT_EQ(core.User()->GetCommandList()->Count(), 2u);
    }
    action.SetCommandName("no such command");
    EXPECT_EQ(control->ExecuteCommand(&monitor, &action), 0);
    EXPECT_TRUE(messages.Has(ZRK_LEVEL_ERROR, "Invalid command name - no such command"));
    action.SetCommandName(name.c_str());
    EXPECT_EQ(control->ExecuteCommand(&monitor, &action), 1);
    // A path whose command name would not fit is refused, never cut.
    ZRK_SpaceMon deep;
    deep.SetPath(("/" + std::string(250, 'p')).c_str());
    EXPECT_EQ(control->ExecuteDefaultCommand(&deep, &action), 0);
    EXPECT_TRUE(messages.Contains(ZRK_LEVEL_ERROR, "the path is too long for a command name"));
}
