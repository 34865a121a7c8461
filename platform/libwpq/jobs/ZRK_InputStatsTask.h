/*
 * A plain value record: the setters overwrite, the two Add methods count up by one, and nothing
 * here checks the figures against each other, so whoever fills the record must keep them
 * consistent.
 */
#pragma once
// What one finished classification task scanned: when, how many local
// directories, network servers and shares (and how many of those were seen
// for the first time), and its totals. A record of ZRK_InputStats.
#include "ZRK_Object.h"
#include "ZRK_String.h"

#include <cstdint>

class ZRK_InputStatsTask : public ZRK_Object
{
  public:
    uint32_t GetTaskId() const { return m_taskId; }
    void SetTaskId(uint32_t v) { m_taskId = v; }
    uint64_t GetAbsTime() const { return m_absTime; }
    void SetAbsTime(uint64_t v) { m_absTime = v; }
    uint32_t GetInputServers() const { return m_inputServers; }
    void SetInputServers(uint32_t v) { m_inputServers = v; }
    uint32_t GetInputShares() const { return m_inputShares; }
    void SetInputShares(uint32_t v) { m_inputShares = v; }
    uint32_t GetInputDirs() const { return m_inputDirs; }
    void SetInputDirs(uint32_t v) { m_inputDirs = v; }
    const char* GetInputSignature() const { return m_inputSignature; }
    // The text goes into the record's own array of ZRK_DATE_SIZE bytes, terminator included.
    // GetInputSignature returns a pointer into that array, so it is good only while the record
    // lives and shows the new text after the next set.
    void SetInputSignature(const char* t) { ZRK_SetText(m_inputSignature, t); }
    uint32_t GetNewServers() const { return m_newServers; }
    void SetNewServers(uint32_t v) { m_newServers = v; }
    // Counts on from the present value, which is 0 in a new record or whatever SetNewServers
    // stored last.
    void AddNewServer() { ++m_newServers; }
    uint32_t GetNewShares() const { return m_newShares; }
    void SetNewShares(uint32_t v) { m_newShares = v; }
    void AddNewShare() { ++m_newShares; }
    uint64_t GetTotalFiles() const { return m_totalFiles; }
    void SetTotalFiles(uint64_t v) { m_totalFiles = v; }
    uint64_t GetTotalSpace() const { return m_totalSpace; }
    void SetTotalSpace(uint64_t v) { m_totalSpace = v; }

  private:
    // Stays 0 until SetTaskId; the counter in ZRK_InputStats starts at 1.
    uint32_t m_taskId = 0;
    uint64_t m_absTime = 0;
    uint32_t m_inputServers = 0;
    uint32_t m_inputShares = 0;
    uint32_t m_inputDirs = 0;
    char m_inputSignature[ZRK_DATE_SIZE] = "";
    uint32_t m_newServers = 0;
    uint32_t m_newShares = 0;
    uint64_t m_totalFiles = 0;
    uint64_t m_totalSpace = 0;
};
