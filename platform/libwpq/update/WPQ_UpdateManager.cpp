/*
 * Fetches a small Key=Value text with libcurl on a worker thread and turns it into an update
 * record. GetUpdateEx does the preparation on the caller's thread (address, libcurl, running
 * status) and then starts ThreadFunc, which makes the transfer, passes the bytes to
 * ParseReleaseInfo and finishes through End. OnData and OnProgress are called by libcurl during
 * the transfer and share one Transfer on the worker's stack. The status is what the two threads
 * meet on: text and record are written before it changes.
 */
#include "update/WPQ_UpdateManager.h"

#include "ZRK_CurlLibrary.h"
#include "ZRK_Format.h"
#include "ZRK_ProcessStatus.h"
#include "ZRK_Report.h"
#include "config/WPQ_Config.h"
#include "update/WPQ_Update.h"

#include <curl/curl.h>

#include <chrono>
#include <cstring>
#include <string>

namespace
{

// libcurl's functions once GetUpdateEx has loaded it.
const ZRK_CurlLibrary::Api& Curl()
{
    // Dereferenced without a check because GetUpdateEx does not start the worker when Get returns
    // null.
    return *ZRK_CurlLibrary::Get(nullptr);
}

constexpr size_t kMaxInfoSize = 64 * 1024;

// Searching backwards from position 0 can match at the start only. The comparison is
// case-sensitive, so a scheme in capitals is not accepted.
bool IsWebAddress(const std::string& text)
{
    return text.rfind("https://", 0) == 0 || text.rfind("http://", 0) == 0;
}

// Text of blanks only becomes an empty string. The carriage return counts as a blank so that files
// with CRLF line ends read the same.
std::string Trimmed(const std::string& text)
{
    size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return std::string();
    size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

struct Transfer {
    std::string body;
    ZRK_Event* stop;
    WPQ_UpdateManager* manager;
    bool tooLarge = false;
};

size_t OnData(char* data, size_t size, size_t count, void* context)
{
    auto* transfer = static_cast<Transfer*>(context);
    size_t bytes = size * count;
    // Exactly 65536 bytes still pass; one more sets the flag by which ThreadFunc tells this case
    // from other write errors.
    if (transfer->body.size() + bytes > kMaxInfoSize) {
        transfer->tooLarge = true;
        return 0; // ends the transfer with a write error
    }
    transfer->body.append(data, bytes);
    return bytes;
}

int OnProgress(void* context, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<Transfer*>(context);
    // The total is 0 while the size is unknown; the test avoids a division by zero and leaves the
    // progress as it is. 16384 of 65536 bytes give 25.
    if (total > 0) transfer->manager->SetProgress(uint32_t(now * 100 / total));
    // Non-zero aborts the transfer: StopAll has asked the worker to end.
    return transfer->stop->Wait(0) == ZRK_WAIT_OK ? 1 : 0;
}

} // namespace

WPQ_UpdateManager::WPQ_UpdateManager(WPQ_Config* config, WPQ_ConfigUser* userConfig)
    : m_config(config), m_userConfig(userConfig)
{
    // GetUpdateEx refuses an invalid object, which is why it can use m_config without a test of
    // its own.
    if (!config) m_valid = 0;
}

WPQ_UpdateManager::~WPQ_UpdateManager()
{
    // The worker uses members of this object, so it has to end before they are destroyed.
    Unlock("WPQ_UpdateManager::~WPQ_UpdateManager");
}

int WPQ_UpdateManager::BuildUrl(const WPQ_Config* config, const char* resource, char* url, uint32_t size)
{
    if (!url || size == 0) return 0;
    // Emptied before the other checks, so that an early refusal leaves no old address in the
    // buffer.
    url[0] = '\0';
    if (!config) return 0;
    std::string server = Trimmed(config->GetUpdateServerName());
    if (server.empty()) return 0;
    std::string path = resource && *resource ? resource : config->GetUpdateResourceName();
    // Slashes are dropped here and at the end of a base address, so that exactly one joins the two
    // parts.
    while (!path.empty() && path[0] == '/')
        path.erase(0, 1);
    std::string address;
    // A "://" marks the server name as a complete base address, whose scheme must then be http or
    // https; otherwise it is a host and the configured port is added.
    if (server.find("://") != std::string::npos) {
        if (!IsWebAddress(server)) return 0;
        while (!server.empty() && server.back() == '/')
            server.pop_back();
        address = server + "/" + path;
    } else {
        address = "https://" + server + ":" + std::to_string(config->GetUpdatePortNumber()) + "/" + path;
    }
    return ZRK_StrCpyWhole(url, address.c_str(), size);
}

int WPQ_UpdateManager::ParseReleaseInfo(const char* text, size_t length, WPQ_Update* update, char* reason,
                                        uint32_t size)
{
    auto refuse = [&](const std::string& why) {
        if (reason && size) ZRK_StrnCpy(reason, why.c_str(), size);
        return 0;
    };
    if (!text || !update) return refuse("No release information");
    // Values are collected in this local record and assigned to *update at the very end, so a
    // refusal on the last line still leaves the caller's record unchanged. When a key is repeated,
    // the later line wins.
    WPQ_Update read;
    bool haveVersion = false;
    std::string all(text, length);
    size_t start = 0;
    int lineNumber = 0;
    // The bound includes size() so that a last line without a newline is read too. "Version=1\n"
    // has 10 characters: the second pass starts at 10 and sees an empty line, then start becomes
    // 11 and the loop ends.
    while (start <= all.size()) {
        size_t end = all.find('\n', start);
        std::string line = Trimmed(all.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? all.size() + 1 : end + 1;
        ++lineNumber;
        if (line.empty() || line[0] == '#') continue;
        // The first equals sign splits the line, so a web address may contain further ones in its
        // query.
        size_t equals = line.find('=');
        if (equals == std::string::npos) return refuse("Line " + std::to_string(lineNumber) + " is not Key=Value");
        std::string key = Trimmed(line.substr(0, equals));
        std::string value = Trimmed(line.substr(equals + 1));
        int fits = 1;
        if (key == "Version") {
            // A number of 0 stands for an unusable version. The message quotes at most 40
            // characters of it to stay short.
            uint32_t number = ZRK_GetAbsVersion(value.c_str());
            if (number == 0) return refuse("Invalid version \"" + value.substr(0, 40) + "\"");
            fits = read.SetVersion(value.c_str());
            read.SetAbsVersion(number);
            haveVersion = true;
        } else if (key == "Product") {
            fits = read.SetProductName(value.c_str());
        } else if (key == "Platform") {
            fits = read.SetPlatformName(value.c_str());
        } else if (key == "Date") {
            fits = read.SetDate(value.c_str());
        } else if (key == "PackageType") {
            if (value != "Update" && value != "Setup") return refuse("Invalid package type");
            read.SetPackageType(value == "Update" ? 0 : 1);
        } else if (key == "Url" || key == "ReleaseNotes") {
            if (!IsWebAddress(value)) return refuse(key + " is not a web address");
            fits = key == "Url" ? read.SetUrl(value.c_str()) : read.SetReleaseNotesUrl(value.c_str());
        } else if (key == "Size") {
            char* stop = nullptr;
            unsigned long long bytes = strtoull(value.c_str(), &stop, 10);
            // strtoull stops at the first character that is no digit, so "12 MB" is refused by
            // *stop. It would accept a minus sign and wrap the number round, and an empty value
            // would read as 0; both need their own test.
            if (value.empty() || *stop || value[0] == '-') return refuse("Invalid size");
            read.SetFileSize(bytes);
        } else if (key == "Sha256") {
            fits = read.SetSHA256(value.c_str());
        }
        if (!fits) return refuse(key + " is too long");
    }
    if (!haveVersion) return refuse("No version in the release information");
    // Keep what the caller put in beforehand (the resource asked for).
    read.SetRemoteFileName(update->GetRemoteFileName());
    *update = read;
    return 1;
}

int WPQ_UpdateManager::GetUpdateEx(WPQ_Update* update)
{
    // Returns before anything is changed, so a second call does not disturb the status or record
    // of a running check.
    if (!update || !IsValidObject() || GetStatus() == ZRK_THREAD_RUNNING) return 0;
    m_update = update;
    m_progress.store(0);
    // Reset before the first possible End, which sets the event; a later reset would lose that
    // signal.
    m_readyEvent.Reset();
    if (!BuildUrl(m_config, update->GetRemoteFileName(), m_url, sizeof m_url)) {
        // BuildUrl returns 0 for both cases, so the server name is looked at again to choose the
        // message.
        End(ZRK_STATUS_FAILED, Trimmed(m_config->GetUpdateServerName()).empty() ? "No update server is configured"
                                                                                : "Invalid update server address");
        return 0;
    }
    // libcurl is loaded (and started) here, before the worker runs: the
    // worker only calls it.
    if (!ZRK_CurlLibrary::Get(nullptr)) {
        End(ZRK_STATUS_FAILED, "Cannot check for updates: libcurl cannot be loaded");
        return 0;
    }
    SetStatusString("Checking for updates ...");
    // Set before the thread starts: a quick worker may finish before Lock returns, and setting it
    // afterwards would overwrite the final status with running.
    m_processStatus.store(ZRK_STATUS_RUNNING);
    uint32_t err = 0;
    if (Lock(&err)) return 1;
    End(ZRK_STATUS_FAILED, "Cannot start the update check");
    return 0;
}

int WPQ_UpdateManager::StopAll()
{
    if (GetStatus() == ZRK_THREAD_RUNNING) Unlock("WPQ_UpdateManager::StopAll");
    return 1;
}

// The order matters. The status string is a plain buffer, published by the atomic store after it,
// and the event comes last so that a woken waiter finds the final status.
void WPQ_UpdateManager::End(uint32_t status, const char* text)
{
    SetStatusString(text);
    m_processStatus.store(status);
    m_readyEvent.Set();
}

uint32_t WPQ_UpdateManager::ThreadFunc()
{
    Transfer transfer{std::string(), GetStopEvent(), this};
    CURL* curl = Curl().easyInit();
    if (!curl) {
        End(ZRK_STATUS_FAILED, "Cannot start the update check");
        return 1;
    }
    bool secure = strncmp(m_url, "https://", 8) == 0;
    Curl().easySetopt(curl, CURLOPT_URL, m_url);
    // A check begun over HTTPS stays on HTTPS through its redirects; one begun over HTTP may move
    // up to HTTPS.
    Curl().easySetopt(curl, CURLOPT_PROTOCOLS_STR, secure ? "https" : "http,https");
    Curl().easySetopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    Curl().easySetopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easySetopt(curl, CURLOPT_MAXREDIRS, 3L);
    // Makes HTTP replies of 400 and above a transfer error; otherwise the server's error page
    // would be parsed as release information.
    Curl().easySetopt(curl, CURLOPT_FAILONERROR, 1L);
    // Keeps libcurl from using signals for its time-outs, which does not suit a worker thread.
    Curl().easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    Curl().easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_transfer.GetConnectTimeout()));
    Curl().easySetopt(curl, CURLOPT_TIMEOUT_MS, long(m_transfer.GetReplyTimeout()));
    Curl().easySetopt(curl, CURLOPT_USERAGENT, "Vandra-Update-Check/1");
    Curl().easySetopt(curl, CURLOPT_WRITEFUNCTION, OnData);
    Curl().easySetopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Without this libcurl does not call OnProgress, and StopAll could not cut a running transfer
    // short.
    Curl().easySetopt(curl, CURLOPT_NOPROGRESS, 0L);
    Curl().easySetopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
    Curl().easySetopt(curl, CURLOPT_XFERINFODATA, &transfer);
    char curlError[CURL_ERROR_SIZE] = "";
    Curl().easySetopt(curl, CURLOPT_ERRORBUFFER, curlError);
    auto begin = std::chrono::steady_clock::now();
    CURLcode code = Curl().easyPerform(curl);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    Curl().easyCleanup(curl);
    auto report = ZRK_GetReportFunction(__FILE__, __LINE__);
    // Tested before the result code, because a stop makes easyPerform return an error that would
    // otherwise be reported as a failure. A stop that comes just after a complete transfer cancels
    // as well, and the record stays unfilled.
    if (GetStopEvent()->Wait(0) == ZRK_WAIT_OK) {
        End(ZRK_STATUS_CANCELED, "Update check canceled");
        return 0;
    }
    if (code != CURLE_OK) {
        // The size limit is named first, since libcurl knows it only as a write error. The error
        // buffer comes next, and the general text for the code serves when that buffer is empty.
        std::string why = transfer.tooLarge ? "the release information is larger than 64 KiB"
                          : *curlError      ? curlError
                                            : Curl().easyStrerror(code);
        char text[ZRK_NAME_SIZE];
        ZRK_Format(text, sizeof text, "Cannot read the release information: %s", why.c_str());
        report(ZRK_LEVEL_INFO, "%s (%s)", text, m_url);
        End(ZRK_STATUS_FAILED, text);
        return 1;
    }
    if (seconds > 0) SetPerformance(double(transfer.body.size()) / seconds);
    char reason[ZRK_NAME_SIZE] = "";
    // The caller's record is written while the status is still running, so readers must not touch
    // it yet.
    if (!ParseReleaseInfo(transfer.body.data(), transfer.body.size(), m_update, reason, sizeof reason)) {
        char text[ZRK_NAME_SIZE];
        ZRK_Format(text, sizeof text, "Invalid release information: %s", reason);
        report(ZRK_LEVEL_INFO, "%s (%s)", text, m_url);
        End(ZRK_STATUS_FAILED, text);
        return 1;
    }
    // Without a size from the server OnProgress never raised the progress, so the end value is set
    // here.
    SetProgress(100);
    char text[ZRK_NAME_SIZE];
    ZRK_Format(text, sizeof text, "Latest release: %s", m_update->GetVersion());
    End(ZRK_STATUS_COMPLETED, text);
    return 0;
}
