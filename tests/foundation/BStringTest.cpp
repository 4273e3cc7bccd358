/*
 * Checks how BString stores, shares, compares and rejects text. A string refers to a header with a
 * capacity, a length, a text pointer and a reference count; copies share the header, and a write
 * to a shared one detaches first. The tests watch this through capacity(), referenceCount(), text
 * addresses and a count of heap blocks, since the value alone would not reveal a needless copy or
 * a wrong growth step. Failures are compared by exact message, and a deliberately broken header
 * drives the checks that sound strings cannot reach.
 */
#include "foundation/BString.h"
#include "tests/support/HeapBlockCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Bstrlib::BString;
using Bstrlib::BStringException;
using Bstrlib::tagbstring;

// Runs the action and returns the message of the BStringException it throws.
std::string ThrownText(const std::function<void()> &action)
{
    try {
        action();
    } catch (const BStringException &e) {
        return e.what();
    } catch (...) {
        // The bracketed answers equal no real message, so a wrong exception type or a missing
        // exception still fails the comparison.
        return "<other exception>";
    }
    return "<nothing thrown>";
}

// A string that points at a header the way a stale copy would after its release.
class DamagedString
{
public:
    DamagedString()
    {
        m_header.capacity = 0;
        m_header.length = -1879;
        m_header.text = nullptr;
        // A count of 2 means that dropping one reference leaves 1, so the header, which is a
        // member here and not a heap block, would not be freed.
        m_header.references.store(2);
        BString::Header *p = &m_header;
        // Overwrites the string's own header pointer, which relies on that pointer being the first
        // thing stored in a BString. The string is still null at this moment, so no header is
        // lost. The cast to void pointer tells the compiler that writing raw bytes over a class
        // object is intended.
        std::memcpy(static_cast<void *>(&m_string), &p, sizeof p);
    }
    ~DamagedString()
    {
        // Members are destroyed after this body. Making the string null first keeps its destructor
        // from releasing a header that did not come from the heap.
        BString::Header *none = nullptr;
        std::memcpy(static_cast<void *>(&m_string), &none, sizeof none);
    }
    BString &get() { return m_string; }

private:
    // Declared before the string, so it is destroyed after it and outlives the pointer to it.
    BString::Header m_header{};
    BString m_string;
};

TEST(BStringTest, DefaultIsNullAndEmptyTextGivesCapacityEight)
{
    BString null;
    BString empty;
    // Assignment gives a capacity of 8, while constructing from the same empty text gives 1, as
    // ConstructorCapacities shows.
    empty = u"";
    EXPECT_TRUE(null.isNull());
    EXPECT_EQ(null.length(), 0);
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(empty.capacity(), 8);
    EXPECT_EQ(empty.length(), 0);
    // Null and empty differ for isNull() but compare equal, so equality cannot tell them apart.
    EXPECT_TRUE(null == empty);
    EXPECT_TRUE(empty == u"");
    // The text of an empty string is never a null pointer.
    const char16_t *text = null;
    // ASSERT rather than EXPECT, because the next line reads through the pointer.
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text[0], 0);

    BString fromNull;
    // Assigning a null text behaves like assigning an empty one, although constructing from a null
    // text throws; see FailureTexts.
    fromNull = static_cast<const char16_t *>(nullptr);
    EXPECT_EQ(fromNull.capacity(), 8);
    EXPECT_EQ(fromNull.length(), 0);
}

TEST(BStringTest, ConstructorCapacities)
{
    struct Case
    {
        const char *name;
        BString s;
        int length;
        int capacity;
    };
    // Without a requested capacity the constructors take the length plus one for the terminator,
    // so "hello" gets 6. A requested capacity is a minimum: 20 is kept for "abc", while 2 is
    // raised to 4. The tagbstring row takes three units of "xyzw", so its length field decides and
    // not the text's own terminator.
    const Case cases[] = {
        {"text", BString(u"hello"), 5, 6},
        {"counted, NUL inside", BString(u"ab\0cd", 5), 5, 6},
        {"capacity larger", BString(20, u"abc"), 3, 20},
        {"capacity smaller", BString(2, u"abc"), 3, 4},
        {"one unit", BString(u'x'), 1, 2},
        {"view", BString(tagbstring{-1, 3, const_cast<char16_t *>(u"xyzw")}), 3, 4},
        {"empty text", BString(u""), 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.s.length(), c.length);
        EXPECT_EQ(c.s.capacity(), c.capacity);
        EXPECT_EQ(c.s.view()[size_t(c.length)], u'\0') << "terminator after the value";
        // Each row's string is built directly in the table and not copied there, so it has one
        // owner.
        EXPECT_EQ(c.s.referenceCount(), 1);
    }
    EXPECT_EQ(BString(u"ab\0cd", 5).view(), std::u16string_view(u"ab\0cd", 5));
}

TEST(BStringTest, GrowthRuleOnAppend)
{
    // Starts with a capacity of 2, one unit and the terminator, so the append has to grow it.
    BString one(u'a');
    one += u'b';
    EXPECT_EQ(one.capacity(), 8) << "a one-unit string grows to 8";
    EXPECT_TRUE(one == u"ab");

    // Powers of two above the request, the request counting the terminator.
    BString s;
    std::u16string expected;
    std::vector<int> capacities;
    for (int i = 0; i < 40; ++i) {
        s += char16_t(u'a' + i % 26);
        expected += char16_t(u'a' + i % 26);
        // Records a capacity only when it changes. Forty appends must pass through exactly four
        // sizes; growing on each append would give a longer list.
        if (capacities.empty() || capacities.back() != s.capacity())
            capacities.push_back(s.capacity());
    }
    EXPECT_EQ(s.view(), expected);
    EXPECT_EQ(capacities, (std::vector<int>{8, 16, 32, 64}));

    BString t(8, u"abc");
    t += BString(u"defg"); // needs 8: reaches the capacity, so 16
    EXPECT_EQ(t.capacity(), 16);
    // The same lengths as t: seven units and the terminator fill the eight places exactly.
    // Appending a text uses that last place, while appending a BString already moves on to 16.
    BString u(8, u"abc");
    u += u"defg"; // a text fills the free room first and grows only for the rest
    EXPECT_TRUE(u == u"abcdefg");
    EXPECT_EQ(u.capacity(), 8);

    BString a;
    // Alloc changes the room and not the length: 100 is rounded up to 128, and the string stays
    // empty.
    a.alloc(100);
    EXPECT_EQ(a.capacity(), 128);
    EXPECT_EQ(a.length(), 0);
    a.alloc(16);
    EXPECT_EQ(a.capacity(), 128) << "alloc never shrinks";
}

TEST(BStringTest, CopiesShareAndWritesDetach)
{
    BString s(u"shared");
    BString t = s;
    EXPECT_EQ(s.referenceCount(), 2);
    // Equal addresses prove that the two strings use one buffer; equal values would not.
    EXPECT_EQ(static_cast<const char16_t *>(s), static_cast<const char16_t *>(t));
    t += u'!';
    EXPECT_TRUE(s == u"shared");
    EXPECT_TRUE(t == u"shared!");
    EXPECT_EQ(s.referenceCount(), 1);
    EXPECT_EQ(t.referenceCount(), 1);

    BString eight(u"12345678");
    BString copy = eight;
    // Writing through character() counts as an edit, so it detaches the copy before the unit
    // changes and leaves eight alone.
    copy.character(0) = u'X';
    EXPECT_EQ(copy.capacity(), 16) << "a detached copy of length 8 gets capacity 16";
    EXPECT_TRUE(eight == u"12345678");
    EXPECT_TRUE(copy == u"X2345678");

    // The boundary below the previous case: seven units and the terminator fit 8 exactly, and a
    // detached copy does not step up to 16 as an append that needs 8 does.
    BString seven(u"1234567");
    BString copy7 = seven;
    copy7.tolower();
    EXPECT_EQ(copy7.capacity(), 8);
}

// A string's header and its first buffer are one heap block. A buffer that
// outgrows it moves to a block of its own and keeps the text, through every way a
// string grows or is copied for writing.
TEST(BStringTest, HeaderAndFirstBufferAreOneBlock)
{
    if (!heapcount::Counting())
        GTEST_SKIP() << "the sanitizer's allocator is not counted";
    // The action is already wrapped in its std::function when the first reading is taken, so that
    // wrapper's own allocation is left out. Most strings die inside the action and one block is
    // still expected, so the counter must count blocks handed out, not blocks still alive.
    const auto blocksFor = [](const std::function<void()> &action) {
        const long before = heapcount::Blocks();
        action();
        return heapcount::Blocks() - before;
    };
    EXPECT_EQ(blocksFor([] { BString s(u"Sprite_item_name"); }), 1);
    EXPECT_EQ(blocksFor([] { BString s(u"abc", 3); }), 1);
    EXPECT_EQ(blocksFor([] { BString s(std::u16string_view(u"a longer text than eight units")); }), 1);
    // A null string owns no block, so creating it and then assigning costs one block in total.
    EXPECT_EQ(blocksFor([] {
                  BString s;
                  s = u"assigned text of some length";
              }),
              1);
    EXPECT_EQ(blocksFor([] {
                  BString s;
                  s += u'x';
              }),
              1);

    // Copying happens outside the measured action; only the append, which detaches and grows in
    // one step, is counted.
    BString name(u"Sprite_item_name");
    BString copy = name;
    EXPECT_EQ(blocksFor([&] { copy += u'!'; }), 1) << "the copy detaches into one block";
    EXPECT_EQ(name, u"Sprite_item_name");
    EXPECT_EQ(copy, u"Sprite_item_name!");

    struct Case {
        const char *what;
        std::function<void(BString &, const std::u16string &)> grow;
    } const cases[] = {
        {"unit by unit",
         [](BString &s, const std::u16string &more) {
             for (char16_t unit : more)
                 s += unit;
         }},
        {"whole text",
         [](BString &s, const std::u16string &more) {
             s += more.c_str();
         }},
        {"another string",
         [](BString &s, const std::u16string &more) {
             s += BString(more);
         }},
        {"inserted at the front",
         [](BString &s, const std::u16string &more) {
             s.insert(0, BString(more));
         }},
        {"extended in place",
         [](BString &s, const std::u16string &more) {
             // Extend has already raised the length by 300 here, and the copy then fills exactly
             // that many units.
             char16_t *at = s.extend(int(more.size()));
             std::copy(more.begin(), more.end(), at);
         }},
        {"reserved with alloc",
         [](BString &s, const std::u16string &more) {
             // The request includes the terminator: 3 + 300 + 1 is 304.
             s.alloc(int(s.length() + more.size()) + 1);
             s += more.c_str();
         }},
    };
    const std::u16string more(300, u'y');
    for (const Case &c : cases) {
        BString s(u"abc");
        // The second owner makes each way of growing detach as well, and shows afterwards whether
        // the old text was touched.
        BString shared = s;
        c.grow(s, more);
        // Only the front insertion puts the new units before "abc". One side is made a std::string
        // because comparing two character pointers would compare addresses.
        const std::u16string expected = c.what == std::string("inserted at the front") ? more + u"abc" : u"abc" + more;
        EXPECT_EQ(std::u16string(s.view()), expected) << c.what;
        EXPECT_GE(s.capacity(), int(expected.size()) + 1) << c.what;
        EXPECT_EQ(shared, u"abc") << c.what;
        // Shrunk and grown again: the text stays whole.
        s.trunc(2);
        s += u"de";
        EXPECT_EQ(std::u16string(s.view()), expected.substr(0, 2) + u"de") << c.what;
    }
}

TEST(BStringTest, AssignmentReleasesAndShares)
{
    BString a(u"first");
    BString b(u"second");
    BString c = a;
    // Releases the header shared with a, whose count falls from 2 to 1, and joins b's.
    c = b;
    EXPECT_EQ(a.referenceCount(), 1);
    EXPECT_EQ(b.referenceCount(), 2);
    const BString &sameAsC = c; // self-assignment, spelt so the compiler lets it be
    // Releasing and re-adding the same header must balance, so the count stays at 2.
    c = sameAsC;
    EXPECT_EQ(b.referenceCount(), 2);

    BString unit;
    unit = u'z';
    EXPECT_EQ(unit.capacity(), 8);
    EXPECT_TRUE(unit == u"z");

    // Assigning a string its own text (or a part of it) reads it before releasing.
    BString self(u"0123456789abcdef");
    // The source lies inside the buffer that the assignment gives up. Twelve units remain from
    // position 4, which with the terminator lead to a capacity of 16.
    self = static_cast<const char16_t *>(self) + 4;
    EXPECT_TRUE(self == u"456789abcdef");
    EXPECT_EQ(self.capacity(), 16);

    BString view;
    view = tagbstring{-1, 2, const_cast<char16_t *>(u"xyz")};
    EXPECT_TRUE(view == u"xy");
}

TEST(BStringTest, AppendToItselfDoubles)
{
    BString s(u"abc");
    // "abc" has room for 4, so the buffer must grow while it is also the source; a source pointer
    // taken before the growth could point at the old block.
    s += s;
    EXPECT_TRUE(s == u"abcabc");
    // The first unit appended lands on the terminator that marks the end of the source, so the
    // source's length has to be known before anything is written.
    s += static_cast<const char16_t *>(s);
    EXPECT_TRUE(s == u"abcabcabcabc");

    // Combines both hazards: other must detach from shared and still read its own two units for
    // the append.
    BString shared(u"xy");
    BString other = shared;
    other += other;
    EXPECT_TRUE(other == u"xyxy");
    EXPECT_TRUE(shared == u"xy");

    EXPECT_TRUE(BString(u"ab") + BString(u"cd") == u"abcd");
    EXPECT_TRUE(BString(u"ab") + u"cd" == u"abcd");
    EXPECT_TRUE(u"ab" + BString(u"cd") == u"abcd");
    EXPECT_TRUE(BString() + BString() == u"");
    EXPECT_TRUE(BString(u"ab") + u'c' == u"abc");
}

TEST(BStringTest, EqualityWithStringsAndTexts)
{
    const char16_t abNulCd[] = {u'a', u'b', 0, u'c', u'd'};
    const char16_t abNulCe[] = {u'a', u'b', 0, u'c', u'e'};
    const BString x(abNulCd, 5), y(abNulCe, 5);
    EXPECT_FALSE(x == y);
    // The ordering stops at the common NUL.
    EXPECT_FALSE(x < y);
    // Neither x < y nor y < x holds, although x == y is false. A sorted container that uses this
    // ordering therefore treats such strings as one key, so the ordering must not stand in for
    // equality where NUL units can occur.
    EXPECT_TRUE(x <= y);
    EXPECT_FALSE(y < x);

    EXPECT_FALSE(BString(u"ab") == u"abc");
    EXPECT_FALSE(BString(u"abcd") == u"abc");
    EXPECT_TRUE(BString(u"abc") == u"abc");
    // The string has length 3, while the plain text ends after 2.
    EXPECT_FALSE(BString(u"ab\0", 3) == u"ab") << "a NUL unit inside never matches";
    EXPECT_TRUE(BString(u"abc") != BString(u"abd"));
}

TEST(BStringTest, OrderingRule)
{
    struct Case
    {
        std::u16string a, b;
        bool less, lessEqual;
    };
    const Case cases[] = {
        {u"a", u"b", true, true},
        {u"b", u"a", false, false},
        {u"abc", u"abc", false, true},
        {u"ab", u"abc", true, true},
        {u"abc", u"ab", false, false},
        {u"", u"a", true, true},
        {u"", u"", false, true},
        {u"\uE000", u"A", false, false},       // unsigned units
        {u"A", u"\uE000", true, true},
        {u"\u0001", u"\u8001", true, true},   // a difference of 32,768 is ordinary
        {u"\u8001", u"\u0001", false, false},
    };
    for (const Case &c : cases) {
        // Cuts each unit down to a char, which is enough for a label; the comparison below uses
        // the full units.
        SCOPED_TRACE(std::string(c.a.begin(), c.a.end()) + " vs " + std::string(c.b.begin(), c.b.end()));
        const BString a{std::u16string_view(c.a)}, b{std::u16string_view(c.b)};
        EXPECT_EQ(a < b, c.less);
        EXPECT_EQ(a <= b, c.lessEqual);
    }
}

TEST(BStringTest, CaselessRules)
{
    struct Case
    {
        std::u16string a, b;
        int cmp;
    };
    // The result is the difference of the first two lowered units that differ: c against d is 99 -
    // 100 = -1. When one string ends first, the other's next lowered unit decides, so "ab" against
    // "a" gives 98, the code of b, and the swapped order gives -98. If that next unit is NUL the
    // difference would be 0 and look like equality, so 256 with the matching sign is returned
    // instead.
    const Case cases[] = {
        {u"ab", u"AB", 0},
        {u"abc", u"ABD", -1},
        {u"ab", u"a", 98},
        {u"a", u"ab", -98},
        {u"aB", u"Ab", 0},
        {u"\u00C4x", u"\u00E4X", 0}, // Unicode, not ASCII only
        {u"", u"", 0},
        {std::u16string(u"a\0", 2), u"a", 256},   // the next unit lowers to NUL
        {u"A", std::u16string(u"a\0", 2), -256},
        {u"b", u"a", 1},
    };
    for (const Case &c : cases) {
        const BString a{std::u16string_view(c.a)}, b{std::u16string_view(c.b)};
        EXPECT_EQ(a.caselessCmp(b), c.cmp) << "case " << (&c - cases);
        // Both functions must agree on equality, including the NUL rows, where only the length
        // differs.
        EXPECT_EQ(a.caselessEqual(b), c.cmp == 0) << "case " << (&c - cases);
    }
    const BString s(u"Same");
    const BString t = s;
    EXPECT_TRUE(s.caselessEqual(t));
    EXPECT_EQ(s.caselessCmp(t), 0);
}

TEST(BStringTest, CharacterAccess)
{
    BString s(u"abc");
    // The const reference selects the const overload of character(), which has a separate message:
    // it says "idx" where the non-const one says "index".
    const BString &cs = s;
    EXPECT_EQ(cs.character(2), u'c');
    EXPECT_EQ(char16_t(s.character(1)), u'b');
    s.character(1) = u'B';
    EXPECT_TRUE(s == u"aBc");

    EXPECT_EQ(ThrownText([&] { (void)cs.character(3); }), "BString::character idx out of bounds");
    EXPECT_EQ(ThrownText([&] { (void)char16_t(s.character(3)); }), "BString::character index out of bounds");
    EXPECT_EQ(ThrownText([&] { s.character(3) = u'x'; }), "BString::character index out of bounds");
    // unsigned(-1) is the largest unsigned value. A bounds check that converted it to int could
    // see -1, find it below the length and let it through.
    EXPECT_EQ(ThrownText([&] { (void)cs.character(unsigned(-1)); }), "BString::character idx out of bounds");
    const BString empty;
    // A null string has no valid index, not even 0.
    EXPECT_EQ(ThrownText([&] { (void)empty.character(0); }), "BString::character idx out of bounds");
}

TEST(BStringTest, FailureTexts)
{
    BString s(u"abc");
    EXPECT_EQ(ThrownText([] { BString b(static_cast<const char16_t *>(nullptr)); }),
              "BString::Failure in (char *) constructor");
    EXPECT_EQ(ThrownText([] { BString b(4, nullptr); }), "BString::Failure in (int len, char *) constructor");
    EXPECT_EQ(ThrownText([&] { (void)(s + static_cast<const char16_t *>(nullptr)); }),
              "BString::Failure in + (char *) operator, NULL");
    EXPECT_EQ(ThrownText([&] { (void)(s == static_cast<const char16_t *>(nullptr)); }),
              "BString::Failure in compare (== NULL)");
    EXPECT_EQ(ThrownText([&] { s += static_cast<const char16_t *>(nullptr); }), "BString::Failure in concatenate");
    EXPECT_EQ(ThrownText([&] { s.alloc(0); }), "BString::Failure in alloc");
    // This failing assignment empties s, as the check below shows, so a check added after it
    // cannot count on "abc".
    EXPECT_EQ(ThrownText([&] { s = tagbstring{-1, -1, nullptr}; }),
              "BString::Failure in =(tagbstring) operator, badly formed tagbstring");
    EXPECT_EQ(s.length(), 0) << "a failed assignment leaves an empty string";

    // BStringException is a std::exception thrown by value.
    try {
        // Caught as std::exception to prove the base class; FAIL is reached only if alloc returns
        // normally.
        BString().alloc(-1);
        FAIL();
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "BString::Failure in alloc");
    }
}

TEST(BStringTest, DamagedHeaderFailsEveryCheck)
{
    DamagedString damaged;
    // Taken by reference, so the checks see the damaged header itself and no copy is made of it.
    BString &d = damaged.get();
    const BString good(u"x");
    struct Case
    {
        const char *text;
        std::function<void()> action;
    };
    // The broken string appears on either side of the two-operand checks, since testing only one
    // operand would miss it on the other. The rows share one header, so each operation must throw
    // before changing it, or the later rows would start from a different state.
    const Case cases[] = {
        {"BString::Failure in compare (==)", [&] { (void)(d == good); }},
        {"BString::Failure in compare (==)", [&] { (void)(good == d); }},
        {"BString::Failure in compare (==)", [&] { (void)(d == u"x"); }},
        {"BString::Failure in compare (<)", [&] { (void)(d < good); }},
        {"BString::Failure in compare (<=)", [&] { (void)(good <= d); }},
        {"BString::BString::caselessEqual Unable to compare", [&] { (void)d.caselessEqual(good); }},
        {"BString::BString::caselessCmp Unable to compare", [&] { (void)good.caselessCmp(d); }},
        {"BString::Failure in concatenate", [&] { d += u'x'; }},
        {"BString::Failure in concatenate", [&] { d += u"x"; }},
        {"BString::Failure in concatenate", [&] { BString g(u"y"); g += d; }},
        {"BString::Failure in toupper", [&] { d.toupper(); }},
        {"BString::Failure in tolower", [&] { d.tolower(); }},
        {"BString::Failure in alloc", [&] { d.alloc(10); }},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ThrownText(c.action), c.text);
}

TEST(BStringTest, ReleaseOfLastCopyOnly)
{
    // Allocated with new so that the test chooses the moment at which the first owner disappears.
    auto *s = new BString(u"value");
    BString keep = *s;
    EXPECT_EQ(keep.referenceCount(), 2);
    delete s;
    EXPECT_EQ(keep.referenceCount(), 1);
    EXPECT_TRUE(keep == u"value");

    // Moving hands the header over without adding an owner: the count stays at 1 and the source
    // becomes null.
    BString moved(std::move(keep));
    EXPECT_TRUE(keep.isNull());
    EXPECT_EQ(moved.referenceCount(), 1);
}

// Strings are copied and released on other threads (the logger, posted callables):
// the count must stay exact under concurrent copies of one header.
TEST(BStringTest, ReferenceCountIsExactUnderConcurrentCopies)
{
    const BString shared(u"posted to other threads");
    constexpr int threads = 8;
    constexpr int rounds = 20000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        // The thread number is captured by value because the loop changes it; shared is captured
        // by reference so that the workers' pushes are the copies being counted.
        workers.emplace_back([&shared, t] {
            std::vector<BString> held;
            for (int i = 0; i < rounds; ++i) {
                held.push_back(shared);
                // In threads with an odd number the front copy of each batch detaches before the
                // batch is released. The 20,000 rounds make exactly 1,250 batches of 16, so every
                // worker ends with an empty vector.
                if (held.size() == 16) {
                    // Half the copies detach, the rest are simply released.
                    if (t % 2)
                        held.front() += u'!';
                    held.clear();
                }
            }
        });
    }
    for (auto &w : workers)
        w.join();
    // Read only after all workers have joined. Any lost increment or decrement among the 160,000
    // copies would leave a count other than 1.
    EXPECT_EQ(shared.referenceCount(), 1);
    EXPECT_TRUE(shared == u"posted to other threads");
}

TEST(BStringTest, HashAndStreamFollowTheUnits)
{
    // The second string is built from an empty substring and an append, so it has another history
    // and buffer. Strings that compare equal must hash equally, so the hash may depend on the
    // units alone and not on address or capacity.
    EXPECT_EQ(std::hash<BString>{}(BString(u"k")), std::hash<BString>{}(BString(u"x").substr(0, 0) + u"k"));
    std::wostringstream out;
    out << BString(u"a\u00E9");
    EXPECT_EQ(out.str(), L"a\u00E9");
}

} // namespace
