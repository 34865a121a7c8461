#pragma once
// The server's mail worker: sends the report of a finished run to the
// address of its command (the command's send-report options) and the notices
// of the space monitors, through ZRK_SmtpClient with the SMTP settings of the
// user configuration.
//
// Mail goes out on the worker's own thread, so a slow or unreachable mail
// server never holds up a run, the task manager or a monitor round. A mail
// that cannot be sent (mail off, no address, a report that cannot be read or
// exported, the server's refusal) is logged with its reason at level 5 and
// dropped; the password is never logged. At most kMaxQueued mails wait; a
// further one is dropped with a message. On stop, the mail being sent is
// finished and the mails still waiting are dropped, each with a message.
//
// A report mail carries the run's stored report (from the report store)
// exported in the command's send-report format as an attachment
// "vandra_report_NNNNNN.<ext>", and a short text of the run.
//
// Threads: Queue* from any thread; the worker reads the configuration under
// the controller's configuration lock and exports with a copy of it.
#include "ZRK_Event.h"
#include "ZRK_StdMutex.h"
#include "ZRK_ThreadObj.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

class ZRK_ClsCommand;
class ZRK_VandraCtrl;

class ZRK_ClsMailer : public ZRK_ThreadObj
{
  public:
    enum : uint32_t { kMaxQueued = 100 };

    explicit ZRK_ClsMailer(ZRK_VandraCtrl* controller);
    ~ZRK_ClsMailer() override;
    ZRK_ClsMailer(const ZRK_ClsMailer&) = delete;
    ZRK_ClsMailer& operator=(const ZRK_ClsMailer&) = delete;

    int StartProcess();
    int StopAll();

    // The report of a finished run, for the command's send-report address and
    // format; reportId 0xFFFFFFFF (nothing filed) sends a mail without a
    // report. 1 when queued.
    int QueueReport(ZRK_ClsCommand* command, uint32_t reportId, uint32_t finalStatus);
    // A text mail (a space monitor's notice). 1 when queued.
    int QueueNotice(const char* address, const char* subject, const char* body);

    // Mails sent and mails given up since the start.
    uint32_t GetSentCount() const { return m_sent.load(); }
    uint32_t GetFailedCount() const { return m_failed.load(); }
    // Waits up to ms until no mail waits or is being sent; 1 when idle.
    int WaitIdle(uint32_t ms);

    uint32_t ThreadFunc() override;

    // MIME type of a report format's file.
    static const char* GetContentType(uint32_t format);

  private:
    struct Mail {
        std::string address;
        std::string subject;
        std::string body;
        uint32_t reportId = 0xFFFFFFFF;
        uint32_t format = 0;
        int isReport = 0;
    };

    int Queue(Mail mail);
    void Send(const Mail& mail);
    int ExportReport(const Mail& mail, std::string* file, std::string* why);
    void Failed(const Mail& mail, const char* why);

    ZRK_VandraCtrl* m_controller;
    ZRK_StdMutex m_lock;
    std::deque<Mail> m_queue ZRK_GUARDED_BY(m_lock);
    int m_busy ZRK_GUARDED_BY(m_lock) = 0;
    ZRK_Event m_wake{0, 0};
    std::atomic<uint32_t> m_sent{0};
    std::atomic<uint32_t> m_failed{0};
};
