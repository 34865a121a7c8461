/*
 * Sends one blocking request at a time through a single libcurl handle and returns the answer by
 * value. Get, Post, PostMultipart and Method all end in Run, which sets the handle up, performs
 * the transfer and lets OnBody and OnHeader fill the answer. Options and cookies stay on the
 * handle between calls, so Run sets the request kind and the output pointers anew for each
 * request, while the cookies carry a session on until ClearCookies.
 */
#pragma once
// A small HTTP(S) client for the tests of the web server (libcurl): one
// request at a time, the answer's status, headers and body; cookies kept
// between requests like a browser's; the server's certificate is not
// checked (the tests make their own).
#include <curl/curl.h>

#include <cctype>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct HttpTestAnswer {
    // The HTTP status, or a negated libcurl error code when the transfer failed: -7 means that the
    // connection could not be made.
    long status = 0;
    std::string body;
    std::multimap<std::string, std::string> headers; // names in lower case
    // The name must be given in lower case, since the lookup is exact. For a repeated header such
    // as set-cookie this yields one value; go through headers to see them all.
    std::string Header(const std::string& name) const
    {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
};

class HttpTestClient
{
  public:
    explicit HttpTestClient(std::string base) : m_base(std::move(base))
    {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        m_curl = curl_easy_init();
        curl_easy_setopt(m_curl, CURLOPT_COOKIEFILE, ""); // keep cookies in memory
    }
    ~HttpTestClient() { curl_easy_cleanup(m_curl); }
    // Connects from this local address (loopback has many: 127.0.0.2, ...).
    void SetSourceAddress(const std::string& address)
    {
        // The "host!" prefix makes libcurl take the rest as an address or host name and not as the
        // name of a network interface.
        m_source = "host!" + address;
        curl_easy_setopt(m_curl, CURLOPT_INTERFACE, m_source.c_str());
    }
    // A copy would share the handle, and both destructors would clean it up.
    HttpTestClient(const HttpTestClient&) = delete;
    HttpTestClient& operator=(const HttpTestClient&) = delete;

    // path: "/status?x=1". Extra request headers as "Name: value".
    HttpTestAnswer Get(const std::string& path, const std::vector<std::string>& headers = {})
    {
        return Run(path, nullptr, nullptr, headers, "GET");
    }
    HttpTestAnswer Post(const std::string& path, const std::string& form, const std::vector<std::string>& headers = {})
    {
        return Run(path, &form, nullptr, headers, "POST");
    }
    // A multipart form: plain fields and files (name, file name, bytes).
    struct File {
        std::string name, fileName, data;
    };
    HttpTestAnswer PostMultipart(const std::string& path,
                                 const std::vector<std::pair<std::string, std::string>>& fields,
                                 const std::vector<File>& files)
    {
        curl_mime* mime = curl_mime_init(m_curl);
        for (const auto& field : fields) {
            curl_mimepart* part = curl_mime_addpart(mime);
            curl_mime_name(part, field.first.c_str());
            // Sizes are passed explicitly, so values and file contents may hold NUL bytes.
            curl_mime_data(part, field.second.data(), field.second.size());
        }
        for (const auto& file : files) {
            curl_mimepart* part = curl_mime_addpart(mime);
            curl_mime_name(part, file.name.c_str());
            curl_mime_filename(part, file.fileName.c_str());
            curl_mime_type(part, "application/octet-stream");
            curl_mime_data(part, file.data.data(), file.data.size());
        }
        HttpTestAnswer answer = Run(path, nullptr, mime, {}, "POST");
        // The transfer reads from the form, so it may be freed only after Run has returned.
        curl_mime_free(mime);
        return answer;
    }
    HttpTestAnswer Method(const std::string& path, const char* method)
    {
        return Run(path, nullptr, nullptr, {}, method);
    }

    // The value of a cookie the client holds, or "".
    std::string Cookie(const std::string& name)
    {
        // libcurl allocates this list for the caller, who must free it.
        curl_slist* list = nullptr;
        curl_easy_getinfo(m_curl, CURLINFO_COOKIELIST, &list);
        std::string value;
        for (curl_slist* item = list; item; item = item->next) {
            // Netscape format: domain, flag, path, secure, expiry, name, value
            std::vector<std::string> parts;
            std::string line = item->data, part;
            for (char c : line) {
                if (c == '\t') {
                    parts.push_back(part);
                    part.clear();
                } else {
                    part += c;
                }
            }
            // The last field has no tab after it, so it is added here. A cookie with an empty
            // value thus still has its seven parts.
            parts.push_back(part);
            if (parts.size() >= 7 && parts[5] == name) value = parts[6];
        }
        curl_slist_free_all(list);
        return value;
    }
    void SetCookie(const std::string& line) { curl_easy_setopt(m_curl, CURLOPT_COOKIELIST, line.c_str()); }
    // "ALL" is a libcurl command word for this option that erases the cookies held in memory.
    void ClearCookies() { curl_easy_setopt(m_curl, CURLOPT_COOKIELIST, "ALL"); }

  private:
    static size_t OnBody(char* data, size_t size, size_t count, void* out)
    {
        static_cast<std::string*>(out)->append(data, size * count);
        // Any other count would make libcurl stop the transfer with a write error.
        return size * count;
    }
    static size_t OnHeader(char* data, size_t size, size_t count, void* out)
    {
        std::string line(data, size * count);
        size_t colon = line.find(':');
        if (colon != std::string::npos) {
            std::string name = line.substr(0, colon);
            for (char& c : name)
                c = char(tolower(static_cast<unsigned char>(c)));
            std::string value = line.substr(colon + 1);
            while (!value.empty() && (value.front() == ' '))
                value.erase(0, 1);
            while (!value.empty() && (value.back() == '\r' || value.back() == '\n'))
                value.pop_back();
            static_cast<HttpTestAnswer*>(out)->headers.emplace(name, value);
        }
        return size * count;
    }

    HttpTestAnswer Run(const std::string& path, const std::string* form, curl_mime* mime,
                       const std::vector<std::string>& headers, const char* method)
    {
        HttpTestAnswer answer;
        std::string url = m_base + path;
        curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(m_curl, CURLOPT_SSL_VERIFYHOST, 0L);
        // A redirect is returned as it is, so a test can check its 3xx status and its location
        // header.
        curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(m_curl, CURLOPT_PATH_AS_IS, 1L); // "..", "%2e" and the like reach the server as written
        curl_easy_setopt(m_curl, CURLOPT_TIMEOUT, 60L);
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &answer.body);
        curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &OnHeader);
        curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, &answer);
        // A plain GET unless said otherwise (setting MIMEPOST, even to
        // null, would make a POST).
        curl_easy_setopt(m_curl, CURLOPT_NOBODY, 0L);
        // Clears a verb that an earlier Method call left on the handle; otherwise a later GET or
        // POST would go out under that name.
        curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, nullptr);
        curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
        if (form) {
            // libcurl keeps only the pointer to the form, which the caller's string keeps alive
            // until Run returns. The size is given so that a NUL byte does not end the body.
            curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, form->c_str());
            curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE, long(form->size()));
        } else if (mime) {
            curl_easy_setopt(m_curl, CURLOPT_MIMEPOST, mime);
        } else if (std::string(method) == "HEAD") {
            // HEAD needs NOBODY: with only the verb changed, libcurl would wait for a body that
            // never comes.
            curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
        } else if (std::string(method) != "GET") {
            // Changes just the verb of the GET set up above, so methods such as DELETE go out
            // without a body.
            curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, method);
        }
        curl_slist* list = nullptr;
        for (const auto& header : headers)
            list = curl_slist_append(list, header.c_str());
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, list);
        CURLcode code = curl_easy_perform(m_curl);
        curl_slist_free_all(list);
        // The handle stores only a pointer to the header list, so it is cleared once the list has
        // been freed.
        curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, nullptr);
        if (code == CURLE_OK)
            curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &answer.status);
        else
            answer.status = -long(code);
        return answer;
    }

    std::string m_base;
    std::string m_source;
    CURL* m_curl;
};
