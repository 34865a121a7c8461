/*
 * Takes mails from other threads into a bounded queue and sends them one at a time on a worker
 * thread. Callers fill a Mail with copies of what it needs, Queue stores it, and ThreadFunc hands
 * it to Send, which reads the SMTP settings, has a stored report exported and talks to the server.
 * m_lock guards just the queue and the busy flag; export, network work and logging run without it.
 * Every mail that is given up passes through Failed, which counts and logs it.
 */
#include "agents/ZRK_ClsMailer.h"

#include "ZRK_Error.h"
#include "ZRK_FileSys.h"
#include "ZRK_Format.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "ZRK_SmtpClient.h"
#include "ZRK_String.h"
#include "ZRK_System.h"
#include "agents/WPQ_SmtpSettings.h"
#include "agents/ZRK_VandraCtrl.h"
#include "commands/ZRK_ClsCommand.h"
#include "config/ZRK_ClsConfigUser.h"
#include "report/ZRK_ClsReport.h"
#include "reports/ZRK_ClsReportManager.h"
#include "writers/WPQ_ReportWriter.h"
#include "writers/ZRK_ClsReporter.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <unistd.h>

#define REPORT ZRK_GetReportFunction("ZRK_ClsMailer", __LINE__)

namespace
{

// The SMTP settings of the user configuration at the moment of sending.
std::atomic<uint32_t> g_fileCounter{0};

} // namespace

ZRK_ClsMailer::ZRK_ClsMailer(ZRK_VandraCtrl* controller) : m_controller(controller)
{
    if (!m_wake.IsValidObject()) m_valid = 0;
}

ZRK_ClsMailer::~ZRK_ClsMailer()
{
    // The worker uses this object's queue, lock and event, so it must be stopped before they are
    // destroyed; the base class destructor would run too late.
    StopAll();
}

int ZRK_ClsMailer::StartProcess()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) return 1;
    uint32_t err = 0;
    if (!Lock(&err)) {
        REPORT(ZRK_LEVEL_ERROR, "ZRK_ClsMailer::StartProcess: cannot start process thread (ERR:%lu)",
               (unsigned long)err);
        return 0;
    }
    return 1;
}

int ZRK_ClsMailer::StopAll()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) {
        m_wake.Set();
        Unlock("ZRK_ClsMailer");
    }
    std::deque<Mail> left;
    {
        ZRK_StdLock guard(m_lock);
        // Taking all waiting mails out in one step lets them be logged without the lock; a second
        // call finds the queue empty and reports nothing twice.
        left.swap(m_queue);
    }
    for (const Mail& mail : left)
        Failed(mail, "the server is stopping");
    return 1;
}

const char* ZRK_ClsMailer::GetContentType(uint32_t format)
{
    switch (format) {
    case 0:
    case 11: return "text/html; charset=UTF-8";
    case 1:
    case 12: return "text/plain; charset=UTF-8";
    case 2:
    case 13: return "text/csv; charset=UTF-8";
    case 5:
    case 14: return "application/xml";
    case 6:
    case 10: return "application/pdf";
    case 15:
    case 16: return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    default: return "application/octet-stream";
    }
}

int ZRK_ClsMailer::Queue(Mail mail)
{
    {
        ZRK_StdLock guard(m_lock);
        // Limit and insertion share one lock, so two callers cannot both take the last place: with
        // 99 waiting, one gets in and the next is refused.
        if (m_queue.size() < kMaxQueued) {
            m_queue.push_back(std::move(mail));
            m_wake.Set();
            return 1;
        }
    }
    // The mail is moved from only in the branch that returns, so its subject and address are still
    // there for the message.
    Failed(mail, "too many mails are waiting");
    return 0;
}

int ZRK_ClsMailer::QueueReport(ZRK_ClsCommand* command, uint32_t reportId, uint32_t finalStatus)
{
    Mail mail;
    mail.isReport = 1;
    // Everything is copied out of the command now, because the worker sends the mail later and
    // keeps no pointer to the command.
    mail.address = command->GetSendReportAddress();
    mail.format = command->GetSendReportFormat();
    mail.reportId = reportId;
    const char* subject = command->GetSendReportOptions()->GetSubject();
    // An empty subject option falls back to the command's name: a command named Contracts gives
    // "Vandra Report - Contracts".
    mail.subject = *subject ? subject : std::string("Vandra Report - ") + command->GetName();
    mail.body = std::string("Command: ") + command->GetName() + "\nStatus: " + ZRK_GetStatusText(finalStatus) + "\n";
    if (reportId == 0xFFFFFFFF) mail.body += "\nThe run filed no report (it found no files or did not complete).\n";
    return Queue(std::move(mail));
}

int ZRK_ClsMailer::QueueNotice(const char* address, const char* subject, const char* body)
{
    Mail mail;
    // Null texts become empty ones. A mail with an empty address is still queued; Send gives it up
    // later, so 1 here does not mean the address was usable.
    mail.address = address ? address : "";
    mail.subject = subject ? subject : "";
    mail.body = body ? body : "";
    return Queue(std::move(mail));
}

int ZRK_ClsMailer::WaitIdle(uint32_t ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        {
            ZRK_StdLock guard(m_lock);
            // Both conditions are needed, since a mail being sent has already left the queue. They
            // are tested before the deadline, so ms = 0 still makes one check.
            if (m_queue.empty() && !m_busy) return 1;
        }
        if (std::chrono::steady_clock::now() >= end) return 0;
        ZRK_Sleep(10);
    }
}

uint32_t ZRK_ClsMailer::ThreadFunc()
{
    // The stop request is checked before each mail, so the one in progress is finished and those
    // behind it stay in the queue for StopAll.
    while (GetStopEvent()->Wait(0) != ZRK_WAIT_OK) {
        Mail mail;
        bool got = false;
        {
            ZRK_StdLock guard(m_lock);
            if (!m_queue.empty()) {
                mail = std::move(m_queue.front());
                m_queue.pop_front();
                // Set under the same lock that removes the mail; otherwise WaitIdle could see an
                // empty queue and an idle worker with this mail still unsent.
                m_busy = 1;
                got = true;
            }
        }
        if (got) {
            Send(mail);
            ZRK_StdLock guard(m_lock);
            m_busy = 0;
            continue;
        }
        m_wake.Wait(100);
    }
    return 0;
}

void ZRK_ClsMailer::Failed(const Mail& mail, const char* why)
{
    m_failed.fetch_add(1);
    REPORT(ZRK_LEVEL_ERROR, "Cannot send e-mail \"%s\" to %s: %s", mail.subject.c_str(),
           mail.address.empty() ? "(no address)" : mail.address.c_str(), why);
}

// Loads the stored report and exports it in the mail's format into a file
// of the private temporary folder. 1 with the file's path.
int ZRK_ClsMailer::ExportReport(const Mail& mail, std::string* file, std::string* why)
{
    const char* extension = WPQ_ReportWriter::GetFileExtension(mail.format);
    if (!*extension) {
        *why = "the report format " + std::to_string(mail.format) + " cannot be sent by e-mail";
        return 0;
    }
    char stored[ZRK_PATH_SIZE], temp[ZRK_PATH_SIZE];
    if (!m_controller->GetReportManager()->BuildReportFileName(mail.reportId, stored, sizeof stored) ||
        !ZRK_GetTempDir(temp, sizeof temp, 1)) {
        *why = "no folder for the report";
        return 0;
    }
    // Copies of both configurations: the export runs without the lock.
    std::unique_ptr<WPQ_Config> product;
    // Cloned onto the product copy, so it is declared after it and destroyed before it.
    std::unique_ptr<ZRK_ClsConfigUser> settings;
    {
        ZRK_VandraCtrl::ConfigHold hold(m_controller);
        product = std::make_unique<WPQ_Config>(*m_controller->GetConfig());
        settings.reset(m_controller->GetUserConfig()->Clone(product.get()));
    }
    if (!settings) {
        *why = "not enough memory";
        return 0;
    }
    ZRK_ClsReport report(product.get(), settings.get());
    uint32_t err = 0;
    if (!report.Load(stored, 1, &err)) {
        *why = std::string("cannot read the stored report: ") + ZRK_GetErrorDescr(err);
        return 0;
    }
    char name[ZRK_PATH_SIZE];
    // Process id and counter keep the names of successive mails apart: process 812 writes
    // mail-812-0 first and mail-812-1 next, each with the format's extension.
    if (!ZRK_Format(name, sizeof name, "%s/mail-%lu-%lu.%s", temp, (unsigned long)ZRK_GetProcId(),
                    (unsigned long)g_fileCounter.fetch_add(1), extension)) {
        *why = "the temporary path is too long";
        return 0;
    }
    ZRK_ClsReporter reporter(product.get(), settings.get(), m_controller->GetOptions());
    if (!reporter.StartExport(&report, mail.format, name)) {
        *why = "the report export did not start";
        return 0;
    }
    // The reporter was given pointers to the local report and configuration copies, so this
    // function must not return while the export runs.
    while (reporter.GetProcessStatus() == ZRK_THREAD_RUNNING)
        ZRK_Sleep(20);
    reporter.Unlock("ZRK_ClsMailer");
    if (reporter.GetProcessStatus() != ZRK_STATUS_COMPLETED) {
        *why = std::string("the report export failed: ") + reporter.GetFailureReason();
        // Send removes only a file whose path it was given, so what a failed export has written
        // must be deleted here.
        unlink(name);
        return 0;
    }
    *file = name;
    return 1;
}

void ZRK_ClsMailer::Send(const Mail& mail)
{
    WPQ_SmtpSettings smtp;
    {
        // The lock covers only the reading of the settings; held during the SMTP exchange, it
        // would block other users of the configuration for as long as the server takes.
        ZRK_MutexLock config(m_controller->GetConfigLock());
        smtp.Read(m_controller->GetUserConfig(), 1);
    }
    if (!smtp.enabled) return Failed(mail, "E-Mail Notifications are disabled");
    if (mail.address.empty()) return Failed(mail, "no recipient address");
    std::string body = mail.body, file, why;
    std::vector<ZRK_SmtpAttachment> attachments;
    if (mail.isReport && mail.reportId != 0xFFFFFFFF) {
        if (!ExportReport(mail, &file, &why)) return Failed(mail, why.c_str());
        char attached[64];
        ZRK_Format(attached, sizeof attached, "vandra_report_%.6lu.%s", (unsigned long)mail.reportId,
                   WPQ_ReportWriter::GetFileExtension(mail.format));
        attachments.push_back({file, attached, GetContentType(mail.format)});
        body += "Report: " + std::to_string(mail.reportId) + " (attached as " + attached + ")\n";
    }
    ZRK_SmtpClient client;
    uint32_t err = 0;
    int sent = client.SetServer(smtp.server.c_str(), smtp.port, smtp.account.c_str(), smtp.password.c_str(), smtp.login,
                                smtp.secure, smtp.mode, &err) &&
               client.SendMail(smtp.sender.c_str(), mail.address.c_str(), mail.subject.c_str(), body.c_str(),
                               attachments, &err);
    // The attachment is named by path, so the file must stay until SendMail has returned; it is
    // then removed whether or not the mail went out.
    if (!file.empty()) unlink(file.c_str());
    if (!sent) return Failed(mail, client.GetErrorText());
    m_sent.fetch_add(1);
    REPORT(ZRK_LEVEL_INFO, "E-mail \"%s\" sent to %s", mail.subject.c_str(), mail.address.c_str());
}
