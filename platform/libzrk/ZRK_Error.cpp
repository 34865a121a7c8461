/*
 * Turns error codes into text and errno values into error codes. The number alone tells the two
 * kinds apart: codes from ZRK_ERR_BASE up, and zero, are looked up in a fixed table, while the
 * rest go to the C library. The buffer form of ZRK_GetErrorDescr does this work, and the
 * one-argument form wraps it with per-thread storage.
 */
#include "ZRK_Error.h"

#include "ZRK_String.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{

// Returns null for a code without a case, which the caller turns into the unknown-error text; a
// new code in the enum needs its line here.
const char* OwnText(uint32_t err)
{
    switch (err) {
    case ZRK_ERR_NONE: return "No error";
    case ZRK_ERR_INVALID_ARG: return "Invalid argument";
    case ZRK_ERR_NO_MEMORY: return "Not enough memory";
    case ZRK_ERR_TIMEOUT: return "Operation timed out";
    case ZRK_ERR_NOT_FOUND: return "Item not found";
    case ZRK_ERR_ALREADY_RUNNING: return "Operation is already running";
    case ZRK_ERR_NOT_RUNNING: return "Operation is not running";
    case ZRK_ERR_PATH_TOO_LONG: return "Path is too long";
    case ZRK_ERR_TEXT_TOO_LONG: return "Text is too long";
    case ZRK_ERR_BAD_FORMAT: return "Data has an invalid format";
    case ZRK_ERR_BAD_VERSION: return "Data has an unsupported format version";
    case ZRK_ERR_TRUNCATED: return "Data is truncated";
    case ZRK_ERR_CHECKSUM: return "Data is corrupted (checksum mismatch)";
    case ZRK_ERR_TOO_LARGE: return "Data exceeds the size limit";
    case ZRK_ERR_TOO_DEEP: return "Data exceeds the nesting limit";
    case ZRK_ERR_TOO_MANY: return "Data exceeds the count limit";
    case ZRK_ERR_DECRYPT: return "Cannot decrypt data (wrong key or corrupted data)";
    case ZRK_ERR_ENCRYPT: return "Cannot encrypt data";
    case ZRK_ERR_NOT_SUPPORTED: return "Operation is not supported";
    case ZRK_ERR_CANCELED: return "Operation was canceled";
    case ZRK_ERR_PROTOCOL: return "Protocol error";
    case ZRK_ERR_DISCONNECTED: return "Connection is closed";
    case ZRK_ERR_CERT_CHANGED: return "Server certificate has changed";
    case ZRK_ERR_TLS: return "Secure connection failed";
    case ZRK_ERR_INTERNAL: return "Internal error";
    case ZRK_ERR_FILE_CHANGED: return "File changed since it was scanned";
    case ZRK_ERR_UNSAFE_PATH: return "Unsafe path";
    case ZRK_ERR_CHILD_FAILED: return "Program ended with a failure status";
    case ZRK_ERR_LOGON_FAILED: return "Unknown user name or bad password";
    case ZRK_ERR_ACCOUNT_DENIED: return "The account may not log on";
    case ZRK_ERR_LOGON_SERVICE: return "The logon service failed";
    case ZRK_ERR_IS_SYMLINK: return "Symbolic link (not followed)";
    case ZRK_ERR_NOT_REGULAR: return "Not a regular file (FIFO, socket or device)";
    case ZRK_ERR_UNCLOSED_QUOTE: return "A quote is not closed";
    case ZRK_ERR_MAIL_FAILED: return "The mail server refused the request";
    case ZRK_ERR_TOO_SLOW: return "The transfer was slower than the least rate allowed";
    default: return nullptr;
    }
}

} // namespace

// Zero and negative values become ZRK_ERR_INTERNAL, so a failure is never passed on as
// ZRK_ERR_NONE; ENOENT (2 on Linux) stays 2.
uint32_t ZRK_ErrorFromErrno(int errnoValue)
{
    return errnoValue > 0 ? static_cast<uint32_t>(errnoValue) : ZRK_ERR_INTERNAL;
}

// Call this right after the failed call, since later library calls may overwrite errno.
uint32_t ZRK_ErrorFromErrno()
{
    return ZRK_ErrorFromErrno(errno);
}

int ZRK_IsDamageError(uint32_t err)
{
    switch (err) {
    case ZRK_ERR_BAD_FORMAT:
    case ZRK_ERR_BAD_VERSION:
    case ZRK_ERR_TRUNCATED:
    case ZRK_ERR_CHECKSUM:
    case ZRK_ERR_TOO_LARGE:
    case ZRK_ERR_TOO_DEEP:
    case ZRK_ERR_TOO_MANY:
    // A wrong key counts as damage too, because this code does not tell it from changed cipher
    // text.
    case ZRK_ERR_DECRYPT: return 1;
    default: return 0;
    }
}

int ZRK_GetErrorDescr(uint32_t err, char* text, size_t size)
{
    // Zero is below the base but must not reach strerror_r. ZRK_ERR_BASE itself has no table
    // entry, so 0x20000000 gives "Unknown error 536870912" and 0.
    if (err == ZRK_ERR_NONE || err >= ZRK_ERR_BASE) {
        const char* own = OwnText(err);
        if (own) {
            ZRK_StrnCpy(text, own, size);
            return 1;
        }
        ZRK_Format(text, size, "Unknown error %u", err);
        return 0;
    }
    char buffer[256];
    // The GNU strerror_r returns its text, which may or may not be buffer.
    const char* message = strerror_r(static_cast<int>(err), buffer, sizeof buffer);
    // Copying from message rather than buffer matters, as buffer may be left unwritten.
    ZRK_StrnCpy(text, message, size);
    return 1;
}

const char* ZRK_GetErrorDescr(uint32_t err)
{
    // One buffer per thread keeps threads from overwriting each other's text, but two calls in one
    // expression share it.
    thread_local char text[ZRK_NAME_SIZE];
    ZRK_GetErrorDescr(err, text, sizeof text);
    return text;
}
