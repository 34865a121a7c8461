#pragma once
// A configuration object: a named node with an ordered list of child fields
// and child objects. It is the system's record, the content of its
// configuration files and the body of every protocol message.
//
// Ownership: an object owns its children; destroying it destroys the whole
// subtree (without recursion, so any depth is safe). A field handed to an
// AddField overload that returns 1 belongs to the object; on 0 it stays the
// caller's. RemoveField hands a child back to the caller.
//
// Copies are deep: the copy constructor, operator= and CopyFrom build an
// independent tree, so a copy and its source may both be destroyed.
//
// Lookups walk the direct children from the head and take the first match
// (exact, case-sensitive names); there is no index. Outputs are written only
// on success. int results are 1 on success and 0 on failure; where an err
// out-parameter exists it may be null and receives a ZRK_Error code on 0.
// Not thread-safe: a tree is used by one thread at a time.
#include "ZRK_ConfigImage.h"
#include "ZRK_Field.h"
#include "ZRK_FieldList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class ZRK_ConfigObj : public ZRK_Field
{
  public:
    // An object named name (null or "" allowed). With a parent the object is
    // appended to it and owned by it, so it must then come from new. Valid flag
    // 0 when the name cannot be copied.
    explicit ZRK_ConfigObj(const char* name = "", ZRK_ConfigObj* parent = nullptr);
    // Deep copy of name, value and subtree; the copy has no parent. Valid flag 0
    // when memory ran out.
    ZRK_ConfigObj(const ZRK_ConfigObj& other);
    // Deep copy of name, value and subtree; this object's links and parent stay.
    ZRK_ConfigObj& operator=(const ZRK_ConfigObj& other);
    ~ZRK_ConfigObj() override;

    // Name size + 11 + the data sizes of all direct children: a size estimate.
    uint32_t GetDataSize() const override;
    uint32_t GetTotalFieldCount() const override;
    ZRK_Field* Clone() const override;
    ZRK_ConfigObj* AsConfigObj() override { return this; }
    const ZRK_ConfigObj* AsConfigObj() const override { return this; }
    ZRK_FieldList* GetChildList() override { return &m_children; }

    // Makes this object's value and children deep copies of source's; the name
    // and the place in a tree stay. source may lie inside this object.
    // 0 (and this object unchanged) when memory runs out or source is null.
    virtual int CopyFrom(const ZRK_ConfigObj* source);

    // ---- children ----------------------------------------------------------
    ZRK_FieldList* GetFieldList() { return &m_children; }
    const ZRK_FieldList* GetFieldList() const { return &m_children; }
    virtual uint32_t GetFieldCount() const { return m_children.Count(); }
    virtual int GetFieldByIndex(uint32_t index, ZRK_Field** field) const;
    virtual int GetFieldByName(const char* name, ZRK_Field** field) const;
    // The first child of that name as an object. 0 when there is none or when
    // that child is a plain field (it is never handed out as an object).
    int GetField(const char* name, ZRK_ConfigObj** object) const;
    // The first child of that name when it is an object, else null.
    ZRK_ConfigObj* GetConfigObj(const char* name) const;
    int IsFieldExists(const char* name) const;
    int DeleteFieldByIndex(uint32_t index);

    // Names the field (a copy of name), makes this object its parent and
    // appends it. With check non-zero and a child of that name present it
    // reports "Duplicate field name - %s" at level 2 and returns 0 (the field is
    // not touched). A null name or field: 0.
    int AddField(const char* name, ZRK_Field* field, int check);
    // Appends the field with its own name; parent set; no name check.
    int AddField(ZRK_Field* field);
    // As above with the duplicate check when check is non-zero.
    int AddField(ZRK_Field* field, int check);
    // As above; the parent is set only when setParent is non-zero.
    int AddField(ZRK_Field* field, int check, int setParent);

    // A new child object of that name, appended and owned by this object; null
    // when memory runs out.
    ZRK_ConfigObj* AddConfigObj(const char* name);

    // Typed fields: append a child field whose value is the text or the number
    // (as decimal text, remembered with its kind). check non-zero refuses a
    // name that a child already has (reported at level 2), as above.
    int AddField(const char* name, const char* text, int check);
    int AddField(const char* name, int value, int check);
    int AddField(const char* name, uint32_t value, int check);
    int AddField(const char* name, uint64_t value, int check);
    int AddField(const char* name, unsigned long long value, int check);
    int AddField(const char* name, double value, int check);
    // A text of length bytes that may hold any byte, NUL included.
    int AddFieldData(const char* name, const char* data, uint32_t length, int check);

    // Typed reads of the first direct child of that name. 1 and the value when
    // it exists (and, for numbers, its whole text is a number within the
    // type's range); 0 otherwise with the output left as it was, so callers
    // keep their defaults. The text form copies into buffer (size bytes,
    // always terminated, cut when longer; 0 for a null buffer or size 0).
    int GetField(const char* name, char* buffer, uint32_t size) const;
    // The text form for names and paths: only a text that fits whole (with
    // its terminator) is copied; a longer one, or one with a NUL inside,
    // gives 0 and an empty buffer, since a cut name can name another item.
    int GetTextField(const char* name, char* buffer, uint32_t size) const;
    int GetField(const char* name, int* value) const;
    int GetField(const char* name, uint32_t* value) const;
    int GetField(const char* name, uint16_t* value) const;
    int GetField(const char* name, uint64_t* value) const;
    int GetField(const char* name, unsigned long long* value) const;
    int GetField(const char* name, double* value) const;
    // The value bytes and their length (the pointer stays valid while the field
    // lives and is unchanged); a field without a value gives "" and 0.
    int GetFieldData(const char* name, const char** data, uint32_t* length) const;

    // Unlinks the first direct child of that name without destroying it and
    // returns it (no parent, no siblings); the caller owns it. Null when none.
    ZRK_Field* RemoveField(const char* name);
    // Destroys all children. The name and value stay.
    int Clear();

    // ---- image, files and encryption --------------------------------------
    // The binary image of this object (name, value, subtree) into out. Limits
    // as for reading, so that nothing is written that could not be read back.
    int SaveToBuffer(std::vector<uint8_t>& out, uint32_t* err,
                     const ZRK_ConfigLimits& limits = ZRK_ConfigLimits()) const;
    // Replaces this object's value and children with those of an image; the
    // name stays. On 0 the object is unchanged. Errors: ZRK_ERR_BAD_FORMAT,
    // ZRK_ERR_BAD_VERSION, ZRK_ERR_TRUNCATED, ZRK_ERR_CHECKSUM and the limit
    // codes of ZRK_ConfigLimits.
    int LoadFromBuffer(const uint8_t* data, size_t size, uint32_t* err,
                       const ZRK_ConfigLimits& limits = ZRK_ConfigLimits());

    // Writes the tree to file atomically (a temporary file in the same folder,
    // flushed and renamed over file). With a non-empty key the file is
    // encrypted under it (AES-256-GCM) and gets mode 0600; without a key it is a
    // plain image with mode 0644.
    int Save(const char* file, const char* key, uint32_t* err = nullptr) const;
    int Save(const char* file, const char* key, uint32_t* err, const ZRK_ConfigLimits& limits) const;
    // Reads a file written by Save into this object (as LoadFromBuffer). A file
    // saved with a key needs the same key (else ZRK_ERR_DECRYPT); a plain file
    // needs no key (one given is then ZRK_ERR_DECRYPT too, so a swapped plain file
    // is never taken for a protected one). On 0 the object is unchanged.
    int Load(const char* file, const char* key, uint32_t* err);
    int Load(const char* file, const char* key, uint32_t* err, const ZRK_ConfigLimits& limits);

    // Enciphers the children in place under the key text: afterwards the object
    // has one text child, "EncryptedData", holding the sealed image of the old
    // children. flags must be 0. Errors: ZRK_ERR_INVALID_ARG (empty key,
    // flags), ZRK_ERR_ENCRYPT, the limit codes.
    int Encrypt(const char* key, uint32_t flags, uint32_t* err);
    // The reverse: 1 and the old children back; a wrong key or any changed byte
    // gives 0 with ZRK_ERR_DECRYPT, an object that is not enciphered
    // ZRK_ERR_BAD_FORMAT. On 0 the object is unchanged.
    int Decrypt(const char* key, uint32_t flags, uint32_t* err);

  private:
    friend class ZRK_ConfigImage;
    friend class ZRK_ConfigNode;

    ZRK_Field* FindChild(const char* name) const;
    // 0 with the duplicate report when check is set and name is taken.
    int CheckName(const char* name, int check, int line) const;
    // Names, parents and appends a field made by a typed AddField; frees it on failure.
    int AppendNew(const char* name, ZRK_Field* field, int check);
    // Gives this object other's value and children (other is left empty).
    void TakeContents(ZRK_ConfigObj& other);
    // Deep-copies source's children into this (empty) object. 0 on no memory.
    int CopyChildren(const ZRK_ConfigObj& source);

    ZRK_FieldList m_children;
};
