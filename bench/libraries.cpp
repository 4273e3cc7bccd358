// Character lookup in a library of 100 characters, by name and by ID, for the
// first, middle and last character (the search is linear in document order).
#include "tavra/include/BaseCharacter.h"
#include "tavra/include/Binary.h"
#include "tavra/include/Library.h"
#include "tavra/include/Movie.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Platform.h"

#include <benchmark/benchmark.h>

#include <boost/intrusive_ptr.hpp>

#include <map>
#include <string>
#include <variant>

namespace {

using tavra::IDeserializerNode;

// Just enough of a document for a library: named children, text and whole-number values.
class MemoryNode : public IDeserializerNode {
public:
    // Names are kept as hashes only, because the loader asks for children and values by hash; the
    // text itself can't be read back.
    explicit MemoryNode(const char16_t *name) : m_name(NameHash(name)) {}

    // Returns the new child, while Set returns the node itself, so a chain such as
    // Add(u"Property")->Set(...)->Set(...) fills the child. The child belongs to m_children, so
    // the bare pointer is good only while this node lives.
    MemoryNode *Add(const char16_t *name)
    {
        auto *child = new MemoryNode(name);
        m_children.emplace_back(child);
        return child;
    }
    // Setting a name again replaces its value, even one of the other type, as both types share
    // m_values.
    MemoryNode *Set(const char16_t *name, std::u16string text)
    {
        m_values[NameHash(name)] = std::move(text);
        return this;
    }
    MemoryNode *Set(const char16_t *name, int value)
    {
        m_values[NameHash(name)] = value;
        return this;
    }

    int GetKind() override { return KindBinary; }
    uint32_t GetName() override { return m_name; }
    bool GetValue(uint32_t, tavra::Binary &) override { return false; }
    bool GetValue(uint32_t, tavra::Vector3 &) override { return false; }
    bool GetValue(uint32_t, tavra::Vector2 &) override { return false; }
    bool GetValue(uint32_t, tavra::RectF &) override { return false; }
    bool GetValue(uint32_t, tavra::Rect &) override { return false; }
    bool GetValue(uint32_t, tavra::Size &) override { return false; }
    bool GetValue(uint32_t, tavra::Color &) override { return false; }
    // A missing name, or one holding a number, gives false and leaves the argument as it was.
    bool GetValue(uint32_t name, Bstrlib::BString &value) override
    {
        const auto *text = Find<std::u16string>(name);
        if (text)
            value = Bstrlib::BString(*text);
        return text != nullptr;
    }
    bool GetValue(uint32_t name, int &value) override
    {
        const int *found = Find<int>(name);
        if (found)
            value = *found;
        return found != nullptr;
    }
    bool GetValue(uint32_t, bool &) override { return false; }
    // Lends the stored string without copying it: the pointer holds until that name is set again
    // or the node goes.
    bool GetValue(uint32_t name, const char16_t *&value) override
    {
        const auto *text = Find<std::u16string>(name);
        if (text)
            value = text->c_str();
        return text != nullptr;
    }
    // Of several children with one name, the first added is returned.
    bool GetChild(uint32_t name, Ptr &child) override
    {
        for (const Ptr &each : m_children)
            if (each->GetName() == name) {
                child = each;
                return true;
            }
        return false;
    }
    // Appends to the list without clearing it, and returns true even when no child has the name.
    bool GetChildren(uint32_t name, List &children) override
    {
        for (const Ptr &each : m_children)
            if (each->GetName() == name)
                children.push_back(each);
        return true;
    }
    bool GetChildren(List &children) override
    {
        children.insert(children.end(), m_children.begin(), m_children.end());
        return true;
    }

private:
    // Null both for an unknown name and for a value of the other type. Nothing is converted: a
    // LibraryID set as an int is found only through the int overload.
    template <class T>
    const T *Find(uint32_t name) const
    {
        const auto found = m_values.find(name);
        return found == m_values.end() ? nullptr : std::get_if<T>(&found->second);
    }

    uint32_t m_name;
    std::map<uint32_t, std::variant<std::u16string, int>> m_values;
    List m_children;
};

// A movie with a platform that makes plain characters, without a document.
class BenchMovie : public tavra::Movie {
public:
    // The plugin's name must match the Type the Fixture gives its characters, and it must be
    // registered before the library loads with this movie.
    BenchMovie()
    {
        m_platform = new tavra::Platform;
        m_platform->RegisterCharacterPlugin(
            new tavra::CharacterPlugin<tavra::BaseCharacter>(u"Character", Bstrlib::BString(u"")));
    }
};

constexpr int kCharacters = 100;

// Widening char by char is enough because the names are plain ASCII. They differ only in the
// number at the end, as in "Component character 50".
std::u16string NameOf(int index)
{
    const std::string name = "Component character " + std::to_string(index);
    return std::u16string(name.begin(), name.end());
}

// Builds LibraryManager > Library > 100 Characters, each with its ID and name as Property
// children. The IDs run from 0 to 99 in document order, so an ID is also the character's position.
struct Fixture {
    Fixture()
    {
        IDeserializerNode::Ptr manager(new MemoryNode(u"LibraryManager"));
        MemoryNode *library = static_cast<MemoryNode *>(manager.get())->Add(u"Library");
        for (int i = 0; i < kCharacters; ++i) {
            MemoryNode *character = library->Add(u"Character")->Set(u"Type", u"Character");
            character->Add(u"Property")->Set(u"Name", u"LibraryID")->Set(u"Value", i);
            character->Add(u"Property")->Set(u"Name", u"Name")->Set(u"Value", NameOf(i));
        }
        movie = new BenchMovie;
        library_ = new tavra::Library;
        library_->Load(manager, movie.get());
    }

    // Declared before the library so that it is destroyed after it: the library was loaded with a
    // bare pointer to this movie.
    boost::intrusive_ptr<tavra::Movie> movie;
    boost::intrusive_ptr<tavra::Library> library_;
};

// Maps the benchmark's argument to an index: 0 gives 0, 1 gives 50 and 2 gives 99.
int Position(int which)
{
    return which == 0 ? 0 : which == 1 ? kCharacters / 2 : kCharacters - 1;
}

// The fixture and the search name are made before the loop, so only the lookup is timed. One
// result pointer serves all the rounds and is checked once after them.
void ByName(benchmark::State &state)
{
    Fixture fixture;
    const Bstrlib::BString name(NameOf(Position(static_cast<int>(state.range(0)))));
    tavra::CharacterPtr out;
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.library_->GetCharacter(name, out));
    if (!out)
        state.SkipWithError("not found");
}
BENCHMARK(ByName)->ArgName("first_middle_last")->DenseRange(0, 2);

// The position serves directly as the ID, since the Fixture numbers its characters by index.
void ById(benchmark::State &state)
{
    Fixture fixture;
    const int id = Position(static_cast<int>(state.range(0)));
    tavra::CharacterPtr out;
    for (auto _ : state)
        benchmark::DoNotOptimize(fixture.library_->GetCharacter(id, out));
    if (!out)
        state.SkipWithError("not found");
}
BENCHMARK(ById)->ArgName("first_middle_last")->DenseRange(0, 2);

} // namespace
