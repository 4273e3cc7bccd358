// Contact pictures: cropped to the centred square, made into a texture, and
// replaced from an image file.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ContactFixture.h"
#include "tests/support/GlTestContext.h"

using namespace Trelin::services::contacts;

namespace {

// Feeds image files from the device root through the store. The GL context is a member so that it
// lasts for the whole test, as every picture that is shown becomes a texture.
class PictureTest : public ContactFixture {
protected:
    // Stores the file's bytes untouched, so no cropping or decoding has happened when the contact
    // comes back. SetPictureByPath() is the other way in and does change the image.
    boost::intrusive_ptr<PoomContact> WithPicture(const char *file)
    {
        std::ifstream in(root.Path() + "/Windows/Pictures/Contacts/" + file, std::ios::binary);
        // Stream buffer iterators copy raw bytes. Formatted reading would drop those that look
        // like white space and damage the image.
        auto bytes = std::make_shared<const std::vector<std::uint8_t>>(std::istreambuf_iterator<char>(in),
                                                                        std::istreambuf_iterator<char>());
        auto contact = Add(u"Pictured");
        auto one = ContactPropertyCollection::CreateInstance();
        boost::intrusive_ptr<ContactProperty> picture(new ContactProperty(Picture));
        picture->SetByteArray(ByteArray{bytes, std::uint32_t(bytes->size())});
        one->AddProperty(picture.get());
        EXPECT_EQ(contact->SetProps(one.get()), SetPropertySuccess);
        return Store().GetContactByID(contact->GetOid());
    }

    testsupport::GlTestContext gl{64, 64};
};

TEST_F(PictureTest, CroppedSquaresGiveTheirTextureRectangle)
{
    ASSERT_TRUE(gl.Valid()) << gl.Error();
    // The centred square has the length of the shorter side and sits in a texture of the next
    // power of two. A 100 x 60 image gives 60 of 64, which is 0.9375 or 61440 in 16.16, and a side
    // of 24 gives 24 of 32, or 49152. A full texture is 65536.
    const struct {
        const char *file;
        int uv;  // 16.16 right and bottom
    } cases[] = {
        {"wide-100x60.png", 60 * 65536 / 64},
        {"tall-120x200.png", 120 * 65536 / 128},
        {"square-64.png", 65536},
        {"small-24.png", 24 * 65536 / 32},
        {"large-600x600.png", 65536},  // scaled down to fit a texture
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        auto contact = WithPicture(c.file);
        const auto picture = contact->GetPicture();
        ASSERT_TRUE(picture.has_value());
        EXPECT_TRUE(picture->texture);
        EXPECT_EQ(picture->uv.x.Raw(), 0);
        EXPECT_EQ(picture->uv.width.Raw(), c.uv);
        EXPECT_EQ(picture->uv.height.Raw(), c.uv);
    }
    // Saving the damaged file succeeds, as WithPicture() checks. It is turning the bytes into a
    // picture that fails, and the caller gets an empty result.
    EXPECT_FALSE(WithPicture("corrupt.png")->GetPicture().has_value());
    EXPECT_FALSE(Add(u"No picture")->GetPicture().has_value());
}

TEST_F(PictureTest, ANewPictureReplacesTheShownOne)
{
    ASSERT_TRUE(gl.Valid()) << gl.Error();
    auto contact = WithPicture("wide-100x60.png");
    // Asking for the picture now makes sure one has already been built, so the check after the
    // replacement would notice if the old one were handed out again.
    ASSERT_EQ(contact->GetPicture()->uv.width.Raw(), 60 * 65536 / 64);
    EXPECT_EQ(contact->SetPictureByPath(Bstrlib::BString(u"\\Windows\\Pictures\\Contacts\\large-600x600.png")),
              SetPropertySuccess);
    // Stored at 256 x 256 and shown from the new picture at once.
    EXPECT_EQ(contact->GetPicture()->uv.width.Raw(), 65536);
    // Neither an undecodable nor a missing file may disturb the stored picture. The lookup by id
    // below still finds the full-texture one.
    EXPECT_EQ(contact->SetPictureByPath(Bstrlib::BString(u"\\Windows\\Pictures\\Contacts\\corrupt.png")),
              SetPropertyFailed);
    EXPECT_EQ(contact->SetPictureByPath(Bstrlib::BString(u"\\nowhere.png")), SetPropertyFailed);
    EXPECT_EQ(Store().GetContactByID(contact->GetOid())->GetPicture()->uv.width.Raw(), 65536);
    // Without a store behind it the contact has nowhere to save, so even a good image is refused.
    boost::intrusive_ptr<PoomContact> detached(new PoomContact(nullptr));
    EXPECT_EQ(detached->SetPictureByPath(Bstrlib::BString(u"\\Windows\\Pictures\\Contacts\\square-64.png")),
              SetPropertyFailed);
}

} // namespace
