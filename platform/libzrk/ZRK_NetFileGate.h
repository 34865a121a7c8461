#pragma once
// What decides the file transfers of one server connection: the server end
// of a transport (ZRK_NetTransport) serves a download or an upload only when
// its gate allows it, and tells the gate how each one ended. A connection
// without a gate serves no transfer at all.
//
// The transport has already confined the path to its file folder (see
// ZRK_NetTransport::SetFileFolder) when it asks; the gate decides who may
// move which file: a login, a right, a name it handed out, a size quota.
//
// Threads: called on the connection's thread, between its requests; the
// gate must outlive every call (the connection drops it when its session
// ends).
#include <cstdint>

struct ZRK_NetFileTransfer {
    int upload = 0;        // 1: client -> server; 0: server -> client
    const char* path = ""; // the path the client named (confined, whole)
    uint64_t size = 0;     // an upload's announced size; a download's file size
    int replace = 0;       // upload: the client asks to replace an existing file
    const char* peer = ""; // the client's address, for messages
};

class ZRK_NetFileGate
{
  public:
    virtual ~ZRK_NetFileGate() = default;
    // 1 lets the transfer go on. An upload may clear transfer->replace (the
    // file is then never replaced). 0 refuses it with *code (an errno or
    // ZRK_ERR_ code) as the answer to the client; the gate reports why.
    virtual int AllowFileTransfer(ZRK_NetFileTransfer* transfer, uint32_t* code) = 0;
    // The end of an allowed transfer: bytes moved and the error that ended
    // it (0: the whole file).
    virtual void FileTransferred(const ZRK_NetFileTransfer& transfer, uint64_t bytes, uint32_t err) = 0;
};
