#pragma once
// The memory that one server lets the messages in flight of all its
// connections take together: the bytes of a message being received and the
// object tree it is read into, until its request is answered. A connection
// takes its share before it lets a message grow (ZRK_NetTransport) and
// gives it back when the request is done; a message that does not fit is
// refused, so a crowd of large messages cannot take the server's memory
// whatever each one's own limit allows.
//
// Accounts: the connections of one account (of one client address before a
// login) share an account's part of the budget, at most accountBytes, so
// that one account's messages never take what the others need. A
// connection's own share is what its messages may be (its receive limits).
//
//   auto account = budget.Join("alice");
//   ZRK_NetBudget::Claim claim;
//   claim.Attach(&budget, account);        // before a message is read
//   if (!claim.Take(frameBytes)) ...       // refused: the message is dropped
//   claim.Release();                       // the request is answered
//
// Threads: any; the counts are atomics, the table of accounts has a lock.
#include "ZRK_StdMutex.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

class ZRK_NetBudget
{
  public:
    // What one account's messages in flight hold; shared by its connections
    // (ZRK_NetBudget::Join) and forgotten when the last lets go of it.
    class Account
    {
      public:
        uint64_t GetUsed() const { return m_used.load(); }

      private:
        friend class ZRK_NetBudget;
        std::atomic<uint64_t> m_used{0};
    };

    // What one connection has taken for the message it reads now, and from
    // which account: given back whole by Release (also on destruction), to
    // the account it was taken from whatever the connection's account is by
    // then. One thread at a time.
    class Claim
    {
      public:
        Claim() = default;
        ~Claim() { Release(); }
        Claim(const Claim&) = delete;
        Claim& operator=(const Claim&) = delete;

        // The budget and account the next takes come from (null budget:
        // nothing is counted). Releases what was taken before.
        void Attach(ZRK_NetBudget* budget, std::shared_ptr<Account> account);
        // Takes bytes when they fit the budget and the account's part: 1;
        // else 0 and nothing taken.
        int Take(uint64_t bytes);
        void Release();
        uint64_t GetTaken() const { return m_taken; }

      private:
        ZRK_NetBudget* m_budget = nullptr;
        std::shared_ptr<Account> m_account;
        uint64_t m_taken = 0;
    };

    // bytes: what all messages in flight may take together; accountBytes:
    // what those of one account may take (0: the whole budget).
    explicit ZRK_NetBudget(uint64_t bytes, uint64_t accountBytes = 0);
    ZRK_NetBudget(const ZRK_NetBudget&) = delete;
    ZRK_NetBudget& operator=(const ZRK_NetBudget&) = delete;

    // The account of key, made when no connection holds it now.
    std::shared_ptr<Account> Join(const std::string& key);

    // Takes bytes when they fit what is left of the budget and, with an
    // account, of the account's part: 1; else 0 and nothing taken.
    int Take(uint64_t bytes, Account* account = nullptr);
    // Gives back bytes taken earlier (from the same account).
    void Give(uint64_t bytes, Account* account = nullptr);
    uint64_t GetUsed() const { return m_used.load(); }
    uint64_t GetCapacity() const { return m_capacity; }
    uint64_t GetAccountCapacity() const { return m_accountCapacity; }

  private:
    // Adds bytes to used when the sum stays within capacity.
    static bool Add(std::atomic<uint64_t>& used, uint64_t bytes, uint64_t capacity);

    const uint64_t m_capacity;
    const uint64_t m_accountCapacity;
    std::atomic<uint64_t> m_used{0};
    ZRK_StdMutex m_accountsLock;
    std::unordered_map<std::string, std::weak_ptr<Account>> m_accounts ZRK_GUARDED_BY(m_accountsLock);
};
