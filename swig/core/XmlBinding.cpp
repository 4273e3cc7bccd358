// Script classes "XmlNode", "optionalstring", "ICollectionXmlNode",
// "SimpleCollectionXmlNode" and the XML node generators, and the functions
// XmlDocument_Create and XmlDocument_ToLuaTable: XML files read as nodes, as
// tables, and listed through generators.
#include "foundation/Optional.h"
#include "foundation/SwigBinding.h"
#include "foundation/XmlDocument.h"
#include "foundation/XmlNode.h"
#include "listsources/SimpleCollection.h"
#include "swig/GeneratorBinding.h"
#include "swig/OpaqueValue.h"
#include "swig/core/trelinluabindings.h"
#include "tavra/include/URL.h"

namespace lodrin {

// Handlers of a node generator's item events get the node, not owned.
template <>
struct EventArgument<const XmlNode *> {
    // The final false leaves ownership with the sender of the event, so the script's collector
    // does not delete the node. The cast is there because the descriptor is that of the non-const
    // class.
    static void Push(const LuaStateRecord &record, const XmlNode *node)
    {
        swig::PushObject(record.state, const_cast<XmlNode *>(node), swig::Type<XmlNode>::descriptor, false);
    }
};

} // namespace lodrin

namespace {

using namespace lodrin::swig;
using lodrin::XmlNode;
using OptionalString = lodrin::optional<Bstrlib::BString>;
using OptionalBool = lodrin::optional<bool>;
using NodeCollection = Trelin::SimpleCollection<XmlNode>;

XmlNode Create(const lodrin::URL &url) { return lodrin::XmlDocument::Load(url); }

// Fills the object the script passes as second argument and returns nothing, so the script must
// create the table first.
void ToLuaTable(const lodrin::URL &url, lodrin::LuaObjectRef target) { lodrin::XmlDocument::ToLuaTable(url, target); }

const FunctionBinding s_create(Trelin::swig::CoreModule(), "XmlDocument_Create", Function<&Create>);
const FunctionBinding s_toLuaTable(Trelin::swig::CoreModule(), "XmlDocument_ToLuaTable", Function<&ToLuaTable>);

// A nil name (or none) finds the first element of any name.
XmlNode Child0(const XmlNode &node) { return node.GetChild(nullptr); }
// A nil name arrives as empty text, and both become the null pointer that Child0 passes for any
// name. The pointer handed on is good only for the call, since `name` is a local copy.
XmlNode Child1(const XmlNode &node, std::u16string name)
{
    return node.GetChild(name.empty() ? nullptr : name.c_str());
}
// Siblings follow the same rule as children: no name, nil or empty text matches an element of any
// name.
XmlNode Sibling0(const XmlNode &node) { return node.GetNextSibling(nullptr); }
XmlNode Sibling1(const XmlNode &node, std::u16string name)
{
    return node.GetNextSibling(name.empty() ? nullptr : name.c_str());
}

// Asks HasAttribute first so that a missing attribute gives an empty optional, while one that is
// present but empty gives an optional holding empty text. Scripts tell the two apart with
// HasValue.
OptionalString AttributeAsString(const XmlNode &node, std::u16string name)
{
    if (!node.HasAttribute(name.c_str()))
        return {};
    return OptionalString(node.GetAttribute(name.c_str()));
}

// "true" in any case is true; any other text false.
OptionalBool AttributeAsBool(const XmlNode &node, std::u16string name)
{
    // A missing attribute is neither true nor false: the optional stays empty.
    if (!node.HasAttribute(name.c_str()))
        return {};
    const Bstrlib::BString text = node.GetAttribute(name.c_str());
    const std::u16string_view view = text.view();
    static constexpr std::u16string_view kTrue = u"true";
    // Starting from the length comparison keeps kTrue[i] in range, because the loop runs only when
    // both texts have four characters.
    bool value = view.size() == kTrue.size();
    // Stops at the first mismatch. Only ASCII capitals are lowered, by adding 32, so T (84)
    // becomes t (116). "True" and "TRUE" match; "yes" fails on length, and so does "true" with a
    // trailing space, as nothing is trimmed.
    for (std::size_t i = 0; value && i < view.size(); ++i)
        value = (view[i] >= u'A' && view[i] <= u'Z' ? char16_t(view[i] + 32) : view[i]) == kTrue[i];
    return OptionalBool(value);
}

// The answer is opaque to scripts: they can only hand it back.
int GetAttributeAsBool(lua_State *L)
{
    return Guard(L, [L]() -> int {
        OptionalBool answer = AttributeAsBool(Arg<const XmlNode &>(L, 1), Arg<std::u16string>(L, 2));
        // `answer` ends with this call, so its content is moved into the value the script
        // receives. The descriptor is the one s_optionalBool declares below.
        Trelin::swig::PushOpaqueCopy(L, std::move(answer), Type<OptionalBool>::descriptor);
        return 1;
    });
}

Bstrlib::BString Name(const XmlNode &node) { return node.GetName(); }
Bstrlib::BString Value(const XmlNode &node) { return node.GetValue(); }
bool IsValid(const XmlNode &node) { return node.IsValid(); }

// There is no constructor: scripts get nodes from XmlDocument_Create, from other nodes, from
// collections and from events. The destructor is for nodes the script owns, not for those pushed
// as borrowed.
const ClassBinding<XmlNode> s_xmlNode(Trelin::swig::CoreModule(), {
    .name = "XmlNode",
    .pretty = "lodrin::XmlNode *",
    .destructor = DeleteObject<XmlNode>,
    .methods = {
        {"GetName", Function<&Name>},
        {"GetValue", Function<&Value>},
        {"GetChild", Overloads<"XmlNode_GetChild", Over<&Child0>, Over<&Child1>>},
        {"GetNextSibling", Overloads<"XmlNode_GetNextSibling", Over<&Sibling0>, Over<&Sibling1>>},
        {"IsValid", Function<&IsValid>},
        {"GetAttributeAsString", Function<&AttributeAsString>},
        {"GetAttributeAsBool", &GetAttributeAsBool},
    },
    .attributes = {
        {"Name", Function<&Name>, nullptr},
        {"Value", Function<&Value>, nullptr},
    },
});

bool HasValue(const OptionalString &text) { return text.has_value(); }
// Without a value this gives empty text instead of dereferencing an empty optional, so only
// HasValue shows that the attribute was missing.
Bstrlib::BString GetValue(const OptionalString &text) { return text.has_value() ? *text : Bstrlib::BString(); }

const ClassBinding<OptionalString> s_optionalString(Trelin::swig::CoreModule(), {
    .name = "optionalstring",
    .pretty = "lodrin::optional<Trelin::string > *",
    .destructor = DeleteObject<OptionalString>,
    .methods = {
        {"HasValue", Function<&HasValue>},
        {"GetValue", Function<&GetValue>},
    },
});

// An opaque value: scripts hand it back, nothing more.
const TypeDeclaration<OptionalBool> s_optionalBool(Trelin::swig::CoreModule(), "lodrin::optional<bool > *");

// Registers the collection interface, the generator base and the library generator for XmlNode
// together. The pretty name of the collection is repeated as the base of SimpleCollectionXmlNode
// below, so change both together.
const Trelin::swig::GeneratorBinding<XmlNode> s_nodeLists(Trelin::swig::CoreModule(), {
    .collection = "ICollectionXmlNode",
    .collectionPretty = "ICollection<lodrin::XmlNode > *",
    .base = "ItemGeneratorBaseXmlNode",
    .basePretty = "tavra::ItemGeneratorBase<lodrin::XmlNode > *",
    .library = "LibraryGeneratorXmlNode",
    .libraryPretty = "tavra::LibraryGenerator<lodrin::XmlNode > *",
});

// The script's value holds the collection's first reference.
int NewCollection(lua_State *L)
{
    return Guard(L, [L]() -> int {
        // Uses the non-throwing new, so that running out of memory gives the script nil.
        auto *collection = new (std::nothrow) NodeCollection;
        if (!collection) {
            lua_pushnil(L);
            return 1;
        }
        // Must come before the push: the true below makes the script an owner, and its destructor,
        // ReleaseCounted, later gives back this very reference.
        Trelin::swig::AddReference(collection);
        PushObject(L, collection, Type<NodeCollection>::descriptor, true);
        return 1;
    });
}

// Not dependent: the node stays where it is while the collection lives.
int GetItem(lua_State *L)
{
    return Guard(L, [L]() -> int {
        auto *self = SelfArg<NodeCollection>(L);
        // The index is argument 2, after self, and reaches the collection unchanged, with no
        // adjustment for Lua's habit of counting from one.
        PushResult(L, self->GetItem(Arg<int>(L, 2)));
        return 1;
    });
}

// NewCollection and ReleaseCounted belong together: one takes a reference and the other drops it,
// so a collection that something else still references outlives the script's value. DeleteObject
// here would ignore those other holders. The base entry lets scripts pass the object where an
// ICollection of nodes is wanted.
const ClassBinding<NodeCollection> s_simpleCollection(Trelin::swig::CoreModule(), {
    .name = "SimpleCollectionXmlNode",
    .pretty = "Trelin::SimpleCollection<lodrin::XmlNode > *",
    .constructor = &NewCollection,
    .destructor = &Trelin::swig::ReleaseCounted<NodeCollection>,
    .methods = {
        {"GetCount", Method<&NodeCollection::GetCount>},
        {"GetItem", &GetItem},
        {"AddItem", Method<&NodeCollection::AddItem>},
    },
    .attributes = {},
    .bases = {Base<NodeCollection, ICollection<XmlNode>>("ICollection<lodrin::XmlNode > *")},
});

} // namespace

// Linking this function brings the registrations above into the program.
void Trelin::swig::LinkXmlBinding() {}
