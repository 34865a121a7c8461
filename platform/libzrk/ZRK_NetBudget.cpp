/*
 * Counts bytes against two limits, the whole budget and one account's part, using atomics rather
 * than a lock; only the account table is locked. A Claim sums what it took so that Release gives
 * it back in one call.
 */
#include "ZRK_NetBudget.h"

#include <utility>

ZRK_NetBudget::ZRK_NetBudget(uint64_t bytes, uint64_t accountBytes)
    : m_capacity(bytes), m_accountCapacity(accountBytes && accountBytes < bytes ? accountBytes : bytes)
{
}

bool ZRK_NetBudget::Add(std::atomic<uint64_t>& used, uint64_t bytes, uint64_t capacity)
{
    uint64_t now = used.load();
    do {
        // Testing bytes first keeps the subtraction from wrapping. With capacity 100 and 70 used,
        // 40 is refused because 70 > 60. A failed exchange reloads now, and the test runs again.
        if (bytes > capacity || now > capacity - bytes) return false;
    } while (!used.compare_exchange_weak(now, now + bytes));
    return true;
}

std::shared_ptr<ZRK_NetBudget::Account> ZRK_NetBudget::Join(const std::string& key)
{
    ZRK_StdLock lock(m_accountsLock);
    std::weak_ptr<Account>& slot = m_accounts[key];
    std::shared_ptr<Account> account = slot.lock();
    if (account) return account;
    // Accounts nobody holds any more go as new ones come: the table stays
    // as large as the connections that hold accounts.
    for (auto it = m_accounts.begin(); it != m_accounts.end();)
        it = it->second.expired() && it->first != key ? m_accounts.erase(it) : std::next(it);
    account = std::make_shared<Account>();
    m_accounts[key] = account;
    return account;
}

int ZRK_NetBudget::Take(uint64_t bytes, Account* account)
{
    // The account is charged first and refunded when the whole budget refuses, so a refusal leaves
    // both counts as they were.
    if (account && !Add(account->m_used, bytes, m_accountCapacity)) return 0;
    if (Add(m_used, bytes, m_capacity)) return 1;
    if (account) account->m_used.fetch_sub(bytes);
    return 0;
}

void ZRK_NetBudget::Give(uint64_t bytes, Account* account)
{
    m_used.fetch_sub(bytes);
    if (account) account->m_used.fetch_sub(bytes);
}

void ZRK_NetBudget::Claim::Attach(ZRK_NetBudget* budget, std::shared_ptr<Account> account)
{
    // Must come before the members change, so the bytes return to the budget and account they came
    // from.
    Release();
    m_budget = budget;
    m_account = std::move(account);
}

int ZRK_NetBudget::Claim::Take(uint64_t bytes)
{
    if (!m_budget) return 1;
    if (!m_budget->Take(bytes, m_account.get())) return 0;
    m_taken += bytes;
    return 1;
}

void ZRK_NetBudget::Claim::Release()
{
    if (m_budget && m_taken) m_budget->Give(m_taken, m_account.get());
    m_taken = 0;
}
