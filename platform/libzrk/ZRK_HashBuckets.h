#pragma once
// The bucket array shared by the name and id hash tables: N bucket lists,
// each made on first use and kept until the table dies.
//
// Ownership: the table owns its bucket lists and, through them, the entries
// and their key copies; never what the values point to. A copy is deep (its
// own bucket lists with the same entries in the same order); a copy that
// could not be completed has its valid flag at 0.
// No lock: the owner serialises adds against lookups.
#include "ZRK_List.h"
#include "ZRK_Object.h"

#include <cstdint>
#include <new>

template <class T, uint32_t N> class ZRK_HashBuckets : public ZRK_Object
{
  public:
    static constexpr uint32_t BUCKETS = N;

    ZRK_HashBuckets() = default;
    ~ZRK_HashBuckets() override { DeleteBuckets(); }

    ZRK_HashBuckets(const ZRK_HashBuckets& source) : ZRK_Object(source) { CopyBucketsFrom(source); }
    ZRK_HashBuckets& operator=(const ZRK_HashBuckets& source)
    {
        if (this == &source) return *this;
        DeleteBuckets();
        ZRK_Object::operator=(source);
        CopyBucketsFrom(source);
        return *this;
    }

    // Number of bucket lists made so far; it never falls.
    uint32_t GetUsedBuckets() const { return m_used; }
    // The list of a bucket, or null while the bucket is unused or index >= N.
    const ZRK_List<T>* GetBucket(uint32_t index) const { return index < N ? m_buckets[index] : nullptr; }

  protected:
    // The bucket's list, made when missing; null when it cannot be allocated.
    ZRK_List<T>* UseBucket(uint32_t index)
    {
        if (!m_buckets[index]) {
            m_buckets[index] = new (std::nothrow) ZRK_List<T>(0);
            if (!m_buckets[index]) return nullptr;
            ++m_used;
        }
        return m_buckets[index];
    }
    ZRK_List<T>* FindBucket(uint32_t index) const { return m_buckets[index]; }

  private:
    void DeleteBuckets()
    {
        for (ZRK_List<T>*& bucket : m_buckets) {
            delete bucket;
            bucket = nullptr;
        }
    }

    void CopyBucketsFrom(const ZRK_HashBuckets& source)
    {
        m_used = 0;
        for (uint32_t i = 0; i < N; ++i) {
            if (!source.m_buckets[i]) continue;
            m_buckets[i] = new (std::nothrow) ZRK_List<T>(*source.m_buckets[i]);
            if (!m_buckets[i] || !m_buckets[i]->IsValidObject()) m_valid = 0;
            if (m_buckets[i]) ++m_used;
        }
    }

    ZRK_List<T>* m_buckets[N] = {};
    uint32_t m_used = 0;
};
