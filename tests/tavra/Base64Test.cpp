/*
 * Checks the Base64 decoder on UTF-16 text together with the function that gives the decoded size.
 * The helper sizes its buffer with that function and then decodes, so each table case tests the
 * two against each other. The other tests cover null or empty input and the form limited by an
 * output size.
 */
#include "tavra/include/Base64.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Decode(const std::u16string &text)
{
    // One extra byte holding 0xcc sits behind the announced size, and it must survive the
    // decoding.
    std::vector<unsigned char> out(Base64DecodedSize(text.data(), unsigned(text.size())) + 1, 0xcc);
    const int n = Base64Decode(text.data(), unsigned(text.size()), out.data());
    EXPECT_EQ(size_t(n), out.size() - 1);
    EXPECT_EQ(out[size_t(n)], 0xcc) << "wrote past the decoded bytes";
    return std::string(out.begin(), out.begin() + n);
}

TEST(Base64Test, Decodes)
{
    const std::pair<std::u16string, std::string> cases[] = {
        {u"QUJD", "ABC"},
        {u"QQ==", "A"},
        {u"QUI=", "AB"},
        {u"QUJD\r\n", "ABC"},
        {u"QU\nJ D\tRE VG", "ABCDEF"},
        {u"QUJ", ""},
        {u"QUJDQQ", "ABC"},
        {u"", ""},
        {u"+/+/", "\xfb\xff\xbf"},
        {u"AAAA", std::string(3, '\0')},
        {u"Q\u00c1UJD", "ABC"},
        {u"QQ==QUJD", std::string("A") + "ABC"},
    };
    for (const auto &[text, bytes] : cases)
        EXPECT_EQ(Decode(text), bytes) << std::string(text.begin(), text.end());
}

TEST(Base64Test, NullOrZeroCount)
{
    unsigned char out[4] = {9, 9, 9, 9};
    EXPECT_EQ(Base64Decode(nullptr, 4, out), 0);
    EXPECT_EQ(Base64Decode(u"QUJD", 0, out), 0);
    EXPECT_EQ(out[0], 9);
}

TEST(Base64Test, BoundedFormStopsBeforeAGroupThatDoesNotFit)
{
    // A stray "=" makes the padding rule of a size estimate from the text's end
    // undercount: the bounded form keeps to the room it was given.
    const std::u16string text = u"QUJDREVG=";
    unsigned char out[8] = {};
    // Groups are written whole or not at all: "QUJD" takes 3 of the 5 bytes, and the next group
    // would need 6.
    EXPECT_EQ(Base64Decode(text.data(), unsigned(text.size()), out, 5), 3);
    EXPECT_EQ(std::string(out, out + 3), "ABC");
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(Base64Decode(text.data(), unsigned(text.size()), out, 6), 6);
    EXPECT_EQ(Base64DecodedSize(text.data(), unsigned(text.size())), 6u);
}

} // namespace
