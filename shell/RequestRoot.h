#pragma once
// The root component a navigation or dialog request shows its page's component
// in: made under the request's dock from a component reference, and taken down
// again.
#include "tavra/include/URL.h"

namespace tavra {
class Component;
class Group;
} // namespace tavra

namespace Trelin {

class ComponentReference;
class IScriptGlobal;

class RequestRoot {
public:
    // Adds the reference's parameters to url, then attaches the reference's
    // component in a new root under dock. root is set as soon as the new root
    // is in the dock, so that a failed attach still leaves it to the caller to
    // take down; an attach that fails before that deletes it. Throws what
    // Page::Attach throws.
    static void Attach(ComponentReference &reference, lodrin::URL &url, tavra::Group *dock, IScriptGlobal *global,
                       tavra::Component *&root);
    // Takes root out of dock and destroys it, with the reference's library when
    // there is a reference.
    static void Remove(ComponentReference *reference, tavra::Component *root, tavra::Group *dock,
                       IScriptGlobal *global);
};

} // namespace Trelin
