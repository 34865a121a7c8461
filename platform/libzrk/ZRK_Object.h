#pragma once
// Root of every class of the platform and product libraries.
//
// Contract: an object is usable only while its valid flag is 1. A constructor
// sets the flag last, once it has everything it needs (a name copy, an inner
// platform object, a buffer); a creator tests the pointer and the flag before
// use and reports "Cannot create ..." when either fails.
#include <cstdint>

class ZRK_Object
{
  public:
    ZRK_Object() = default;
    ZRK_Object(const ZRK_Object&) = default;
    ZRK_Object& operator=(const ZRK_Object&) = default;
    virtual ~ZRK_Object() = default;

    // Deletes the object through its virtual destructor. Safe on null:
    // ZRK_Object::Destroy(nullptr) and obj->Destroy() on a null pointer are
    // both routed through DestroyObject below.
    virtual void Destroy() { delete this; }
    static void DestroyObject(ZRK_Object* object)
    {
        if (object) object->Destroy();
    }

    uint32_t GetValidFlag() const { return m_valid; }
    bool IsValidObject() const { return m_valid == 1; }

  protected:
    uint32_t m_valid = 1;
};

// Creation convention: true when the object exists and its valid flag is 1.
template <class T> inline bool ZRK_IsCreated(const T* object)
{
    return object != nullptr && object->GetValidFlag() == 1;
}
