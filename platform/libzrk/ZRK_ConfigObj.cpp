/*
 * Keeps a tree of named nodes in memory and turns it into a binary image, a file or one enciphered
 * child, and back. Replacing contents follows one pattern: the new tree is built in a separate
 * object and swapped in once complete, so a failure leaves the old children in place. Typed
 * additions build a plain field and pass it to AppendNew, which links or frees it; typed reads
 * find the first child of a name and let the field convert its text. Saving goes from image
 * through optional sealing to the file, and loading goes the same way backwards.
 */
#include "ZRK_ConfigObj.h"

#include "ZRK_AtomicFile.h"
#include "ZRK_ConfigCipher.h"
#include "ZRK_Error.h"
#include "ZRK_Report.h"
#include "ZRK_String.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

namespace
{

// The single child that holds an enciphered object's former children.
constexpr const char* kCipherField = "EncryptedData";

} // namespace

ZRK_ConfigObj::ZRK_ConfigObj(const char* name, ZRK_ConfigObj* parent) : ZRK_Field(name)
{
    m_kind = ZRK_FIELD_OBJECT;
    if (parent) {
        parent->m_children.AddItemToTail(this);
        m_parent = parent;
    }
}

ZRK_ConfigObj::ZRK_ConfigObj(const ZRK_ConfigObj& other) : ZRK_Field(other)
{
    m_kind = ZRK_FIELD_OBJECT;
    // A constructor has no result to return, so a copy that ran out of memory is marked invalid.
    // The children copied so far stay linked and go with the object; users such as Clone and
    // CopyFrom test IsValidObject before they use it.
    if (!CopyChildren(other)) m_valid = 0;
}

ZRK_ConfigObj& ZRK_ConfigObj::operator=(const ZRK_ConfigObj& other)
{
    if (this == &other) return *this;
    // The copy is built apart first: other may be a part of this tree.
    ZRK_ConfigObj copy(other);
    if (!copy.IsValidObject()) {
        // A failed copy leaves the contents as they were, but the object is marked invalid because
        // operator= has no other way to report it.
        m_valid = 0;
        return *this;
    }
    // This destroys the old children, and other with them when it lay inside this tree. From here
    // on only copy may be read, which is why the name comes from it too.
    TakeContents(copy);
    TakeName(copy);
    return *this;
}

ZRK_ConfigObj::~ZRK_ConfigObj() = default;

// The object's own value is not part of the sum. With a name size of 5 and two children that
// report 20 and 30, the result is 5 + 11 + 20 + 30 = 66. Child objects answer through this same
// override, so the sum covers the whole subtree.
uint32_t ZRK_ConfigObj::GetDataSize() const
{
    uint32_t size = m_nameSize + 11;
    for (const ZRK_Field* f = m_children.GetHead(); f; f = f->GetNext())
        size += f->GetDataSize();
    return size;
}

uint32_t ZRK_ConfigObj::GetTotalFieldCount() const
{
    // The count starts at 1 for the object itself, so an object holding two empty child objects
    // gives 1 + 1 + 1 = 3.
    uint32_t count = 1;
    for (const ZRK_Field* f = m_children.GetHead(); f; f = f->GetNext())
        count += f->GetTotalFieldCount();
    return count;
}

ZRK_Field* ZRK_ConfigObj::Clone() const
{
    ZRK_ConfigObj* copy = new (std::nothrow) ZRK_ConfigObj(*this);
    // The nothrow new reports only a failure to allocate the object itself; a child that could not
    // be copied shows in the valid flag, so both are checked.
    if (copy && !copy->IsValidObject()) {
        delete copy;
        return nullptr;
    }
    return copy;
}

int ZRK_ConfigObj::CopyChildren(const ZRK_ConfigObj& source)
{
    // Level by level with an explicit list of pending objects, so that a deep
    // tree cannot exhaust the stack.
    std::vector<std::pair<const ZRK_ConfigObj*, ZRK_ConfigObj*>> pending{{&source, this}};
    while (!pending.empty()) {
        // The pair is copied out, not referenced: pop_back ends the life of the element, and
        // emplace_back below may move the vector's storage.
        auto [from, to] = pending.back();
        pending.pop_back();
        for (const ZRK_Field* f = from->m_children.GetHead(); f; f = f->GetNext()) {
            const ZRK_ConfigObj* object = f->AsConfigObj();
            // Objects start without a name; the assignment below gives them the name and value of
            // the source node.
            ZRK_Field* node = object ? new (std::nothrow) ZRK_ConfigObj(nullptr) : new (std::nothrow) ZRK_Field();
            if (!node) return 0;
            // This is the base class assignment, which leaves the children alone. The assignment
            // of ZRK_ConfigObj would copy the subtree as well, by recursion, and the pending list
            // would then copy it a second time.
            static_cast<ZRK_Field&>(*node) = *f;
            node->m_parent = to;
            // The node is linked before its validity is checked, so after a failed copy it already
            // belongs to the tree and is freed with it.
            to->m_children.AddItemToTail(node);
            if (!node->IsValidObject()) return 0;
            // Childless objects need no further pass. For children A, b, C, where A and C are
            // objects with children, this pass links all three in order and then C is filled
            // before A; the order of siblings is not affected, since one pass appends all children
            // of an object.
            if (object && object->m_children.GetHead()) pending.emplace_back(object, node->AsConfigObj());
        }
    }
    return 1;
}

// Used with a finished temporary object: the swap hands this object's old children to other, and
// the Clear then destroys them.
void ZRK_ConfigObj::TakeContents(ZRK_ConfigObj& other)
{
    TakeValue(other);
    m_children.Swap(other.m_children);
    other.m_children.Clear();
    // Only the direct children still point to other. Deeper nodes point to their own parent
    // objects, which have not moved in memory.
    for (ZRK_Field* f = m_children.GetHead(); f; f = f->m_next)
        f->m_parent = this;
}

int ZRK_ConfigObj::CopyFrom(const ZRK_ConfigObj* source)
{
    if (!source) return 0;
    if (source == this) return 1;
    // The full copy comes first because source may lie inside this tree and would be destroyed
    // with the old children. The copied name is dropped with the temporary.
    ZRK_ConfigObj copy(*source);
    if (!copy.IsValidObject()) return 0;
    TakeContents(copy);
    return 1;
}

// ---- children -------------------------------------------------------------

ZRK_Field* ZRK_ConfigObj::FindChild(const char* name) const
{
    return m_children.GetListItem(name);
}

int ZRK_ConfigObj::GetFieldByIndex(uint32_t index, ZRK_Field** field) const
{
    return m_children.GetItemByPos(index, field);
}

int ZRK_ConfigObj::GetFieldByName(const char* name, ZRK_Field** field) const
{
    return m_children.GetItem(name, field);
}

int ZRK_ConfigObj::GetField(const char* name, ZRK_ConfigObj** object) const
{
    ZRK_ConfigObj* found = GetConfigObj(name);
    if (!found || !object) return 0;
    *object = found;
    return 1;
}

ZRK_ConfigObj* ZRK_ConfigObj::GetConfigObj(const char* name) const
{
    ZRK_Field* found = FindChild(name);
    // Only the first match counts: a plain field of that name standing before an object of the
    // same name gives null.
    return found ? found->AsConfigObj() : nullptr;
}

int ZRK_ConfigObj::IsFieldExists(const char* name) const
{
    // The lookup needs somewhere to write its result; only the return value is of interest here.
    ZRK_Field* tmp;
    return GetFieldByName(name, &tmp);
}

int ZRK_ConfigObj::DeleteFieldByIndex(uint32_t index)
{
    return m_children.DeleteItemByPos(index);
}

int ZRK_ConfigObj::CheckName(const char* name, int check, int line) const
{
    // A null name is never a duplicate, so unnamed fields can be added repeatedly even with check
    // set. The line comes from the caller, so the report points to the AddField overload that
    // refused the name.
    if (check && name && FindChild(name)) {
        ZRK_GetReportFunction(__FILE__, line)(ZRK_LEVEL_DEBUG, "Duplicate field name - %s", name);
        return 0;
    }
    return 1;
}

int ZRK_ConfigObj::AddField(const char* name, ZRK_Field* field, int check)
{
    if (!name || !field) return 0;
    // The check comes before the field is changed, so a refused field keeps its name and parent
    // and remains the caller's.
    if (!CheckName(name, check, __LINE__)) return 0;
    field->SetName(name);
    field->m_parent = this;
    m_children.AddItemToTail(field);
    return 1;
}

int ZRK_ConfigObj::AddField(ZRK_Field* field)
{
    if (!field) return 0;
    field->m_parent = this;
    return m_children.AddItemToTail(field);
}

int ZRK_ConfigObj::AddField(ZRK_Field* field, int check)
{
    if (!field || !CheckName(field->GetName(), check, __LINE__)) return 0;
    field->m_parent = this;
    return m_children.AddItemToTail(field);
}

int ZRK_ConfigObj::AddField(ZRK_Field* field, int check, int setParent)
{
    if (!field || !CheckName(field->GetName(), check, __LINE__)) return 0;
    // With setParent 0 the field joins this list but its parent pointer stays as it was, so
    // GetParent need not lead back here.
    if (setParent) field->m_parent = this;
    return m_children.AddItemToTail(field);
}

ZRK_ConfigObj* ZRK_ConfigObj::AddConfigObj(const char* name)
{
    ZRK_ConfigObj* child = new (std::nothrow) ZRK_ConfigObj(name);
    if (!child) return nullptr;
    // The child is created without a parent and linked only once valid, so a failed one can be
    // deleted without unlinking it first. No duplicate check is made: a second object of the same
    // name is appended, but lookups by name keep finding the first.
    if (!child->IsValidObject()) {
        delete child;
        return nullptr;
    }
    child->m_parent = this;
    m_children.AddItemToTail(child);
    return child;
}

// Takes over the field whatever the outcome: on 0 it has been deleted, and the caller must not
// touch it again.
int ZRK_ConfigObj::AppendNew(const char* name, ZRK_Field* field, int check)
{
    if (!field) return 0;
    if (!field->IsValidObject() || !AddField(name, field, check) || !field->GetName()) {
        // The three tests above fail at different stages. An invalid or refused field was never
        // linked, while one whose name could not be stored is already in the list. The parent
        // pointer tells them apart, and a linked field must leave the list before the delete, or
        // the list would keep a dangling pointer.
        if (field->GetParent() == this) m_children.RemoveListItem(field);
        delete field;
        return 0;
    }
    return 1;
}

int ZRK_ConfigObj::AddField(const char* name, const char* text, int check)
{
    // The name is checked before anything is allocated, so AppendNew gets check 0 and does not
    // walk the children again. The other typed overloads do the same.
    if (!name || !CheckName(name, check, __LINE__)) return 0;
    ZRK_Field* field = new (std::nothrow) ZRK_Field();
    // A value that could not be stored only marks the field invalid; AppendNew sees the flag and
    // frees it. A failed new reaches AppendNew as null and gives 0.
    if (field && !field->SetValue(text)) field->m_valid = 0;
    return AppendNew(name, field, 0);
}

int ZRK_ConfigObj::AddFieldData(const char* name, const char* data, uint32_t length, int check)
{
    if (!name || !CheckName(name, check, __LINE__)) return 0;
    ZRK_Field* field = new (std::nothrow) ZRK_Field();
    if (field && !field->SetValueData(data, length)) field->m_valid = 0;
    return AppendNew(name, field, 0);
}

int ZRK_ConfigObj::AddField(const char* name, int value, int check)
{
    if (!name || !CheckName(name, check, __LINE__)) return 0;
    ZRK_Field* field = new (std::nothrow) ZRK_Field();
    if (field && !field->SetValue(value)) field->m_valid = 0;
    return AppendNew(name, field, 0);
}

int ZRK_ConfigObj::AddField(const char* name, uint32_t value, int check)
{
    if (!name || !CheckName(name, check, __LINE__)) return 0;
    ZRK_Field* field = new (std::nothrow) ZRK_Field();
    if (field && !field->SetValueU32(value)) field->m_valid = 0;
    return AppendNew(name, field, 0);
}

int ZRK_ConfigObj::AddField(const char* name, uint64_t value, int check)
{
    if (!name || !CheckName(name, check, __LINE__)) return 0;
    ZRK_Field* field = new (std::nothrow) ZRK_Field();
    if (field && !field->SetValueU64(value)) field->m_valid = 0;
    return AppendNew(name, field, 0);
}

int ZRK_ConfigObj::AddField(const char* name, unsigned long long value, int check)
{
    // The cast selects the uint64_t overload where that is a different type from unsigned long
    // long; without it this function would call itself without end.
    return AddField(name, static_cast<uint64_t>(value), check);
}

int ZRK_ConfigObj::AddField(const char* name, double value, int check)
{
    if (!name || !CheckName(name, check, __LINE__)) return 0;
    ZRK_Field* field = new (std::nothrow) ZRK_Field();
    if (field && !field->SetValueDouble(value)) field->m_valid = 0;
    return AppendNew(name, field, 0);
}

int ZRK_ConfigObj::GetField(const char* name, char* buffer, uint32_t size) const
{
    if (!buffer || size == 0) return 0;
    ZRK_Field* found = FindChild(name);
    if (!found) return 0;
    ZRK_StrnCpy(buffer, found->GetValue(), size);
    return 1;
}

int ZRK_ConfigObj::GetTextField(const char* name, char* buffer, uint32_t size) const
{
    if (!buffer || size == 0) return 0;
    ZRK_Field* found = FindChild(name);
    // A missing child leaves the buffer untouched, so a default in it survives, whereas a value
    // that does not qualify empties it.
    if (!found) return 0;
    const char* value = found->GetValue();
    if (!value) value = "";
    // A NUL inside the value would end the text early: as much a cut as a long one.
    if (strlen(value) != found->GetValueLength()) {
        // A value of the bytes a, NUL, b has length 3 but strlen 1, so it ends here.
        buffer[0] = '\0';
        return 0;
    }
    return ZRK_StrCpyWhole(buffer, value, size);
}

int ZRK_ConfigObj::GetField(const char* name, int* value) const
{
    ZRK_Field* found = FindChild(name);
    return found && found->GetInt(value);
}

int ZRK_ConfigObj::GetField(const char* name, uint32_t* value) const
{
    ZRK_Field* found = FindChild(name);
    return found && found->GetU32(value);
}

int ZRK_ConfigObj::GetField(const char* name, uint16_t* value) const
{
    uint32_t wide;
    // The value is read as 32 bits and then range checked: 65535 passes, while 65536 is refused
    // instead of wrapping to 0. The order of the tests matters, as wide is set only when GetField
    // succeeds.
    if (!value || !GetField(name, &wide) || wide > 0xFFFFu) return 0;
    *value = static_cast<uint16_t>(wide);
    return 1;
}

int ZRK_ConfigObj::GetField(const char* name, uint64_t* value) const
{
    ZRK_Field* found = FindChild(name);
    return found && found->GetU64(value);
}

int ZRK_ConfigObj::GetField(const char* name, unsigned long long* value) const
{
    uint64_t wide;
    // The null check is needed here because the inner read writes to wide and never sees the
    // caller's pointer.
    if (!value || !GetField(name, &wide)) return 0;
    *value = wide;
    return 1;
}

int ZRK_ConfigObj::GetField(const char* name, double* value) const
{
    ZRK_Field* found = FindChild(name);
    return found && found->GetDouble(value);
}

int ZRK_ConfigObj::GetFieldData(const char* name, const char** data, uint32_t* length) const
{
    ZRK_Field* found = FindChild(name);
    // All arguments are checked before either output is written, so the pointer and length change
    // together or not at all.
    if (!found || !data || !length) return 0;
    *data = found->GetValue() ? found->GetValue() : "";
    *length = found->GetValueLength();
    return 1;
}

ZRK_Field* ZRK_ConfigObj::RemoveField(const char* name)
{
    ZRK_Field* found = FindChild(name);
    if (!found) return nullptr;
    m_children.RemoveListItem(found);
    // The caller owns the field from here on, so it must not lead back to a tree it no longer
    // belongs to.
    found->m_parent = nullptr;
    return found;
}

int ZRK_ConfigObj::Clear()
{
    return m_children.Clear();
}

// ---- image, files and encryption ------------------------------------------

int ZRK_ConfigObj::SaveToBuffer(std::vector<uint8_t>& out, uint32_t* err, const ZRK_ConfigLimits& limits) const
{
    return ZRK_ConfigImage::Write(*this, out, limits, err);
}

int ZRK_ConfigObj::LoadFromBuffer(const uint8_t* data, size_t size, uint32_t* err, const ZRK_ConfigLimits& limits)
{
    return ZRK_ConfigImage::Read(data, size, *this, limits, err);
}

int ZRK_ConfigObj::Save(const char* file, const char* key, uint32_t* err) const
{
    return Save(file, key, err, ZRK_ConfigLimits());
}

int ZRK_ConfigObj::Save(const char* file, const char* key, uint32_t* err, const ZRK_ConfigLimits& limits) const
{
    uint32_t code = ZRK_ERR_NONE;
    std::vector<uint8_t> image;
    // An empty key counts as no key, here and in Load, and gives a plain file.
    bool secret = key && *key;
    // The comma expression records the error and yields 0. Each later step runs only while ok
    // holds, so code keeps the error of the first step that failed.
    int ok = file && *file ? 1 : (code = ZRK_ERR_INVALID_ARG, 0);
    ok = ok && SaveToBuffer(image, &code, limits);
    if (ok && secret) {
        std::vector<uint8_t> sealed;
        ok = ZRK_ConfigCipher::Seal(image.data(), image.size(), key, sealed, &code);
        // The swap happens even when Seal failed; ok is then 0 and nothing is written.
        image.swap(sealed);
    }
    ok = ok && ZRK_WriteFileAtomic(file, image.data(), image.size(), secret ? 0600 : 0644, &code);
    if (!ok) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_ConfigObj::Save: %s - %s (ERR:%u)",
                                                  ZRK_GetErrorDescr(code), file ? file : "", code);
        ZRK_SetErr(err, code);
    }
    return ok;
}

int ZRK_ConfigObj::Load(const char* file, const char* key, uint32_t* err)
{
    return Load(file, key, err, ZRK_ConfigLimits());
}

int ZRK_ConfigObj::Load(const char* file, const char* key, uint32_t* err, const ZRK_ConfigLimits& limits)
{
    uint32_t code = ZRK_ERR_NONE;
    std::vector<uint8_t> data;
    int ok = file && *file ? 1 : (code = ZRK_ERR_INVALID_ARG, 0);
    // A sealed image is a little larger than the image inside it.
    uint64_t maxFile = limits.maxImageSize + ZRK_ConfigCipher::kOverhead;
    // If the addition wrapped round, the sum is smaller than the limit it came from; the largest
    // value then stands for no bound.
    if (maxFile < limits.maxImageSize) maxFile = UINT64_MAX;
    ok = ok && ZRK_ReadWholeFile(file, maxFile, data, &code);
    // A file larger than any image could be is no damaged image but no
    // configuration at all (a sparse file, something else put in its place):
    // it is refused as such, and its owner leaves it as it is.
    if (!ok && code == ZRK_ERR_TOO_LARGE) code = ZRK_ErrorFromErrno(EFBIG);
    if (ok) {
        bool sealed = ZRK_ConfigCipher::IsSealed(data.data(), data.size());
        bool secret = key && *key;
        // Refuses a sealed file without a key and a plain image with one. Data that is neither
        // sealed nor starts as an image is not called a key error even when a key is given: it
        // goes on to LoadFromBuffer, which judges its format.
        if (sealed != secret && (sealed || ZRK_ConfigImage::HasMagic(data.data(), data.size()))) {
            ok = 0;
            code = ZRK_ERR_DECRYPT;
        } else if (sealed) {
            std::vector<uint8_t> image;
            // Here sealed equals secret, so the key is known to be non-empty.
            ok = ZRK_ConfigCipher::Open(data.data(), data.size(), key, image, &code);
            data.swap(image);
        }
    }
    ok = ok && LoadFromBuffer(data.data(), data.size(), &code, limits);
    if (!ok) {
        ZRK_GetReportFunction(__FILE__, __LINE__)(ZRK_LEVEL_ERROR, "ZRK_ConfigObj::Load: %s - %s (ERR:%u)",
                                                  ZRK_GetErrorDescr(code), file ? file : "", code);
        ZRK_SetErr(err, code);
    }
    return ok;
}

int ZRK_ConfigObj::Encrypt(const char* key, uint32_t flags, uint32_t* err)
{
    if (!key || !*key || flags) return ZRK_SetErr(err, ZRK_ERR_INVALID_ARG), 0;
    // The image is of the children only: the object's own name and value stay
    // readable, as the receiver needs them to find the object.
    ZRK_ConfigObj children(nullptr);
    // From here until the swap back there must be no return: the children belong to the temporary
    // and would be destroyed with it. Their parent pointers are left alone, since they come back
    // to this object.
    children.m_children.Swap(m_children);
    std::vector<uint8_t> image;
    std::vector<uint8_t> sealed;
    uint32_t code = ZRK_ERR_NONE;
    int ok =
        children.SaveToBuffer(image, &code) && ZRK_ConfigCipher::Seal(image.data(), image.size(), key, sealed, &code);
    // The swap back comes before the result is looked at, so success and failure both leave the
    // object whole at this point.
    m_children.Swap(children.m_children);
    if (!ok) return ZRK_SetErr(err, code), 0;
    ZRK_Field* field = new (std::nothrow) ZRK_Field(kCipherField);
    if (!field || !field->IsValidObject() ||
        !field->SetValueData(reinterpret_cast<const char*>(sealed.data()), static_cast<uint32_t>(sealed.size()))) {
        delete field;
        return ZRK_SetErr(err, ZRK_ERR_NO_MEMORY), 0;
    }
    // The old children are destroyed only now that the sealed field is complete. Encrypting again
    // would seal this field in turn, and undoing that takes two Decrypt calls, the last key first.
    m_children.Clear();
    field->m_parent = this;
    m_children.AddItemToTail(field);
    return 1;
}

int ZRK_ConfigObj::Decrypt(const char* key, uint32_t flags, uint32_t* err)
{
    if (!key || !*key || flags) return ZRK_SetErr(err, ZRK_ERR_INVALID_ARG), 0;
    ZRK_Field* field = m_children.GetHead();
    // The count is tested first because an empty object has no head to look at. A child object of
    // the right name is refused too, as the sealed bytes are the value of a plain field.
    if (m_children.Count() != 1 || !field->HasName(kCipherField) || field->AsConfigObj()) {
        return ZRK_SetErr(err, ZRK_ERR_BAD_FORMAT), 0;
    }
    // These bytes belong to the field, which must stay in place until Open has read them.
    const uint8_t* sealed = reinterpret_cast<const uint8_t*>(field->GetValue());
    std::vector<uint8_t> image;
    uint32_t code = ZRK_ERR_NONE;
    ZRK_ConfigObj plain(nullptr);
    if (!ZRK_ConfigCipher::Open(sealed, field->GetValueLength(), key, image, &code) ||
        !plain.LoadFromBuffer(image.data(), image.size(), &code)) {
        return ZRK_SetErr(err, code), 0;
    }
    // Only the children are taken, so this object's name and value stay. The sealed field passes
    // to plain and is destroyed with it on return.
    m_children.Swap(plain.m_children);
    // The loaded children still point to plain, which ends with this function.
    for (ZRK_Field* f = m_children.GetHead(); f; f = f->m_next)
        f->m_parent = this;
    return 1;
}
