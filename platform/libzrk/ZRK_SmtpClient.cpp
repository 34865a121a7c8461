/*
 * Sends mail and tries out server settings over SMTP through libcurl. SetServer checks and stores
 * the settings, NewHandle turns them into a fresh curl handle, and Exchange runs that handle and
 * translates the outcome into m_errorText and an error code. Connect and SendMail each make and
 * clean up their own handle, so no connection is kept between calls. SendMail works with the
 * stored settings and therefore needs an earlier successful SetServer, directly or through
 * Connect.
 */
#include "ZRK_SmtpClient.h"

#include "ZRK_CurlLibrary.h"
#include "ZRK_Error.h"
#include "ZRK_String.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace
{

// libcurl's functions once NewHandle has loaded it.
const ZRK_CurlLibrary::Api& Curl()
{
    // The pointer is used without a test, so this may run only after NewHandle has found the
    // library. The destructor of CurlList keeps to that, as a non-null list can only come from
    // slistAppend.
    return *ZRK_CurlLibrary::Get(nullptr);
}

uint32_t CodeOf(CURLcode code)
{
    switch (code) {
    case CURLE_OK: return ZRK_ERR_NONE;
    case CURLE_OPERATION_TIMEDOUT: return ZRK_ERR_TIMEOUT;
    case CURLE_LOGIN_DENIED: return ZRK_ERR_LOGON_FAILED;
    // Connection and name lookup failures are given as errno values, while the five TLS cases
    // below share one code.
    case CURLE_COULDNT_CONNECT: return ECONNREFUSED;
    case CURLE_COULDNT_RESOLVE_HOST: return EHOSTUNREACH;
    case CURLE_OUT_OF_MEMORY: return ZRK_ERR_NO_MEMORY;
    // libcurl gives this code when local data to be sent, such as an attachment, could not be
    // read.
    case CURLE_READ_ERROR: return EIO;
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE: return ZRK_ERR_TLS;
    default: return ZRK_ERR_MAIL_FAILED;
    }
}

// A host name, IPv4 or IPv6 address: nothing that could change the URL.
int IsHostText(const std::string& host)
{
    if (host.empty() || host.size() >= ZRK_NAME_SIZE) return 0;
    for (unsigned char c : host)
        if (!isalnum(c) && c != '.' && c != '-' && c != '_' && c != ':') return 0;
    return 1;
}

// Owns a curl_slist until the end of its scope. The list must outlive the transfer, because
// libcurl keeps only the pointer set as an option.
struct CurlList {
    curl_slist* list = nullptr;
    ~CurlList()
    {
        if (list) Curl().slistFreeAll(list);
    }
    int Add(const std::string& text)
    {
        curl_slist* next = Curl().slistAppend(list, text.c_str());
        // A failed append leaves the old list as it was, so list is replaced only on success and
        // the destructor can still free the earlier entries.
        if (!next) return 0;
        list = next;
        return 1;
    }
};

std::string DateHeader()
{
    char text[64] = "";
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    // LC_TIME stays "C" in every program of the system: English names.
    strftime(text, sizeof text, "Date: %a, %d %b %Y %H:%M:%S %z", &local);
    return text;
}

} // namespace

ZRK_SmtpClient::ZRK_SmtpClient() = default;

ZRK_SmtpClient::~ZRK_SmtpClient()
{
    // A plain overwrite just before the memory is freed could be optimized away; OPENSSL_cleanse
    // is made not to be.
    if (!m_password.empty()) OPENSSL_cleanse(m_password.data(), m_password.size());
}

int ZRK_SmtpClient::Fail(uint32_t code, const std::string& text, uint32_t* err)
{
    // The fixed result 0 lets callers record the failure and leave in one statement; err may be
    // null.
    m_errorText = text;
    if (err) *err = code;
    return 0;
}

int ZRK_SmtpClient::SetServer(const char* server, uint16_t port, const char* user, const char* password, int doLogin,
                              int secureConnect, uint32_t connectMode, uint32_t* err)
{
    std::string host = server ? server : "";
    // All checks come before the first assignment, so a refused call keeps the previous settings
    // and changes only the error text.
    if (!IsHostText(host)) return Fail(ZRK_ERR_INVALID_ARG, "Invalid SMTP server name", err);
    if (connectMode > ZRK_SMTP_SSL) return Fail(ZRK_ERR_INVALID_ARG, "Invalid SMTP connect mode", err);
    if (doLogin && (!user || !*user)) return Fail(ZRK_ERR_INVALID_ARG, "No SMTP user name for the login", err);
    // The old password is wiped before the assignment below can reuse or free its buffer.
    if (!m_password.empty()) OPENSSL_cleanse(m_password.data(), m_password.size());
    m_server = host;
    // Port 0 asks for the default: 465 when TLS starts with the connection, else 25, also for the
    // modes that upgrade through STARTTLS.
    m_port = port ? port : (secureConnect && connectMode == ZRK_SMTP_SSL ? 465 : 25);
    m_user = user ? user : "";
    m_password = password ? password : "";
    m_doLogin = doLogin ? 1 : 0;
    m_secure = secureConnect ? 1 : 0;
    m_connectMode = connectMode;
    m_errorText.clear();
    return 1;
}

std::string ZRK_SmtpClient::BuildUrl() const
{
    // An IPv6 address needs brackets, or its colons would be confused with the one before the
    // port.
    std::string host = m_server.find(':') != std::string::npos ? "[" + m_server + "]" : m_server;
    const char* scheme = m_secure && m_connectMode == ZRK_SMTP_SSL ? "smtps" : "smtp";
    return std::string(scheme) + "://" + host + ":" + std::to_string(m_port);
}

void* ZRK_SmtpClient::NewHandle(uint32_t* err)
{
    if (!ZRK_CurlLibrary::Get(nullptr)) {
        Fail(ZRK_ERR_NOT_SUPPORTED, "Cannot send mail: libcurl cannot be loaded", err);
        return nullptr;
    }
    CURL* curl = Curl().easyInit();
    if (!curl) {
        Fail(ZRK_ERR_NO_MEMORY, "Cannot create the mail connection", err);
        return nullptr;
    }
    std::string url = BuildUrl();
    // libcurl copies string options, so url may end with this function while the handle lives on.
    Curl().easySetopt(curl, CURLOPT_URL, url.c_str());
    Curl().easySetopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    Curl().easySetopt(curl, CURLOPT_NOSIGNAL, 1L);
    Curl().easySetopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_timeoutMs));
    // This limit covers the whole exchange, attachments included, so time spent connecting is
    // taken from the same m_timeoutMs.
    Curl().easySetopt(curl, CURLOPT_TIMEOUT_MS, long(m_timeoutMs));
    // CURLUSESSL_TRY goes on unencrypted when the server offers no STARTTLS, while CURLUSESSL_ALL
    // fails then.
    Curl().easySetopt(curl, CURLOPT_USE_SSL,
                      !m_secure
                          ? long(CURLUSESSL_NONE)
                          : (m_connectMode == ZRK_SMTP_TLS_IF_AVAILABLE ? long(CURLUSESSL_TRY) : long(CURLUSESSL_ALL)));
    const char* caFile = getenv("VANDRA_SMTP_CA_FILE");
    if (caFile && *caFile) Curl().easySetopt(curl, CURLOPT_CAINFO, caFile);
    if (m_doLogin) {
        Curl().easySetopt(curl, CURLOPT_USERNAME, m_user.c_str());
        Curl().easySetopt(curl, CURLOPT_PASSWORD, m_password.c_str());
    }
    return curl;
}

int ZRK_SmtpClient::Exchange(void* handle, uint32_t* err)
{
    CURL* curl = static_cast<CURL*>(handle);
    char reason[CURL_ERROR_SIZE] = "";
    Curl().easySetopt(curl, CURLOPT_ERRORBUFFER, reason);
    CURLcode code = Curl().easyPerform(curl);
    // reason lives on this stack frame, so the handle must stop pointing at it before the caller
    // uses or cleans up the handle.
    Curl().easySetopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    if (code == CURLE_OK) {
        m_errorText.clear();
        return 1;
    }
    // libcurl may leave the buffer empty; the general text for the code is used then.
    return Fail(CodeOf(code), reason[0] ? reason : Curl().easyStrerror(code), err);
}

int ZRK_SmtpClient::Connect(const char* server, uint16_t port, const char* user, const char* password, int doLogin,
                            int secureConnect, uint32_t connectMode, uint32_t* err)
{
    if (!SetServer(server, port, user, password, doLogin, secureConnect, connectMode, err)) return 0;
    // The settings are already stored here, so they stay in force for SendMail even when this
    // connection fails.
    CURL* curl = static_cast<CURL*>(NewHandle(err));
    if (!curl) return 0;
    // NOOP without a message: greeting, EHLO, STARTTLS, login, NOOP, QUIT.
    Curl().easySetopt(curl, CURLOPT_CUSTOMREQUEST, "NOOP");
    Curl().easySetopt(curl, CURLOPT_NOBODY, 1L);
    int ok = Exchange(curl, err);
    Curl().easyCleanup(curl);
    return ok;
}

int ZRK_SmtpClient::ParseAddresses(const char* text, std::vector<std::string>* out)
{
    if (!text) return 0;
    std::vector<std::string> found;
    std::string rest = text;
    size_t pos = 0;
    while (pos <= rest.size()) {
        size_t end = rest.find_first_of(",;", pos);
        if (end == std::string::npos) end = rest.size();
        std::string item = rest.substr(pos, end - pos);
        size_t first = item.find_first_not_of(" \t");
        size_t last = item.find_last_not_of(" \t");
        item = first == std::string::npos ? "" : item.substr(first, last - first + 1);
        // Empty elements (a trailing separator) are skipped.
        if (!item.empty()) {
            size_t at = item.find('@');
            // Each element needs exactly one '@' with text on both sides: "a@b" passes, while
            // "@b", "a@" or "a@b@c" refuses the whole list.
            if (at == 0 || at == std::string::npos || at + 1 == item.size() ||
                item.find('@', at + 1) != std::string::npos)
                return 0;
            // Printable ASCII only, and nothing the envelope or a header gives a meaning.
            for (unsigned char c : item)
                if (c < 0x21 || c > 0x7E || strchr("<>\"()\\", c)) return 0;
            found.push_back(item);
        }
        pos = end + 1;
    }
    if (found.empty()) return 0;
    // out is written only on success, so a refused text leaves the caller's list untouched.
    if (out) *out = found;
    return 1;
}

std::string ZRK_SmtpClient::EncodeSubject(const char* subject)
{
    std::string text = subject ? subject : "";
    // Control characters count as not plain too, so a line break in the subject ends up inside the
    // base64 text and cannot begin another header.
    bool plain = true;
    for (unsigned char c : text)
        if (c < 0x20 || c > 0x7E) plain = false;
    // Plain text containing "=?" is encoded as well, since a mail reader could take it for an
    // encoded word.
    if (plain && text.find("=?") == std::string::npos) return text;
    // Encoded words of at most 45 input bytes (60 base64 characters), cut
    // between UTF-8 sequences, so that no header line grows too long.
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = pos + 45 < text.size() ? pos + 45 : text.size();
        // A cut inside a character moves back to its first byte: a three-byte character at offsets
        // 44 to 46 goes whole into the next word, leaving 44 bytes here. Stopping at pos + 1 keeps
        // the loop advancing on malformed UTF-8.
        while (end > pos + 1 && end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        // 45 bytes encode to 60 characters and EVP_EncodeBlock adds a terminating zero, so at most
        // 61 of these 68 bytes are used.
        unsigned char encoded[64 + 4];
        int n = EVP_EncodeBlock(encoded, reinterpret_cast<const unsigned char*>(text.data() + pos), int(end - pos));
        // A line break followed by a blank folds the header; readers drop both between two encoded
        // words.
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + std::string(reinterpret_cast<char*>(encoded), size_t(n)) + "?=";
        pos = end;
    }
    return out;
}

int ZRK_SmtpClient::SendMail(const char* from, const char* to, const char* subject, const char* body,
                             const std::vector<ZRK_SmtpAttachment>& attachments, uint32_t* err)
{
    if (m_server.empty()) return Fail(ZRK_ERR_INVALID_ARG, "No SMTP server is set", err);
    std::vector<std::string> sender, recipients;
    if (!ParseAddresses(from, &sender) || sender.size() != 1)
        return Fail(ZRK_ERR_INVALID_ARG, "Invalid sender e-mail address", err);
    if (!ParseAddresses(to, &recipients)) return Fail(ZRK_ERR_INVALID_ARG, "Invalid recipient e-mail address", err);
    CURL* curl = static_cast<CURL*>(NewHandle(err));
    if (!curl) return 0;
    // Both lists are freed on return, after easyCleanup, so they outlast the handle that points to
    // them.
    CurlList rcpt, headers;
    // ok carries the first failure through the whole build: later steps are skipped and one place
    // below cleans up.
    int ok = 1;
    std::string toHeader = "To: ";
    for (size_t i = 0; i < recipients.size(); ++i) {
        ok = ok && rcpt.Add("<" + recipients[i] + ">");
        toHeader += (i ? ", " : "") + recipients[i];
    }
    ok = ok && headers.Add(DateHeader()) && headers.Add("From: " + sender[0]) && headers.Add(toHeader) &&
         headers.Add("Subject: " + EncodeSubject(subject));
    curl_mime* mime = ok ? Curl().mimeInit(curl) : nullptr;
    curl_mimepart* part = mime ? Curl().mimeAddpart(mime) : nullptr;
    ok = ok && part && Curl().mimeData(part, body ? body : "", CURL_ZERO_TERMINATED) == CURLE_OK &&
         Curl().mimeType(part, "text/plain; charset=UTF-8") == CURLE_OK &&
         Curl().mimeEncoder(part, "quoted-printable") == CURLE_OK;
    for (const ZRK_SmtpAttachment& file : attachments) {
        part = ok ? Curl().mimeAddpart(mime) : nullptr;
        // mimeFiledata also sets the file name from the path, so mimeFilename must follow it for
        // file.name to win. The content is read during the transfer, so the file must still be
        // there then.
        ok = part && Curl().mimeFiledata(part, file.path.c_str()) == CURLE_OK &&
             Curl().mimeFilename(part, file.name.c_str()) == CURLE_OK &&
             Curl().mimeType(part, file.contentType.empty() ? "application/octet-stream" : file.contentType.c_str()) ==
                 CURLE_OK &&
             Curl().mimeEncoder(part, "base64") == CURLE_OK;
    }
    if (!ok) {
        // mime is null when a header already failed, which curl_mime_free accepts.
        Curl().mimeFree(mime);
        Curl().easyCleanup(curl);
        return Fail(ZRK_ERR_NO_MEMORY, "Cannot build the message", err);
    }
    std::string envelopeFrom = "<" + sender[0] + ">";
    Curl().easySetopt(curl, CURLOPT_MAIL_FROM, envelopeFrom.c_str());
    // The server delivers to these envelope recipients; the To header only shows them, and both
    // are built from the same list.
    Curl().easySetopt(curl, CURLOPT_MAIL_RCPT, rcpt.list);
    Curl().easySetopt(curl, CURLOPT_HTTPHEADER, headers.list);
    Curl().easySetopt(curl, CURLOPT_MIMEPOST, mime);
    ok = Exchange(curl, err);
    Curl().easyCleanup(curl);
    // The handle still refers to mime, so it is cleaned up first.
    Curl().mimeFree(mime);
    return ok;
}
