#pragma once
// The check for a newer release: one worker thread reads the release
// information file of the configured update server and fills a WPQ_Update
// record with it. It only informs: nothing is downloaded beyond that small
// text file, and nothing is run (packages come from the operating system).
//
// Address: the product configuration's update server name, port and
// resource name. A plain host name gives "https://<host>:<port>/<resource>";
// a server name that is itself an address ("https://mirror.example/vandra"
// or, for a local mirror, "http://...") is used as the base and the port is
// not added. The record's remote file name, when set, is the resource
// instead (the client asks its server's update site for its own file). No
// server name: no check (status 0, "No update server is configured").
// Transfers: HTTP and HTTPS only (redirects too, never from HTTPS to HTTP),
// certificates checked, at most 64 KiB, the time-outs of the transfer
// settings (ZRK_FtpClient), stopped within a moment by StopAll.
//
// Release information file, one "Key=Value" per line ("#" begins a
// comment, unknown keys are ignored): Version (required, "11.9.17"),
// Product, Platform, Date, PackageType ("Update" or "Setup"), Url and
// ReleaseNotes (web addresses), Size, Sha256. A file without a usable
// version, with a value that does not fit its field or with an address
// that is not a web address is refused whole.
//
// Status (the command status codes): 10 before the check, 11 while it runs,
// then 1 (the record is filled), 0 (failed; the status string says why) or
// 17 (stopped). Threads: GetUpdateEx and StopAll belong to the owner's
// thread; the worker writes the record and the status string before the
// status leaves 11, and readers wait for that (the ready event is set then
// too). The record is borrowed and must outlive the check.
#include "ZRK_Event.h"
#include "ZRK_String.h"
#include "ZRK_ThreadObj.h"
#include "update/ZRK_FtpClient.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class WPQ_Config;
class WPQ_ConfigUser;
class WPQ_Update;

class WPQ_UpdateManager : public ZRK_ThreadObj
{
  public:
    WPQ_UpdateManager(WPQ_Config* config, WPQ_ConfigUser* userConfig);
    ~WPQ_UpdateManager() override;

    // Starts the check that fills update. 1 when it started; 0 when no
    // server is configured, the address cannot be made, a check runs
    // already or no thread can be started (the status is then 0).
    int GetUpdateEx(WPQ_Update* update);
    // Stops a running check and waits for its thread. 1.
    int StopAll();
    uint32_t ThreadFunc() override;

    // The address read for resource (null or empty: the configuration's
    // resource name). 0 when no server is configured or it does not fit.
    static int BuildUrl(const WPQ_Config* config, const char* resource, char* url, uint32_t size);
    // Fills update from a release information text. 0 with the reason (in
    // reason, of size bytes) when the text is refused; update is then
    // unchanged.
    static int ParseReleaseInfo(const char* text, size_t length, WPQ_Update* update, char* reason, uint32_t size);

    double GetPerformance() const { return m_performance.load(); }
    void SetPerformance(double bytesPerSecond) { m_performance.store(bytesPerSecond); }
    uint32_t GetProgress() const { return m_progress.load(); }
    void SetProgress(uint32_t progress) { m_progress.store(progress > 100 ? 100 : progress); }
    uint32_t GetProcessMode() const { return m_processMode.load(); }
    void SetProcessMode(uint32_t mode) { m_processMode.store(mode); }
    uint32_t GetProcessStatus() const { return m_processStatus.load(); }
    void SetProcessStatus(uint32_t status) { m_processStatus.store(status); }
    // Read only while the status is not 11 (see above).
    const char* GetStatusString() const { return m_statusString; }
    int SetStatusString(const char* text) { return ZRK_SetText(m_statusString, text); }
    // The address of the last check.
    const char* GetUrl() const { return m_url; }
    ZRK_Event* GetReadyEvent() { return &m_readyEvent; }
    ZRK_FtpClient* GetTransferSettings() { return &m_transfer; }

  private:
    // Ends the check with status and text.
    void End(uint32_t status, const char* text);

    WPQ_Config* m_config;
    WPQ_ConfigUser* m_userConfig;
    ZRK_Event m_readyEvent{1, 0};
    std::atomic<double> m_performance{0.0};
    std::atomic<uint32_t> m_progress{0};
    std::atomic<uint32_t> m_processMode{0};
    std::atomic<uint32_t> m_processStatus{10};
    char m_statusString[ZRK_NAME_SIZE] = "";
    char m_url[ZRK_PATH_SIZE] = "";
    WPQ_Update* m_update = nullptr;
    ZRK_FtpClient m_transfer;
};
