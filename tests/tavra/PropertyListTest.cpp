// Property lists: owners registered the same way share one table, yet each
// finds its own members; properties outside the owner work as well.
#include "tavra/include/FixedProperty.h"
#include "tavra/include/IntProperty.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/PropertyList.h"
#include "tavra/include/UpdateContext.h"
#include "tavra/include/Vector3Property.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using lodrin::fixed;
using tavra::FixedProperty;
using tavra::PropertyList;

const char16_t *const kNames[] = {u"Alpha", u"Beta", u"Gamma"};

// Three members, registered in the given order.
struct Owner {
    explicit Owner(std::vector<int> order = {0, 1, 2})
    {
        for (int index : order)
            list.Add(NameHash(kNames[index]), &properties[index]);
    }
    PropertyList list;
    FixedProperty properties[3];
};

TEST(PropertyListTest, OwnersRegisteredAlikeFindTheirOwnMembers)
{
    auto onHeap = std::make_unique<Owner>();
    Owner onStack;
    Owner reordered({2, 0, 1});
    for (Owner *owner : {onHeap.get(), &onStack, &reordered}) {
        EXPECT_EQ(owner->list.GetCount(), 3);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(owner->list.Find(NameHash(kNames[i])), &owner->properties[i]) << i;
        EXPECT_EQ(owner->list.Find(NameHash(u"Delta")), nullptr);
    }

    // A later registration under a taken name replaces it, for that owner only.
    onStack.list.Add(NameHash(u"Alpha"), &onStack.properties[2]);
    EXPECT_EQ(onStack.list.GetCount(), 3);
    EXPECT_EQ(onStack.list.Find(NameHash(u"Alpha")), &onStack.properties[2]);
    EXPECT_EQ(onHeap->list.Find(NameHash(u"Alpha")), &onHeap->properties[0]);
}

// Lookups by hash stay right however the hashes fall: names, runs of
// neighbouring values and values that differ only in their top bits (which
// crowd together in a table placed by multiplication), found after every
// addition, the ones not yet added missing, by two owners sharing the tables.
TEST(PropertyListTest, EveryMemberIsFoundWhileTheTableGrows)
{
    constexpr int kCount = 48;
    struct Many {
        PropertyList list;
        FixedProperty members[kCount];
    };
    std::vector<uint32_t> hashes;
    for (int i = 0; i < kCount / 3; ++i) {
        hashes.push_back(NameHash((u"Member " + std::u16string(1, char16_t(u'A' + i))).c_str()));
        hashes.push_back(uint32_t(1000 + i));
        hashes.push_back(uint32_t(i + 1) << 26);
    }
    auto first = std::make_unique<Many>();
    auto second = std::make_unique<Many>();
    for (int added = 0; added < kCount; ++added) {
        for (Many *owner : {first.get(), second.get()})
            owner->list.Add(hashes[size_t(added)], &owner->members[added]);
        for (Many *owner : {first.get(), second.get()}) {
            ASSERT_EQ(owner->list.GetCount(), added + 1);
            for (int i = 0; i < kCount; ++i) {
                const tavra::PropertyBase *expected = i <= added ? &owner->members[i] : nullptr;
                EXPECT_EQ(owner->list.Find(hashes[size_t(i)]), expected) << "member " << i << " of " << added + 1;
            }
        }
    }
}

// The hash of the property each change event came from, in firing order.
struct Probe {
    std::vector<uint32_t> *seen;
    uint32_t hash;
    void Fired(const fixed &) { seen->push_back(hash); }
};

TEST(PropertyListTest, UpdatesRunInHashOrderWhereverThePropertiesLive)
{
    struct Case {
        const char *what;
        bool outside;  // one more property, far from the owner
    } const cases[] = {{"members only", false}, {"with an outside property", true}};
    for (const Case &c : cases) {
        Owner owner;
        auto outside = std::make_unique<FixedProperty>();
        std::vector<std::u16string> names(kNames, kNames + 3);
        std::vector<FixedProperty *> properties = {&owner.properties[0], &owner.properties[1], &owner.properties[2]};
        if (c.outside) {
            owner.list.Add(NameHash(u"Delta"), outside.get());
            names.push_back(u"Delta");
            properties.push_back(outside.get());
            EXPECT_EQ(owner.list.Find(NameHash(u"Delta")), outside.get()) << c.what;
            EXPECT_EQ(owner.list.Find(NameHash(u"Beta")), &owner.properties[1]) << c.what;
        }

        std::vector<uint32_t> seen;
        std::vector<Probe> probes;
        probes.reserve(properties.size());
        for (size_t i = 0; i < properties.size(); ++i) {
            probes.push_back(Probe{&seen, NameHash(names[i].c_str())});
            properties[i]->OnValueChanged.Connect(&probes.back(), &Probe::Fired);
            properties[i]->Interpolate(fixed(), fixed::One(), 1, 0, 0);
        }
        EXPECT_EQ(owner.list.GetAnimationCounter(), static_cast<int32_t>(properties.size())) << c.what;

        std::vector<uint32_t> expected;
        for (const Probe &probe : probes)
            expected.push_back(probe.hash);
        std::sort(expected.begin(), expected.end());
        tavra::UpdateContext context;
        EXPECT_TRUE(owner.list.Update(context, 0));
        EXPECT_EQ(seen, expected) << c.what;
    }
}

// A pass visits only the properties that animate, and sees what a change
// handler starts or stops during it as a pass over every property would: a run
// started further on is stepped in the same pass, one started behind waits for
// the next, one stopped further on is not stepped.
TEST(PropertyListTest, APassFollowsRunsStartedAndStoppedDuringIt)
{
    enum Action { StartOther, StopOther };
    struct Case {
        const char *what;
        int firer;  // position in hash order of the property whose change acts
        int other;
        Action action;
        bool otherRunning;
        std::vector<int> firstPass;  // positions, in firing order
        std::vector<int> secondPass;
    } const cases[] = {
        {"first starts last", 0, 2, StartOther, false, {0, 2}, {0, 2}},
        {"last starts first", 2, 0, StartOther, false, {2}, {0, 2}},
        {"middle starts first", 1, 0, StartOther, false, {1}, {0, 1}},
        {"first stops last", 0, 2, StopOther, true, {0}, {0}},
        {"last stops first", 2, 0, StopOther, true, {0, 2}, {2}},
    };
    for (const Case &c : cases) {
        Owner owner;
        // Positions in hash order, the order of a pass.
        FixedProperty *byHash[3] = {&owner.properties[0], &owner.properties[1], &owner.properties[2]};
        uint32_t hashes[3];
        std::sort(byHash, byHash + 3, [&owner](FixedProperty *a, FixedProperty *b) {
            auto hashOf = [&owner](FixedProperty *p) { return NameHash(kNames[p - owner.properties]); };
            return hashOf(a) < hashOf(b);
        });
        for (int i = 0; i < 3; ++i)
            hashes[i] = NameHash(kNames[byHash[i] - owner.properties]);

        std::vector<uint32_t> seen;
        std::vector<Probe> probes;
        probes.reserve(3);
        for (int i = 0; i < 3; ++i) {
            probes.push_back(Probe{&seen, hashes[i]});
            byHash[i]->OnValueChanged.Connect(&probes.back(), &Probe::Fired);
        }
        // Long runs, so that nothing ends during the two passes.
        byHash[c.firer]->Interpolate(fixed(), fixed::FromInt(10), 10, 0, 0);
        if (c.otherRunning)
            byHash[c.other]->Interpolate(fixed(), fixed::FromInt(10), 10, 0, 0);
        struct Act {
            FixedProperty *other;
            Action action;
            bool done = false;
            void Fired(const fixed &)
            {
                if (done)
                    return;
                done = true;
                if (action == StartOther)
                    other->Interpolate(fixed(), fixed::FromInt(10), 10, 0, 0);
                else
                    other->ClearInterpolate();
            }
        } act{byHash[c.other], c.action};
        byHash[c.firer]->OnValueChanged.Connect(&act, &Act::Fired);

        auto expect = [&hashes](const std::vector<int> &positions) {
            std::vector<uint32_t> expected;
            for (int position : positions)
                expected.push_back(hashes[position]);
            return expected;
        };
        tavra::UpdateContext context;
        ASSERT_TRUE(owner.list.Update(context, 0)) << c.what;
        EXPECT_EQ(seen, expect(c.firstPass)) << c.what;
        seen.clear();
        ASSERT_TRUE(owner.list.Update(context, 0)) << c.what;
        EXPECT_EQ(seen, expect(c.secondPass)) << c.what;
    }
}

// A batch registers as Add does member by member, wherever it starts from and
// however its one Batch is reused: by owners that start alike (the recorded
// run), by owners that start otherwise, with other members or in another order.
TEST(PropertyListTest, ABatchRegistersAsAddingMemberByMember)
{
    constexpr int kNull = -1;
    constexpr int kOutside = 4;  // a property far from the owner
    const char16_t *const names[] = {u"Alpha", u"Beta", u"Gamma", u"Delta", u"Epsilon"};
    struct BatchOwner {
        PropertyList list;
        FixedProperty members[4];
        FixedProperty *Property(int index, FixedProperty &outside)
        {
            return index == kNull ? nullptr : index == kOutside ? &outside : &members[index];
        }
    };
    // Registrations as (name, property) index pairs.
    using Registration = std::vector<std::pair<int, int>>;
    struct Case {
        const char *what;
        Registration before;  // added one by one first
        Registration batch;
    } const cases[] = {
        {"from the empty table", {}, {{0, 0}, {1, 1}, {2, 2}}},
        {"after another registration", {{3, 3}}, {{0, 0}, {1, 1}, {2, 2}}},
        {"replacing an earlier member", {{0, 3}}, {{0, 0}, {1, 1}, {2, 2}}},
        {"another order", {}, {{2, 2}, {0, 0}, {1, 1}}},
        {"the same names, members swapped", {}, {{0, 1}, {1, 0}, {2, 2}}},
        {"a name twice: the last wins", {}, {{0, 0}, {1, 1}, {0, 2}}},
        {"fewer members", {}, {{0, 0}, {1, 1}}},
        {"a null member", {}, {{0, 0}, {1, kNull}, {2, 2}}},
        {"a property outside the owner", {}, {{0, 0}, {4, kOutside}, {2, 2}}},
        {"the first way again", {}, {{0, 0}, {1, 1}, {2, 2}}},
    };
    // One batch for every case, as one constructor would have: the first case
    // records its run, the others must not be taken for it unless they match.
    static PropertyList::Batch batch;
    for (const Case &c : cases) {
        for (int round = 0; round < 2; ++round) {
            auto far = std::make_unique<FixedProperty>();
            FixedProperty &outside = *far;
            BatchOwner byBatch;
            BatchOwner oneByOne;
            std::vector<PropertyList::Member> members;
            for (BatchOwner *owner : {&byBatch, &oneByOne}) {
                for (const auto &[name, property] : c.before)
                    owner->list.Add(NameHash(names[name]), owner->Property(property, outside));
            }
            bool expected = true;
            for (const auto &[name, property] : c.batch) {
                members.push_back({NameHash(names[name]), byBatch.Property(property, outside)});
                expected = oneByOne.list.Add(NameHash(names[name]), oneByOne.Property(property, outside)) && expected;
            }
            EXPECT_EQ(byBatch.list.Add(batch, members), expected) << c.what << ", round " << round;

            ASSERT_EQ(byBatch.list.GetCount(), oneByOne.list.GetCount()) << c.what << ", round " << round;
            for (int name = 0; name < 5; ++name) {
                tavra::PropertyBase *found = byBatch.list.Find(NameHash(names[name]));
                tavra::PropertyBase *wanted = oneByOne.list.Find(NameHash(names[name]));
                // The same member of each owner, or the same outside property.
                auto index = [](tavra::PropertyBase *p, BatchOwner &owner, FixedProperty &out) {
                    for (int i = 0; i < 4; ++i) {
                        if (p == &owner.members[i])
                            return i;
                    }
                    return p == &out ? kOutside : p ? -2 : kNull;
                };
                EXPECT_EQ(index(found, byBatch, outside), index(wanted, oneByOne, outside))
                    << c.what << ", round " << round << ", name " << name;
            }
            // Every registered member, the outside one too, counts its runs in its own list.
            for (const auto &[name, property] : c.batch) {
                if (FixedProperty *p = byBatch.Property(property, outside))
                    p->Interpolate(fixed(), fixed::One(), 1, 0, 0);
            }
            int running = outside.IsCounted() ? 1 : 0;
            for (int i = 0; i < 4; ++i)
                running += byBatch.members[i].IsCounted() ? 1 : 0;
            EXPECT_EQ(byBatch.list.GetAnimationCounter(), running) << c.what << ", round " << round;
        }
    }
}

// Members named with their own types register as Add does one by one and each
// counts its runs in the list: when the batch's recorded run is taken, when it
// is recorded, and when an earlier registration keeps it from being taken.
TEST(PropertyListTest, TypedMembersRegisterAndCountAsAddingMemberByMember)
{
    class Followed final : public FixedProperty {
    public:
        using FixedProperty::FixedProperty;
    };
    struct TypedOwner {
        PropertyList list;
        FixedProperty position;
        tavra::IntProperty count;
        tavra::Vector3Property centre;
        Followed followed;
        tavra::PropertyBase *At(int index)
        {
            tavra::PropertyBase *const members[] = {&position, &count, &centre, &followed};
            return members[index];
        }
    };
    const char16_t *const names[] = {u"Position", u"Count", u"Centre", u"Followed"};
    static PropertyList::Batch batch;
    struct Case {
        const char *what;
        bool before; // "Count" registered with the followed member first
    } const cases[] = {
        {"from the empty table, recording the run", false},
        {"from the empty table, taking the run", false},
        {"after another registration", true},
        {"the run again", false},
    };
    for (const Case &c : cases) {
        TypedOwner typed;
        TypedOwner oneByOne;
        for (TypedOwner *owner : {&typed, &oneByOne}) {
            if (c.before)
                owner->list.Add(NameHash(names[1]), &owner->followed);
        }
        EXPECT_TRUE(typed.list.Add(batch, PropertyList::Of(NameHash(names[0]), typed.position),
                                   PropertyList::Of(NameHash(names[1]), typed.count),
                                   PropertyList::Of(NameHash(names[2]), typed.centre),
                                   PropertyList::Of(NameHash(names[3]), typed.followed)))
            << c.what;
        for (int i = 0; i < 4; ++i)
            oneByOne.list.Add(NameHash(names[i]), oneByOne.At(i));

        ASSERT_EQ(typed.list.GetCount(), oneByOne.list.GetCount()) << c.what;
        for (int name = 0; name < 4; ++name) {
            int found = -1;
            int wanted = -1;
            for (int i = 0; i < 4; ++i) {
                found = typed.list.Find(NameHash(names[name])) == typed.At(i) ? i : found;
                wanted = oneByOne.list.Find(NameHash(names[name])) == oneByOne.At(i) ? i : wanted;
            }
            EXPECT_EQ(found, wanted) << c.what << ", name " << name;
            EXPECT_NE(found, -1) << c.what << ", name " << name;
        }

        typed.position.Interpolate(fixed(), fixed::One(), 1, 0, 0);
        EXPECT_EQ(typed.list.GetAnimationCounter(), 1) << c.what;
        typed.centre.Interpolate(tavra::Vector3(), tavra::Vector3(fixed::One(), fixed(), fixed()), 1, 0, 0);
        EXPECT_EQ(typed.list.GetAnimationCounter(), 2) << c.what;
        typed.followed.Interpolate(fixed(), fixed::One(), 1, 0, 0);
        EXPECT_EQ(typed.list.GetAnimationCounter(), 3) << c.what;
        typed.position.ClearInterpolate();
        EXPECT_EQ(typed.list.GetAnimationCounter(), 2) << c.what;
    }
}

} // namespace
