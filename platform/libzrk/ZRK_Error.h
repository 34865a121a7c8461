#pragma once
// Error codes of the system. A code below ZRK_ERR_BASE is an errno value of
// the operating system; codes from ZRK_ERR_BASE up are the system's own.
// ZRK_GetErrorDescr turns either kind into text; ZRK_ErrorFromErrno is the one
// place where errno becomes an error code.
#include <cstddef>
#include <cstdint>

enum : uint32_t {
    ZRK_ERR_NONE = 0,
    ZRK_ERR_BASE = 0x20000000,
    ZRK_ERR_INVALID_ARG = ZRK_ERR_BASE + 1, // a null or malformed argument
    ZRK_ERR_NO_MEMORY,                      // an allocation failed
    ZRK_ERR_TIMEOUT,                        // a wait ended before its event
    ZRK_ERR_NOT_FOUND,                      // a named item does not exist
    ZRK_ERR_ALREADY_RUNNING,                // a worker was started twice
    ZRK_ERR_NOT_RUNNING,                    // a worker was stopped while idle
    ZRK_ERR_PATH_TOO_LONG,                  // a path does not fit its buffer and is refused, never cut
    ZRK_ERR_TEXT_TOO_LONG,                  // a text does not fit its buffer
    ZRK_ERR_BAD_FORMAT,                     // a file or message is not of the expected kind (magic)
    ZRK_ERR_BAD_VERSION,                    // a file or message of an unknown format version
    ZRK_ERR_TRUNCATED,                      // a file or message ends early
    ZRK_ERR_CHECKSUM,                       // a checksum does not match: the data was changed
    ZRK_ERR_TOO_LARGE,                      // a size limit was passed
    ZRK_ERR_TOO_DEEP,                       // a nesting limit was passed
    ZRK_ERR_TOO_MANY,                       // a count limit was passed
    ZRK_ERR_DECRYPT,                        // wrong key or changed cipher text
    ZRK_ERR_ENCRYPT,                        // the cipher could not be set up
    ZRK_ERR_NOT_SUPPORTED,                  // the operation is not supported here
    ZRK_ERR_CANCELED,                       // the operation was stopped
    ZRK_ERR_PROTOCOL,                       // a peer broke the protocol
    ZRK_ERR_DISCONNECTED,                   // the connection is closed
    ZRK_ERR_CERT_CHANGED,                   // a server's certificate differs from the pinned one
    ZRK_ERR_TLS,                            // the TLS layer failed
    ZRK_ERR_INTERNAL,                       // a broken invariant
    ZRK_ERR_FILE_CHANGED,                   // a file differs from what a report recorded of it
    ZRK_ERR_UNSAFE_PATH,                    // a path passes through a symbolic link or names no plain entry
    ZRK_ERR_CHILD_FAILED,                   // a started program ended with a failure status
    ZRK_ERR_LOGON_FAILED,                   // an account's name or password was not accepted
    ZRK_ERR_ACCOUNT_DENIED,                 // an account may not log on (expired, locked, needs a new password)
    ZRK_ERR_LOGON_SERVICE,                  // the logon service could not check the account
    ZRK_ERR_IS_SYMLINK,                     // the entry is a symbolic link, which the operation does not follow
    ZRK_ERR_NOT_REGULAR,                    // the entry is a FIFO, socket or device, not a regular file
    ZRK_ERR_UNCLOSED_QUOTE,                 // a command line ends inside a quoted word
    ZRK_ERR_MAIL_FAILED,                    // a mail server refused a command or the message
    ZRK_ERR_TOO_SLOW,                       // a transfer moved less than the least rate asked of it
    ZRK_ERR_LAST
};

// The err out-parameter of every interface: stores code when err is not null.
inline void ZRK_SetErr(uint32_t* err, uint32_t code)
{
    if (err) *err = code;
}
// ZRK_SetErr, then 0: "return ZRK_Fail(err, code);" ends a call that failed.
inline int ZRK_Fail(uint32_t* err, uint32_t code)
{
    ZRK_SetErr(err, code);
    return 0;
}

// The error code of the current errno (ZRK_ERR_INTERNAL when errno is 0).
uint32_t ZRK_ErrorFromErrno();
uint32_t ZRK_ErrorFromErrno(int errnoValue);

// 1 when err says that the content of a file or message is damaged (not of
// its kind, of an unknown version, cut short, failing its checksum or its
// seal, past a limit); 0 for every other failure, such as a file that cannot
// be opened or read (permission, I/O), which says nothing about its content.
// The one place that tells a damaged file from an unreadable one.
int ZRK_IsDamageError(uint32_t err);

// Writes the text of err into text (size bytes, always NUL-terminated);
// returns 1 for a known code, 0 for an unknown one (the text then says so).
int ZRK_GetErrorDescr(uint32_t err, char* text, size_t size);
// The same text in a buffer of the calling thread, valid until its next call.
const char* ZRK_GetErrorDescr(uint32_t err);
