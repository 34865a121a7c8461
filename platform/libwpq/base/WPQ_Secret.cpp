/*
 * Stores name and value pairs as fields of an enciphered child object and reads them back, both
 * with the key from ZRK_GetDck. Seal fills the child before enciphering it. Open deciphers a copy
 * and works in two passes, so the caller's buffers change only after every value has been checked.
 */
#include "base/WPQ_Secret.h"

#include "ZRK_ConfigObj.h"
#include "ZRK_Dck.h"
#include "ZRK_Error.h"
#include "ZRK_String.h"

#include <cstring>
#include <string>
#include <vector>

int WPQ_Secret::Seal(ZRK_ConfigObj* obj, const char* childName, const char* const* names, const char* const* values,
                     size_t count)
{
    if (!obj || !childName) return 0;
    ZRK_ConfigObj* child = obj->AddConfigObj(childName);
    if (!child) return 0;
    for (size_t i = 0; i < count; ++i)
        if (!child->AddField(names[i], values[i] ? values[i] : "", 0)) return 0;
    uint32_t err = 0;
    return child->Encrypt(ZRK_GetDck(), 0, &err);
}

int WPQ_Secret::Open(ZRK_ConfigObj* obj, const char* childName, const char* const* names, char* const* buffers,
                     const size_t* sizes, size_t count, uint32_t* err)
{
    ZRK_ConfigObj* sealed = obj ? obj->GetConfigObj(childName) : nullptr;
    if (!sealed) {
        if (err) *err = ZRK_ERR_NOT_FOUND;
        return 0;
    }
    ZRK_ConfigObj plain(*sealed); // the message or file keeps its sealed form
    if (!plain.Decrypt(ZRK_GetDck(), 0, err)) return 0;
    std::vector<std::string> values(count);
    std::vector<bool> found(count, false);
    for (size_t i = 0; i < count; ++i) {
        // One byte more than the caller's buffer leaves room to read a value that is just too long
        // and then refuse it: with a size of 8, a text of 7 characters passes and one of 8 fails.
        std::vector<char> text(sizes[i] + 1);
        if (plain.IsFieldExists(names[i])) {
            if (!plain.GetField(names[i], text.data(), static_cast<uint32_t>(text.size())) ||
                strlen(text.data()) >= sizes[i]) {
                if (err) *err = ZRK_ERR_TEXT_TOO_LONG;
                return 0;
            }
            values[i] = text.data();
            found[i] = true;
        }
    }
    // A name the child lacks does not fail the call and leaves its buffer as it was, so a caller
    // that needs a default must set it beforehand.
    for (size_t i = 0; i < count; ++i)
        if (found[i]) ZRK_StrnCpy(buffers[i], values[i].c_str(), sizes[i]);
    return 1;
}
