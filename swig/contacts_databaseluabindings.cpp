/*
 * Creates and opens the contact script module, and pushes contacts and properties as script values
 * that hold a counted reference. Both typed push functions go through PushReference, each handing
 * it the release function that later drops the reference.
 */
#include "swig/contacts_databaseluabindings.h"

#include "foundation/SwigBinding.h"

namespace Trelin::swig {

lodrin::swig::Module &ContactsModule()
{
    static lodrin::swig::Module module("contacts_database_svc");
    return module;
}

void ReleaseContactReference(void *contact)
{
    if (contact)
        intrusive_ptr_release(static_cast<services::contacts::PoomContact *>(contact));
}

void ReleasePropertyReference(void *property)
{
    if (property)
        intrusive_ptr_release(static_cast<services::contacts::ContactProperty *>(property));
}

namespace {

template <class T>
void PushReference(lua_State *L, T *object, int ownerIndex, void (*release)(void *))
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    using lodrin::swig::Type;
    // A nonzero index ties the new value to the owner at that stack slot; zero pushes it without
    // an owner.
    lodrin::swig::Value *v = ownerIndex ? lodrin::swig::PushDependent(L, object, Type<T>::descriptor, ownerIndex)
                                        : lodrin::swig::PushObject(L, object, Type<T>::descriptor, false);
    if (!v)
        return;
    // The reference is taken only after a value exists, so a push that yields none leaves the
    // count unchanged.
    intrusive_ptr_add_ref(object);
    v->owned = 1;
    v->release = release;
    v->releaseData = object;
}

} // namespace

void PushContactReference(lua_State *L, services::contacts::PoomContact *contact, int ownerIndex)
{
    PushReference(L, contact, ownerIndex, &ReleaseContactReference);
}

void PushPropertyReference(lua_State *L, services::contacts::ContactProperty *property, int ownerIndex)
{
    PushReference(L, property, ownerIndex, &ReleasePropertyReference);
}

int OpenContactsDatabaseModule(lua_State *state)
{
    LinkContactsPropertyBinding();
    LinkContactsContactBinding();
    LinkContactsDatabaseBinding();
    ContactsModule().Open(state);
    return 0;
}

} // namespace Trelin::swig
