/*
 * Exercises BString's searching, cutting and in-place editing by comparing results with literal
 * expectations. Most tests are tables: each row names a call and the value, text or exception
 * message it must produce, and one loop checks all rows. Search rows hold results computed while
 * the table is built, whereas edit and failure rows hold callables that the loop runs. The editing
 * loops work on a string whose text a second string also holds, so they check both the new value
 * and that the other owner kept the old one.
 */
#include "foundation/BString.h"
#include "tests/support/Narrow.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using testsupport::Narrow;

using Bstrlib::BString;
using Bstrlib::BStringException;

// Turns the outcome of a call into text, so a failure test is one string comparison. The bracketed
// answers match no expected message, so a call that returns normally or throws another type fails
// the comparison and shows which of the two happened.
std::string ThrownText(const std::function<void()> &action)
{
    try {
        action();
    } catch (const BStringException &e) {
        return e.what();
    } catch (...) {
        return "<other exception>";
    }
    return "<nothing thrown>";
}

TEST(BStringSearchTest, TextAndUnitSearches)
{
    // The searches run while the array below is being initialised, so an exception from one of
    // them ends the whole test before the loop compares a single row.
    struct Case
    {
        const char *what;
        int actual;
        int expected;
    };
    // Positions in text: o0 n1 e2, t4 w5 o6, o8 n9 e10, t12 w13 o14, with spaces at 3, 7 and 11
    // and a length of 15.
    const BString abc(u"abc"), aaab(u"aaab"), text(u"one two one two");
    // Forward searches accept a start equal to the length, where only an empty text is found; a
    // negative or larger start gives -1. For reverse searches the start is the highest position at
    // which a match may begin: "one" from 7 is found at 0, not at 8. A start too near the end is
    // pulled back, so "two" from 14 is found at 12, the last place where three units fit. An empty
    // set matches nothing, unlike an empty text.
    const Case cases[] = {
        {"empty text at the end", abc.find(u"", 3), 3},
        {"text at the end", abc.find(u"a", 3), -1},
        {"overlapping start", aaab.find(u"aab"), 1},
        {"negative start", abc.find(u"a", -1), -1},
        {"start beyond", abc.find(u"", 4), -1},
        {"second occurrence", text.find(u"one", 1), 8},
        {"missing", text.find(u"three"), -1},
        {"unit", text.find(u'w'), 5},
        {"unit from start", text.find(u'w', 6), 13},
        {"unit negative start", text.find(u'o', -1), -1},
        {"caseless", BString(u"Hello WORLD").caselessfind(u"world"), 6},
        {"caseless non-ASCII", BString(u"x\u00C9T\u00C9").caselessfind(u"\u00E9t\u00E9"), 1},
        {"caseless too long", abc.caselessfind(u"abcd"), -1},
        {"caseless empty", abc.caselessfind(u"", 2), 2},
        {"reverse text", text.reversefind(u"one", 15), 8},
        {"reverse text before", text.reversefind(u"one", 7), 0},
        {"reverse text clipped start", text.reversefind(u"two", 14), 12},
        {"reverse empty at end", abc.reversefind(u"", 3), 3},
        {"reverse negative", abc.reversefind(u"a", -1), -1},
        {"reverse above length", abc.reversefind(u"a", 4), -1},
        {"reverse longer text", abc.reversefind(u"abcd", 3), -1},
        {"reverse unit at length", abc.reversefind(u'c', 3), 2},
        {"reverse unit", text.reversefind(u'o', 9), 8},
        {"reverse unit above", abc.reversefind(u'a', 4), -1},
        {"set", text.findchr(u"wt"), 4},
        {"set from start", text.findchr(u"wt", 5), 5},
        {"single-unit set", text.findchr(u"e", 3), 10},
        {"empty set", text.findchr(u""), -1},
        {"set start at length", abc.findchr(u"abc", 3), -1},
        {"reverse set", text.reversefindchr(u"no", 15), 14},
        {"reverse set before", text.reversefindchr(u"ne", 8), 2},
        {"reverse set at length", abc.reversefindchr(u"ac", 3), 2},
        {"reverse set above", abc.reversefindchr(u"ac", 4), -1},
        {"reverse empty set", abc.reversefindchr(u"", 2), -1},
        {"null string", BString().find(u"x"), -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.actual, c.expected) << c.what;
}

TEST(BStringSearchTest, NullArgumentsFail)
{
    const BString s(u"abc");
    // A typed pointer makes the calls below resolve to the overloads that take text.
    const char16_t *none = nullptr;
    // The comparison is exact, including the doubled class name, which the findreplace messages in
    // FailureTexts do not have.
    EXPECT_EQ(ThrownText([&] { (void)s.find(none); }), "BString::BString::find NULL.");
    EXPECT_EQ(ThrownText([&] { (void)s.caselessfind(none); }), "BString::BString::caselessfind NULL.");
    EXPECT_EQ(ThrownText([&] { (void)s.reversefind(none, 1); }), "BString::BString::reversefind NULL.");
    EXPECT_EQ(ThrownText([&] { (void)s.findchr(none); }), "BString::BString::findchr NULL.");
    EXPECT_EQ(ThrownText([&] { (void)s.reversefindchr(none, 1); }), "BString::BString::reversefindchr NULL.");
}

TEST(BStringEditTest, Substrings)
{
    const BString s(u"abcdef");
    // A negative start uses up part of the count instead of moving to 0 with the count intact:
    // three units from -2 cover -2, -1 and 0, so only "a" remains.
    EXPECT_EQ(s.substr(-2, 3).view(), u"a");
    EXPECT_EQ(s.substr(4, 10).view(), u"ef");
    // Starting at the length is allowed and gives an empty string whose capacity of 1 holds just
    // the terminator.
    const BString empty = s.substr(6);
    EXPECT_EQ(empty.length(), 0);
    EXPECT_EQ(empty.capacity(), 1);
    EXPECT_EQ(s.substr(2).view(), u"cdef");
    EXPECT_EQ(s.substr(1, 0).length(), 0);
    // The range ends at -7, before the first unit, and gives an empty string rather than an
    // exception.
    EXPECT_EQ(s.substr(-10, 3).length(), 0);
}

// Each case starts from a fresh string; the shared copy must never change.
TEST(BStringEditTest, EditingTable)
{
    struct Case
    {
        const char *what;
        // Start and expected are std::u16string because they carry their own length; one expected
        // value has NUL units inside.
        std::u16string start;
        std::function<void(BString &)> edit;
        std::u16string expected;
    };
    // Gaps past the end are filled differently: insert uses spaces, replace uses NUL, and
    // insertchrs uses its own unit, so one '/' at 5 in "abc" also fills 3 and 4. findreplace goes
    // left to right without overlap and does not search what it has put in: "aaaaa" gives b, b and
    // a left-over a, and "aba" becomes "aabaa" without looping. The long row has 33 dots, so it
    // grows from 67 to 100 units. Some rows pass a pointer into the edited string, whose text must
    // be read before it is overwritten.
    const Case cases[] = {
        {"insert past the end pads with spaces", u"abc", [](BString &s) { s.insert(5, BString(u"xy")); }, u"abc  xy"},
        {"insert inside", u"abc", [](BString &s) { s.insert(1, BString(u"XY")); }, u"aXYbc"},
        {"insert into itself", u"abc", [](BString &s) { s.insert(1, s); }, u"aabcbc"},
        {"insertchrs past the end", u"abc", [](BString &s) { s.insertchrs(5, 1, u'/'); }, u"abc///"},
        {"insertchrs inside", u"abc", [](BString &s) { s.insertchrs(1, 2, u'-'); }, u"a--bc"},
        {"replace to the end", u"abcdef", [](BString &s) { s.replace(2, 10, BString(u"X")); }, u"abX"},
        {"replace inside, longer", u"abcdef", [](BString &s) { s.replace(1, 2, BString(u"XYZ")); }, u"aXYZdef"},
        {"replace text inside, shorter", u"abcdef", [](BString &s) { s.replace(1, 3, u"Z"); }, u"aZef"},
        {"replace text past the end pads with NUL", u"ab",
         [](BString &s) { s.replace(4, 1, u"Z"); }, std::u16string(u"ab\0\0Z", 5)},
        {"replace with part of itself", u"abcdef",
         [](BString &s) { s.replace(0, 1, static_cast<const char16_t *>(s) + 3); }, u"defbcdef"},
        {"findreplace shorter", u"aaaaa", [](BString &s) { s.findreplace(u"aa", u"b"); }, u"bba"},
        {"findreplace longer", u"aba", [](BString &s) { s.findreplace(u"a", u"aa"); }, u"aabaa"},
        {"findreplace equal", u"a-b-c", [](BString &s) { s.findreplace(u"-", u"+"); }, u"a+b+c"},
        {"findreplace from start", u"x.x.x", [](BString &s) { s.findreplace(u"x", u"yy", 1); }, u"x.yy.yy"},
        {"findreplace to empty", u"a, b, c", [](BString &s) { s.findreplace(u", ", u""); }, u"abc"},
        {"findreplace not found", u"abc", [](BString &s) { s.findreplace(u"z", u"y"); }, u"abc"},
        {"findreplace short tail", u"abc", [](BString &s) { s.findreplace(u"abcd", u"y"); }, u"abc"},
        {"findreplace many, longer", u"a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u.v.w.x.y.z.0.1.2.3.4.5.6.7",
         [](BString &s) { s.findreplace(u".", u"::"); },
         u"a::b::c::d::e::f::g::h::i::j::k::l::m::n::o::p::q::r::s::t::u::v::w::x::y::z::0::1::2::3::4::5::6::7"},
        {"findreplacecaseless", u"Path\\TO\\file", [](BString &s) { s.findreplacecaseless(u"\\to\\", u"/"); },
         u"Path/file"},
        {"findreplace with its own text", u"abab",
         [](BString &s) { s.findreplace(static_cast<const char16_t *>(s) + 2, u"x"); }, u"xx"},
        {"remove from negative position", u"abcdef", [](BString &s) { s.remove(-2, 3); }, u"bcdef"},
        {"remove to the end", u"abcdef", [](BString &s) { s.remove(4, 10); }, u"abcd"},
        {"remove inside", u"abcdef", [](BString &s) { s.remove(1, 2); }, u"adef"},
        {"remove past the end", u"abc", [](BString &s) { s.remove(5, 2); }, u"abc"},
        {"trunc", u"abcdef", [](BString &s) { s.trunc(2); }, u"ab"},
        {"trunc longer", u"ab", [](BString &s) { s.trunc(5); }, u"ab"},
        {"trimLeft", u"  a ", [](BString &s) { s.trimLeft(BString(u" \t")); }, u"a "},
        {"trimRight", u" a \t ", [](BString &s) { s.trimRight(BString(u" \t")); }, u" a"},
        {"trimRight one unit", u"a//", [](BString &s) { s.trimRight(BString(u"/")); }, u"a"},
        {"trim all", u" \t ", [](BString &s) { s.trimLeft(BString(u" \t")); }, u""},
        {"trim default white space", u"\r\n x \n", [](BString &s) { s.trimLeft(); s.trimRight(); }, u"x"},
        {"trimLeft empty set keeps the string", u"  a ", [](BString &s) { s.trimLeft(BString(u"")); }, u"  a "},
        {"trimRight empty set keeps the string", u"  a ", [](BString &s) { s.trimRight(BString()); }, u"  a "},
        {"toupper", u"abc\u00E4\u03C3\u0434", [](BString &s) { s.toupper(); }, u"ABC\u00C4\u03A3\u0414"},
        {"tolower", u"ABC\u00C4\u03A3\u0414", [](BString &s) { s.tolower(); }, u"abc\u00E4\u03C3\u0434"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const BString original{std::u16string_view(c.start)};
        // s shares its text with original here, so an edit has to detach before it writes.
        // Building s separately would leave that path untested.
        BString s = original;
        c.edit(s);
        EXPECT_EQ(Narrow(s.view()), Narrow(c.expected));
        // Compares the UTF-16 units themselves, so the verdict does not rest on how Narrow
        // converts them.
        EXPECT_EQ(s.view(), c.expected);
        // The terminator lies one past the view's last unit, hence the read through data(). Edits
        // that shorten the string must write a new one.
        EXPECT_EQ(s.view().data()[s.length()], u'\0');
        // Strictly greater, because capacity counts the terminator and length does not.
        EXPECT_GT(s.capacity(), s.length());
        EXPECT_EQ(original.view(), c.start) << "a shared copy changed";
    }
}

TEST(BStringEditTest, InsertingAStringIntoItselfEqualsInsertingACopy)
{
    // Here a is the only owner of its text, while the table's self-insertion starts from a shared
    // one. Opening the gap in place moves the tail of the very text being inserted; the right
    // result is 0123, then 0123456789, then 456789.
    BString a(u"0123456789"), b(u"0123456789");
    a.insert(4, a);
    b.insert(4, BString(u"0123456789"));
    EXPECT_EQ(a.view(), b.view());
}

TEST(BStringEditTest, FailureTexts)
{
    // All rows act on this one string, so each call must fail before it changes anything; the
    // check after the loop would reveal a partial edit.
    BString s(u"abcdef");
    const char16_t *none = nullptr;
    struct Case
    {
        const char *text;
        std::function<void()> action;
    };
    // Null pointers have a message of their own, apart from bad positions, counts and empty search
    // texts. A negative position is not always an error for remove: (-5, 3) ends at -2 and fails,
    // while (-2, 3) in the editing table reaches position 0 and removes one unit.
    const Case cases[] = {
        {"BString::Failure in insert", [&] { s.insert(-1, BString(u"x")); }},
        {"BString::Failure in insertchrs", [&] { s.insertchrs(-1, 1, u'x'); }},
        {"BString::Failure in insertchrs", [&] { s.insertchrs(1, -1, u'x'); }},
        {"BString::Failure in replace", [&] { s.replace(-1, 1, BString(u"x")); }},
        {"BString::Failure in replace", [&] { s.replace(1, -1, u"x"); }},
        {"BString::findreplace NULL.", [&] { s.findreplace(none, u"x"); }},
        {"BString::findreplace NULL.", [&] { s.findreplace(u"x", none); }},
        {"BString::Failure in findreplace", [&] { s.findreplace(u"", u"x"); }},
        {"BString::Failure in findreplace", [&] { s.findreplace(u"a", u"x", -1); }},
        {"BString::findreplacecaseless NULL.", [&] { s.findreplacecaseless(none, u"x", 0); }},
        {"BString::Failure in findreplacecaseless", [&] { s.findreplacecaseless(u"", u"x", 0); }},
        {"BString::Failure in remove", [&] { s.remove(-5, 3); }},
        {"BString::Failure in remove", [&] { s.remove(1, -1); }},
        {"BString::Failure in trunc", [&] { s.trunc(-1); }},
        {"BString::Failure in extend", [&] { s.extend(-1); }},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ThrownText(c.action), c.text);
    EXPECT_EQ(s.view(), u"abcdef") << "failed edits leave the value";
}

TEST(BStringEditTest, ExtendAnswersRoomWrittenInPlace)
{
    // The units written through the answer follow the old text, however the
    // string began, and a copy that shared its text keeps its value.
    const BString shared(u"abc");
    struct Case
    {
        const char *what;
        BString start;
        int count;
    };
    const Case cases[] = {
        {"null", BString(), 3},
        {"nothing added", BString(u"ab"), 0},
        {"within the capacity", BString(100, u"ab"), 20},
        {"shared", shared, 5},
        {"past the capacity", BString(u"abc"), 5000},
    };
    for (const Case &c : cases) {
        // The table row keeps its own reference, so s starts out shared in the non-null rows and
        // extend must detach as well as make room.
        BString s = c.start;
        std::u16string expected(c.start.view());
        // The length already includes the new units when extend returns, before they are written,
        // so a caller has to fill all of them. With a count of 0 nothing is written through the
        // pointer.
        char16_t *const at = s.extend(c.count);
        for (int i = 0; i < c.count; ++i) {
            // The letters repeat every 26 units, so a block that is shifted or lost while the
            // buffer grows shows up in the comparison.
            at[i] = char16_t(u'a' + i % 26);
            expected += char16_t(u'a' + i % 26);
        }
        EXPECT_EQ(s.view(), expected) << c.what;
        EXPECT_EQ(s.view().data()[s.length()], u'\0') << c.what;
    }
    EXPECT_EQ(shared.view(), u"abc") << "a shared copy changed";
}

TEST(BStringEditTest, NullStringEdits)
{
    BString s;
    // A null string counts as length 0, so position 2 is past its end and is padded with two
    // spaces.
    s.insert(2, BString(u"x"));
    EXPECT_EQ(s.view(), u"  x");
    BString t;
    // Removing from, cutting and lowering a null string must neither throw nor give it any length.
    t.remove(0, 3);
    t.trunc(0);
    t.tolower();
    EXPECT_EQ(t.length(), 0);
}

} // namespace
