/*
 * Reads and writes the properties of one stored contact through a cache held by the object, and
 * builds texts, dates, the picture, the default contact method and outgoing calls and messages on
 * top of that. The typed getters and setters wrap a single property in a collection and pass it to
 * GetProps or SetProps. GetProps answers from the cache and fetches the rest in one store read;
 * SetProps marks cache entries as modified, and SaveProperties writes those that hold a value.
 * Made picture textures have a cache of their own. At the end, a contact is pushed to Lua with its
 * own reference.
 */
#include "services/contacts/PoomContact.h"

#include "foundation/SwigRuntime.h"
#include "platform/clock/Clock.h"
#include "platform/fs/File.h"
#include "platform/phone/MakeCall.h"
#include "platform/phone/Recorder.h"
#include "platform/pim/ContactSchema.h"
#include "platform/pim/ContactStore.h"
#include "platform/text/Utf.h"
#include "services/common/LogLine.h"
#include "services/contacts/ContactsLog.h"
#include "services/contacts/PoomDatabase.h"
#include "tavra/include/Image.h"

#include <algorithm>
#include <cstdlib>

namespace Trelin::services::contacts {

// While this is null, EventArgument::Push hands scripts nil instead of a contact.
void *PoomContact::s_pvSwigType = nullptr;
void *ContactPicture::s_pvSwigType = nullptr;

namespace {

using platform::pim::E_FAIL_;
using platform::pim::E_INVALIDARG_;
using platform::pim::E_UNEXPECTED_;
using platform::pim::PropertyValue;

// The store's field index of a property, -1 for none.
int FieldOf(ContactPropertyID id)
{
    // The lookup goes by name, so it does not depend on the numeric ids that PoomDatabase gives
    // the named properties at run time.
    return platform::pim::FieldIndex(GetContactPropertyEntry(id).name.view());
}

std::string Utf8(const Bstrlib::BString &s) { return platform::text::ToUtf8(s.view()); }

// A result code in lower-case hexadecimal digits.
std::u16string Hex(std::uint32_t value)
{
    static constexpr char16_t digits[] = u"0123456789abcdef";
    std::u16string text;
    // Digits come from the low end and are put in front: 0x2A gives "a", then "2a". The test sits
    // at the end so that zero still yields "0".
    do {
        text.insert(text.begin(), digits[value & 0xF]);
        value >>= 4;
    } while (value);
    return text;
}

constexpr int kPictureSide = 256;
// 16 << 20 is 16777216 bytes, the largest picture file SetPictureByPath reads into memory.
constexpr int kMaxPictureFile = 16 << 20;

} // namespace

PoomContact::PoomContact(const PoomItem *item)
{
    // The contact shares ownership of the store, so the store object outlives the database for as
    // long as a contact still holds it.
    m_store = PoomDatabase::Instance().GetStore();
    if (item) {
        m_item = *item;
        m_hasItem = true;
    }
}

PoomContact::~PoomContact() { Detach(); }

// Unsaved values are lost with the cache. The store pointer stays, so the object can be given new
// properties and passed to Insert again.
void PoomContact::Detach()
{
    m_cache.clear();
    m_hasItem = false;
    m_item = PoomItem();
}

ContactProperty *PoomContact::CacheEntry(ContactPropertyID id)
{
    // Each entry sits behind a unique_ptr, so a returned pointer stays valid while other
    // properties are added, until Detach clears the map.
    auto &slot = m_cache[id];
    if (!slot)
        slot = std::make_unique<ContactProperty>(id);
    return slot.get();
}

// Fills into[i] with the value of ids[i], so both vectors must have the same length and order. A
// contact without a stored id has nothing to read and fails with E_UNEXPECTED_. When the store
// fails, neither the targets nor the cache have been touched.
std::int32_t PoomContact::ReadProperties(const std::vector<std::uint32_t> &ids, const std::vector<ContactProperty *> &into)
{
    if (!m_hasItem || m_item.oid == 0)
        return E_UNEXPECTED_;
    // Holds one entry per requested id, -1 included, whereas `known` below leaves the -1 entries
    // out because the store cannot be asked for them.
    std::vector<int> fields;
    fields.reserve(ids.size());
    for (std::uint32_t id : ids)
        fields.push_back(FieldOf(ContactPropertyFromPlatformID(id)));
    // Properties the store has no field for (an unregistered named one) read as empty.
    std::vector<int> known;
    for (int f : fields)
        if (f >= 0)
            known.push_back(f);
    std::vector<PropertyValue> values;
    const std::int32_t hr = m_store->GetProps(m_item.oid, known, values);
    if (hr < 0)
        return hr;
    // Walks the store's answers, which run parallel to `known` and not to `ids`. With fields {5,
    // -1, 9} the store is asked for {5, 9}: the first id takes values[0], the second takes none,
    // the third takes values[1].
    size_t next = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        const ContactPropertyID id = ContactPropertyFromPlatformID(ids[i]);
        ContactProperty read(id);
        if (fields[i] >= 0)
            read.FromPropVal(ids[i], values[next++]);
        into[i]->CopyFrom(read);
        // Pictures are large and read through GetPicture's own cache.
        if (id != Picture && id != NumProperties)
            CacheEntry(id)->CopyFrom(read);
    }
    return 0;
}

// Copies cached values straight into the collection and gathers the others for a single store
// read. On failure, properties already answered from the cache keep their new values and the rest
// stay as the caller passed them.
int PoomContact::GetProps(ContactPropertyCollection *properties)
{
    if (!properties)
        return GetPropertyFailed;
    std::vector<std::uint32_t> ids;
    std::vector<ContactProperty *> into;
    for (int i = 0; i < properties->GetCount(); ++i) {
        ContactProperty *p = properties->GetMutableItem(i);
        if (!p)
            return GetPropertyFailed;
        // Checked before the id is used to look up the property table.
        if (p->GetPropertyID() < 0 || p->GetPropertyID() >= NumProperties)
            return GetPropertyFailed;
        // The cache also holds values whose save failed, so a read after a failed SetProps returns
        // the pending value and not the stored one.
        auto cached = m_cache.find(p->GetPropertyID());
        if (cached != m_cache.end()) {
            p->CopyFrom(*cached->second);
            continue;
        }
        ids.push_back(GetContactPropertyEntry(p->GetPropertyID()).propertyId);
        into.push_back(p);
    }
    if (ids.empty())
        return GetPropertySuccess;
    return ReadProperties(ids, into) < 0 ? GetPropertyFailed : GetPropertySuccess;
}

// Puts the properties into the cache as modified, then saves every modified one that has a value,
// including leftovers of an earlier failed save. On a contact without an item the save is refused,
// so the result is SetPropertyFailed while the values wait in the cache for Insert.
int PoomContact::SetProps(ContactPropertyCollection *properties)
{
    if (!properties)
        return SetPropertyNullEntry;
    for (int i = 0; i < properties->GetCount(); ++i) {
        const ContactProperty *p = properties->GetItem(i);
        if (!p)
            return SetPropertyNullEntry;
        if (p->GetPropertyID() < 0 || p->GetPropertyID() >= NumProperties)
            return SetPropertyFailed;
        ContactProperty *entry = CacheEntry(p->GetPropertyID());
        entry->CopyFrom(*p);
        // Set after CopyFrom, so the mark holds whatever state the copy brought along.
        entry->SetModified(true);
    }
    return SaveProperties(nullptr) < 0 ? SetPropertyFailed : SetPropertySuccess;
}

// Saves under the given item, or under the contact's own when item is null; with neither it
// returns E_INVALIDARG_. All values are converted before the single store call, so a property that
// cannot be converted fails the save with nothing written. Negative results are failures, zero and
// above count as success.
std::int32_t PoomContact::SaveProperties(const PoomItem *item)
{
    PoomItem target;
    if (item)
        target = *item;
    else if (m_hasItem)
        target = m_item;
    else
        return E_INVALIDARG_;
    std::vector<ContactProperty *> gathered;
    for (auto &[id, p] : m_cache)
        // A property set to nothing is left as it is stored rather than failing every save.
        if (p->IsModified() && p->HasValue())
            gathered.push_back(p.get());
    // With nothing to write, the store is not called and the contact's item stays as it is.
    // Entries that were modified but hold no value lose their mark here.
    if (gathered.empty()) {
        for (auto &[id, p] : m_cache)
            p->SetModified(false);
        return 0;
    }
    std::vector<std::pair<int, PropertyValue>> values;
    for (ContactProperty *p : gathered) {
        const int field = FieldOf(p->GetPropertyID());
        // A property that maps to the object id field or below fails the whole save, so a record's
        // id cannot be overwritten as a property. Insert reports this E_FAIL_ as BadField.
        if (field <= platform::pim::kObjectIdField)
            return E_FAIL_;
        PropertyValue v;
        const std::int32_t hr = p->ToPropVal(v);
        if (hr < 0)
            return hr;
        values.emplace_back(field, std::move(v));
    }
    // The contact takes over this variable as its id after a save under a given item; for Insert
    // it starts at 0.
    std::int32_t oid = target.oid;
    const std::int32_t hr = m_store->Save(oid, values);
    // Any nonzero result is logged, but only a negative one ends the call; a positive one carries
    // on and is returned.
    if (hr != 0) {
        if (boost::intrusive_ptr<Log::IScopedLog> log = ContactsLog::At(3))
            LogLine::Write(log, 3, u"Setting props failed with hr = 0x" + Hex(std::uint32_t(hr)) + u"\n");
    }
    if (hr < 0)
        return hr;
    // Cleared once the store has accepted the values. After the failures above the marks remain,
    // so the next save tries the same values again.
    for (auto &[id, p] : m_cache)
        p->SetModified(false);
    // From here on, reads and updates through this object go to the record just saved.
    if (!m_hasItem || item) {
        m_item.oid = oid;
        m_hasItem = true;
    }
    return hr;
}

// A failed read and a property that holds another type both give an unset result. GetProps writes
// into the property object held by `p`, which is why the value is read back from there; the date
// getter works the same way.
lodrin::optional<Bstrlib::BString> PoomContact::GetText(ContactPropertyID id)
{
    boost::intrusive_ptr<ContactPropertyCollection> one = ContactPropertyCollection::CreateInstance();
    boost::intrusive_ptr<ContactProperty> p(new ContactProperty(id));
    one->AddProperty(p.get());
    if (GetProps(one.get()) != GetPropertySuccess || !p->IsString())
        return {};
    return p->GetString();
}

bool PoomContact::SetText(ContactPropertyID id, const Bstrlib::BString &value)
{
    boost::intrusive_ptr<ContactPropertyCollection> one = ContactPropertyCollection::CreateInstance();
    boost::intrusive_ptr<ContactProperty> p(new ContactProperty(id));
    p->SetString(value);
    one->AddProperty(p.get());
    return SetProps(one.get()) == SetPropertySuccess;
}

lodrin::optional<boost::gregorian::date> PoomContact::GetDate(ContactPropertyID id)
{
    boost::intrusive_ptr<ContactPropertyCollection> one = ContactPropertyCollection::CreateInstance();
    boost::intrusive_ptr<ContactProperty> p(new ContactProperty(id));
    one->AddProperty(p.get());
    if (GetProps(one.get()) != GetPropertySuccess || !p->IsDate())
        return {};
    return p->GetDate();
}

bool PoomContact::SetDate(ContactPropertyID id, const boost::gregorian::date &value)
{
    boost::intrusive_ptr<ContactPropertyCollection> one = ContactPropertyCollection::CreateInstance();
    boost::intrusive_ptr<ContactProperty> p(new ContactProperty(id));
    p->SetDate(value);
    one->AddProperty(p.get());
    return SetProps(one.get()) == SetPropertySuccess;
}

// The store is asked each time, so a contact that was deleted elsewhere reports "-1" although this
// object still holds its id. Detached and unsaved contacts report "-1" too.
Bstrlib::BString PoomContact::GetIDForLua()
{
    long id = -1;
    if (m_hasItem && m_item.oid != 0 && m_store->Exists(m_item.oid))
        id = m_item.oid;
    Bstrlib::BString text;
    text.format(u"%ld", id);
    return text;
}

// The stored choice wins if it maps to a contact method, and it is not checked for a value here;
// ConnectVia does that. Otherwise the first filled property in `order` is taken: a contact with
// only a business number and a first e-mail address gives BusinessTelephoneNumber. With none
// filled, or when the read fails, the answer is MobileTelephoneNumber.
ContactPropertyID PoomContact::GetDefaultContactMethodID()
{
    boost::intrusive_ptr<ContactPropertyCollection> batch = ContactPropertyCollection::CreateInstance();
    boost::intrusive_ptr<ContactProperty> stored(new ContactProperty(DefaultContactMethodID));
    batch->AddProperty(stored.get());
    if (GetProps(batch.get()) == GetPropertySuccess && stored->IsUnsignedLong()) {
        const ContactPropertyID id = ContactPropertyFromPlatformID(static_cast<std::uint32_t>(stored->GetUnsignedLong()));
        if (IsContactMethod(id))
            return id;
    }
    static const ContactPropertyID order[] = {
        MobileTelephoneNumber, HomeTelephoneNumber, BusinessTelephoneNumber, HomeTelephoneNumber2,
        BusinessTelephoneNumber2, CompanyTelephoneNumber, AssistantTelephoneNumber, PagerNumber,
        CarTelephoneNumber, RadioTelephoneNumber, SMS, EmailAddress1, EmailAddress2, EmailAddress3,
    };
    // All candidates go into one batch, so the search costs at most one store read. `held` keeps
    // them in order of preference for the loop below.
    batch = ContactPropertyCollection::CreateInstance();
    std::vector<boost::intrusive_ptr<ContactProperty>> held;
    for (ContactPropertyID id : order) {
        held.emplace_back(new ContactProperty(id));
        batch->AddProperty(held.back().get());
    }
    if (GetProps(batch.get()) == GetPropertySuccess)
        for (const auto &p : held)
            if (p->HasValue())
                return p->GetPropertyID();
    return MobileTelephoneNumber;
}

void PoomContact::SetDefaultContactMethod(ContactPropertyID id)
{
    if (!IsContactMethod(id))
        return;
    boost::intrusive_ptr<ContactPropertyCollection> one = ContactPropertyCollection::CreateInstance();
    boost::intrusive_ptr<ContactProperty> p(new ContactProperty(DefaultContactMethodID));
    // Stored as the platform property id, not as the enum value; GetDefaultContactMethodID maps it
    // back the same way.
    p->SetUnsignedLong(GetContactPropertyEntry(id).propertyId);
    one->AddProperty(p.get());
    SetProps(one.get());
}

bool PoomContact::IsQxvFavoriteScript()
{
    boost::intrusive_ptr<ContactPropertyCollection> one = ContactPropertyCollection::CreateInstance();
    boost::intrusive_ptr<ContactProperty> p(new ContactProperty(QxvFavorite));
    one->AddProperty(p.get());
    // The result needs no check: after a failed read the property is as it was constructed, and
    // HasValue decides below.
    GetProps(one.get());
    if (!p->HasValue())
        return false;
    return p->GetBool();
}

void PoomContact::SetQxvFavorite(bool favourite)
{
    boost::intrusive_ptr<ContactPropertyCollection> one = ContactPropertyCollection::CreateInstance();
    boost::intrusive_ptr<ContactProperty> p(new ContactProperty(QxvFavorite));
    // Unmarking stores false rather than clearing the property, since SaveProperties skips
    // properties without a value.
    p->SetBool(favourite);
    one->AddProperty(p.get());
    SetProps(one.get());
}

Bstrlib::BString MakeRecipient(const lodrin::optional<Bstrlib::BString> &name, const Bstrlib::BString &address)
{
    // One address: no separators, quotes, brackets or line breaks that would let
    // a synced name or address add recipients.
    const std::u16string_view a = address.view();
    // The empty result is the refusal that ConnectVia tests for.
    if (a.empty() || a.find_first_of(u",;<>\"\r\n") != std::u16string_view::npos)
        return Bstrlib::BString();
    if (!name || name->view().empty())
        return address;
    // The name Al "Bo" with the address 555 becomes "Al \"Bo\"" followed by 555 in angle brackets.
    // Unescaped, a quote in the name would end the quoted part early.
    std::u16string text = u"\"";
    for (char16_t c : name->view()) {
        if (c == u'\r' || c == u'\n')
            continue;
        if (c == u'"' || c == u'\\')
            text.push_back(u'\\');
        text.push_back(c);
    }
    text += u"\" <";
    text += a;
    text += u">";
    return Bstrlib::BString(std::u16string_view(text));
}

std::u16string PoomContact::PersonName()
{
    // As the pages name a person: "First Last", then the file-as name, then the company.
    const auto text = [this](ContactPropertyID id) {
        // An unset text counts as empty, so a missing name and a blank one take the same fallback.
        return std::u16string(GetText(id).value_or(Bstrlib::BString()).view());
    };
    std::u16string name = text(FirstName);
    const std::u16string last = text(LastName);
    // Ann and Lee give "Ann Lee"; Lee alone gives "Lee" without a leading space.
    if (!last.empty())
        name = name.empty() ? last : name + u" " + last;
    if (name.empty())
        name = text(FileAs);
    if (name.empty())
        name = text(CompanyName);
    return name;
}

// Resolves the default method first, then hands the value to the dialler or records a message
// request. True means the request was handed over, not that a call came about. False means the id
// is no contact method, its property is empty, or the address was refused.
bool PoomContact::ConnectVia(ContactPropertyID method)
{
    if (method == DefaultContactMethodID)
        method = GetDefaultContactMethodID();
    if (!IsContactMethod(method))
        return false;
    const lodrin::optional<Bstrlib::BString> value = GetText(method);
    if (!value || value->view().empty())
        return false;
    if (IsTelephoneMethod(method)) {
        const lodrin::optional<Bstrlib::BString> display = GetText(DisplayName);
        std::string call = "make-call " + Utf8(*value);
        if (display)
            call += " name=" + Utf8(*display);
        platform::phone::Record(std::move(call));
        // The phone's dialler places it; the call is on until it ends, then joins
        // the call history. Its answer is not looked at.
        const std::u16string number(value->view());
        // An empty display name falls back to PersonName, so the call history can still name the
        // person.
        const std::u16string party =
            display && !display->view().empty() ? std::u16string(display->view()) : PersonName();
        // The structure holds raw pointers into `number` and `party`, so both strings have to live
        // until PhoneMakeCall returns.
        platform::phone::PHONEMAKECALLINFO info;
        info.cbSize = 28;
        info.dwFlags = platform::phone::PMCF_DEFAULT;
        info.pszDestAddress = number.c_str();
        info.pszCalledParty = party.empty() ? nullptr : party.c_str();
        platform::phone::PhoneMakeCall(&info);
        return true;
    }
    const Bstrlib::BString recipient = MakeRecipient(GetFileAs(), *value);
    if (recipient.view().empty())
        return false;
    platform::phone::Record(std::string(method == SMS ? "compose-sms " : "compose-mail ") + Utf8(recipient));
    return true;
}

// Cuts the largest centred square out of the picture, limits it to the texture size and makes a
// texture of it. `out` is reset first, so an early failure leaves a null texture with coordinates
// spanning the full range.
bool PoomContact::MakePictureTexture(const ByteArray &bytes, ContactPicture &out)
{
    out = ContactPicture{nullptr, tavra::RectF(0, 0, 0x10000, 0x10000)};
    tavra::Image image;
    if (!bytes.data() || !image.LoadMemory(const_cast<unsigned char *>(bytes.data()), bytes.size))
        return false;
    const int w = image.GetWidth(), h = image.GetHeight();
    if (w <= 0 || h <= 0)
        return false;
    // For 100 by 160 this keeps rows 30 to 130, a 100 by 100 square; the next test does the same
    // for columns of a wide picture.
    if (w < h && !image.Crop(0, (h - w) / 2, w, (h + w) / 2))
        return false;
    if (w > h && !image.Crop((w - h) / 2, 0, (w + h) / 2, h))
        return false;
    int side = std::min(w, h);
    // A square too large for a texture is scaled down rather than dropped.
    if (side > tavra::Image::kMaxTextureSide) {
        if (!image.Rescale(tavra::Image::kMaxTextureSide, tavra::Image::kMaxTextureSide, tavra::Image::FilterBilinear))
            return false;
        side = tavra::Image::kMaxTextureSide;
    }
    if (!image.ResizeForTexture())
        return false;
    // `side` is the picture's size before ResizeForTexture, the image's width and height are those
    // after it. The coordinates give the covered share in 16.16 fixed point: a side of 200 in a
    // 256 texture gives 0.78125 * 65536 = 51200.
    const double u = double(side) / image.GetWidth(), v = double(side) / image.GetHeight();
    out.uv = tavra::RectF(0, 0, int(u * 65536.0), int(v * 65536.0));
    return image.GetTexture(out.texture) && out.texture;
}

lodrin::optional<ContactPicture> PoomContact::GetPicture()
{
    // Scrolling asks again for every shown contact: a made picture is handed out at once.
    if (m_picture && m_picture->texture)
        return m_picture;
    // Runs until a texture has been made, so a contact without a usable picture is read again on
    // each call. The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0
    // to 0x10 is 32 ticks.
    const std::uint32_t start = platform::clock::TickCount();
    ReadPicture();
    if (boost::intrusive_ptr<Log::IScopedLog> log = ContactsLog::At(0))
        LogLine::Write(log, 0,
                       u"Retrieved contact picture in " +
                           LogLine::Number(std::uint32_t(platform::clock::TickCount() - start)) + u"\n");
    if (m_picture && m_picture->texture)
        return m_picture;
    return {};
}

void PoomContact::ReadPicture()
{
    boost::intrusive_ptr<ContactPropertyCollection> one = ContactPropertyCollection::CreateInstance();
    boost::intrusive_ptr<ContactProperty> p(new ContactProperty(Picture));
    one->AddProperty(p.get());
    if (GetProps(one.get()) != GetPropertySuccess || !p->IsByteArray())
        return;
    const ByteArray bytes = p->GetByteArray();
    if (boost::intrusive_ptr<Log::IScopedLog> log = ContactsLog::At(0))
        LogLine::Write(log, 0, u"Picture is " + LogLine::Number(bytes.size) + u" bytes large\n");
    // Pictures beyond this size may not survive a sync with a desktop.
    if (bytes.size > 0x7FFF) {
        // Only a warning, from 32768 bytes up; the picture is decoded and shown all the same.
        ContactsLog::Write(3, u"!!! Picture may be too large to sync !!!\n");
        ContactsLog::Write(3, u"\tIf you are using an older build try re-saving the picture\n");
    }
    // Built in a local, so a picture that cannot be decoded leaves m_picture as it was.
    ContactPicture picture;
    if (MakePictureTexture(bytes, picture))
        m_picture = picture;
}

// Decodes the file, scales it if a side exceeds 256, encodes it again and stores the result under
// the contact's id. Each failure before the save leaves the stored picture and the made texture
// unchanged.
int PoomContact::SetPictureByPath(const Bstrlib::BString &path)
{
    if (!m_hasItem || m_item.oid == 0)
        return SetPropertyFailed;
    // Read through the device root; the decoder checks the declared size first.
    platform::fs::File in;
    std::vector<unsigned char> file;
    if (in.Open(path.view(), platform::fs::File::Mode::Read)) {
        if (in.Size() <= 0 || in.Size() > kMaxPictureFile)
            return SetPropertyFailed;
        file.resize(size_t(in.Size()));
        // A short read empties the buffer, so it fails at the same test as a file that could not
        // be opened.
        if (in.Read(file.data(), in.Size()) != in.Size())
            file.clear();
    }
    tavra::Image image;
    if (file.empty() || !image.LoadMemory(file.data(), file.size()))
        return SetPropertyFailed;
    const int w = image.GetWidth(), h = image.GetHeight();
    if (w <= 0 || h <= 0)
        return SetPropertyFailed;
    if (w > kPictureSide || h > kPictureSide) {
        // The shorter side becomes 256 and the proportions are kept: 800 by 400 has r = 2 and
        // becomes 512 by 256, and 400 by 800 becomes 256 by 512. The longer side may therefore
        // exceed 256; MakePictureTexture crops to a square when the picture is shown.
        const double r = double(w) / h;
        const int nw = w < h ? kPictureSide : int(r * kPictureSide);
        const int nh = w < h ? int(kPictureSide / r) : kPictureSide;
        if (!image.Rescale(std::max(nw, 1), std::max(nh, 1), tavra::Image::FilterBilinear))
            return SetPropertyFailed;
    }
    // Encoded completely before the stored picture is touched.
    unsigned char *encoded = nullptr;
    unsigned long size = 0;
    // Pictures with an alpha channel cannot be JPEG: they are kept as PNG.
    if ((!image.SaveMemory(&encoded, &size, tavra::ImageFormat::JPEG) &&
         !image.SaveMemory(&encoded, &size, tavra::ImageFormat::PNG)) ||
        !encoded)
        return SetPropertyFailed;
    // The encoder's buffer belongs to the caller, so it is copied and freed before the save, which
    // may return early.
    std::vector<std::uint8_t> bytes(encoded, encoded + size);
    std::free(encoded);
    std::int32_t oid = m_item.oid;
    // Saved directly and not through SetProps, so pending changes to other properties are not
    // written along with the picture.
    if (m_store->Save(oid, {{platform::pim::FieldIndex(u"Picture"), PropertyValue::Bytes(std::move(bytes))}}) < 0)
        return SetPropertyFailed;
    // Without this GetPicture would keep handing out the texture of the old picture.
    m_picture.reset();
    return SetPropertySuccess;
}

void PoomContact::ShowDetails()
{
    if (m_hasItem && m_item.oid)
        platform::phone::Record("contact-display " + std::to_string(m_item.oid));
}

void PoomContact::EditDetails()
{
    if (m_hasItem && m_item.oid)
        platform::phone::Record("contact-edit " + std::to_string(m_item.oid));
}

std::int32_t PoomContact::Delete()
{
    if (!m_hasItem)
        return E_INVALIDARG_;
    // The id has to be used before Detach resets it. The contact is detached whatever the store
    // answers, and an unsaved one gives E_INVALIDARG_.
    const std::int32_t hr = m_item.oid ? m_store->Delete(m_item.oid) : E_INVALIDARG_;
    Detach();
    return hr;
}

} // namespace Trelin::services::contacts

namespace lodrin {

namespace {

// The cast is valid because Push hands over a PoomContact pointer and no other type.
void ReleaseContact(void *contact)
{
    intrusive_ptr_release(static_cast<Trelin::services::contacts::PoomContact *>(contact));
}

} // namespace

void EventArgument<Trelin::services::contacts::PoomContact *>::Push(const LuaStateRecord &record,
                                                                    Trelin::services::contacts::PoomContact *contact)
{
    using Trelin::services::contacts::PoomContact;
    if (!contact || !PoomContact::s_pvSwigType) {
        lua_pushnil(record.state);
        return;
    }
    // This reference belongs to the script object, and ReleaseContact is what gives it back. It is
    // taken before the push so that the object never holds a contact it has no reference to.
    intrusive_ptr_add_ref(contact);
    swig::PushReleased(record.state, contact, static_cast<swig::TypeInfo *>(PoomContact::s_pvSwigType), &ReleaseContact,
                       contact);
}

} // namespace lodrin
