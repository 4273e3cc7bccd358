/*
 * Creates and removes the root component of a request around Page::Attach and Page::Detach, and
 * settles who owns the root when attaching throws.
 */
#include "shell/RequestRoot.h"

#include "shell/ComponentReference.h"
#include "shell/Page.h"
#include "tavra/include/Component.h"
#include "tavra/include/Group.h"

namespace Trelin {

void RequestRoot::Attach(ComponentReference &reference, lodrin::URL &url, tavra::Group *dock, IScriptGlobal *global,
                         tavra::Component *&root)
{
    url.EnsureParsed();
    url.GetParameters().AppendParameters(reference.GetPath().GetParameters());

    auto *created = new tavra::Component();
    try {
        Page::Attach(reference, created, dock, global);
    } catch (...) {
        // A parent means the root is already in the tree, so deleting it here would leave a
        // dangling child; the caller gets it although the exception goes on.
        if (created->GetParent())
            root = created;
        else
            delete created;
        throw;
    }
    root = created;
}

void RequestRoot::Remove(ComponentReference *reference, tavra::Component *root, tavra::Group *dock,
                         IScriptGlobal *global)
{
    if (reference)
        Page::Detach(*reference, root, dock, global);
    else
        Page::DestroyComponent(root, dock);
}

} // namespace Trelin
