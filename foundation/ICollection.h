#pragma once
// An observable collection with element access, shared by reference count:
// every holder (a script handle, a generator) keeps one reference.
#include "foundation/ICollectionNotify.h"
#include "foundation/RefCounted.h"

template <class T>
class __attribute__((visibility("default"))) ICollection : public ICollectionNotify, public RefCounted {
public:
    using Element = T;

    // The element at the index; no ownership passes, valid until the collection changes.
    virtual const T *GetItem(int index) = 0;
};
