// The favourites page's list: 200 contacts with pictures scrolled in a tile
// layout, each realised tile showing its contact's name and picture, against the
// same list whose tiles show the name alone. The steady scroll reuses the
// pictures each contact object made once; the first pass over fresh contact
// objects decodes and uploads every picture. Needs a GL context: under
// xvfb-run, or Mesa's surfaceless platform without a display.
#include "foundation/CThreadDispatcher.h"
#include "foundation/SimplePtrCollection.h"
#include "platform/pim/ContactSchema.h"
#include "platform/pim/ContactStore.h"
#include "services/contacts/PoomContact.h"
#include "services/contacts/PoomDatabase.h"
#include "tavra/include/ComponentListItem.h"
#include "tavra/include/GLESSprite2D.h"
#include "tavra/include/Group.h"
#include "tavra/include/IItemHost.h"
#include "tavra/include/ItemGeneratorBase.h"
#include "tavra/include/TileLayout.h"
#include "tavra/include/UpdateContext.h"
#include "tests/support/DeviceTestEnvironment.h"

#include "bench/BenchGlContext.h"
#include "bench/BenchHost.h"

#include <FreeImage.h>
#include <benchmark/benchmark.h>

#include <boost/intrusive_ptr.hpp>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace Trelin::services::contacts;

namespace {

constexpr int kContacts = 200;

bool MakeContextCurrent() { return MakeBenchContextCurrent(); }

// A PNG of a contact's photo: a gradient in the contact's own tint, in one of
// the sizes phones take or crop pictures at.
std::vector<std::uint8_t> Photo(int index)
{
    static const int kSizes[][2] = {{96, 96}, {120, 200}, {200, 120}, {240, 240}};
    const int width = kSizes[index % 4][0], height = kSizes[index % 4][1];
    FIBITMAP *bitmap = FreeImage_Allocate(width, height, 24);
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(bitmap, y);
        for (int x = 0; x < width; ++x, row += 3) {
            row[FI_RGBA_RED] = BYTE((x + index * 7) & 255);
            row[FI_RGBA_GREEN] = BYTE((y + index * 13) & 255);
            row[FI_RGBA_BLUE] = BYTE((x + y + index) & 255);
        }
    }
    FIMEMORY *memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_PNG, bitmap, memory, 0);
    BYTE *data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    std::vector<std::uint8_t> bytes(data, data + size);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);
    return bytes;
}

// A device root whose store holds the 200 contacts, each with a name and a photo.
struct People {
    People()
    {
        std::filesystem::remove(root.Path() + "/contacts.txt");
        std::string error;
        store = platform::pim::ContactStore::Open(error);
        const int fileAs = platform::pim::FieldIndex(u"FileAs");
        const int picture = platform::pim::FieldIndex(u"Picture");
        for (int i = 0; i < kContacts; ++i) {
            std::int32_t oid = 0;
            const std::u16string name = u"Contact " + std::u16string(1, char16_t(u'A' + i % 26)) +
                                        std::u16string(1, char16_t(u'a' + i / 26));
            if (store->Save(oid, {{fileAs, platform::pim::PropertyValue::Text(name)},
                                  {picture, platform::pim::PropertyValue::Bytes(Photo(i))}}) >= 0)
                oids.push_back(oid);
        }
    }
    ~People() { PoomDatabase::DestroyInstance(); }

    ContentDeviceRoot root;
    TestUiDispatcher ui;
    std::shared_ptr<platform::pim::ContactStore> store;
    std::vector<std::int32_t> oids;
};

People &ThePeople()
{
    static People people;
    return people;
}

// Contact objects as a page holds them: each keeps the picture it made.
struct Contacts {
    Contacts() : collection(new Trelin::SimplePtrCollection<PoomContact>)
    {
        for (std::int32_t oid : ThePeople().oids) {
            held.push_back(PoomDatabase::Instance().GetContactByID(oid));
            if (held.back())
                collection->Append(held.back().get());
        }
    }
    std::vector<boost::intrusive_ptr<PoomContact>> held;
    boost::intrusive_ptr<Trelin::SimplePtrCollection<PoomContact>> collection;
};

// The favourites page's list area.
class Host : public BenchHost {
public:
    Host() : BenchHost(448.0f, 472.0f) {}
};

// A tile: its picture square, a child it owns.
class Tile : public tavra::ComponentListItem {
public:
    Tile() : picture(new tavra::GLESSprite2D) { Attach(picture); }
    tavra::GLESSprite2D *picture;
};

// Binds each realised tile as the page's handler does: the name, and the
// picture's texture and rectangle when the list shows pictures.
class TileGenerator : public tavra::ItemGeneratorBase<PoomContact> {
public:
    TileGenerator(ICollection<PoomContact> *collection, bool pictures)
        : ItemGeneratorBase<PoomContact>(collection), m_pictures(pictures)
    {
    }
    lodrin::SwigScriptObject CreateScriptObject() override { return {}; }
    int pictures = 0;

protected:
    tavra::IListItem *CreateItem(const PoomContact *) override { return new Tile; }
    void FireItemCreated(const PoomContact *record, tavra::IListItem *item) override
    {
        auto *contact = const_cast<PoomContact *>(record);
        auto *tile = static_cast<Tile *>(item);
        benchmark::DoNotOptimize(contact->GetFileAs());
        if (!m_pictures)
            return;
        if (lodrin::optional<ContactPicture> picture = contact->GetPicture()) {
            tile->picture->SetTexture(picture->texture);
            tile->picture->GetTextureCoords() = picture->uv;
            ++pictures;
        }
    }

private:
    bool m_pictures;
};

// The page's list: tiles of 148 x 156 over 448 x 472, three columns.
struct List {
    List(ICollection<PoomContact> *collection, bool pictures) : generator(collection, pictures)
    {
        generator.Initialize(&host, reinterpret_cast<tavra::Platform *>(&host),
                             reinterpret_cast<tavra::Library *>(&host));
        layout.SetItemSize(tavra::Vector3F(148.0f, 156.0f, 0.0f));
        layout.DisableMomentum();
        layout.Initialize(&generator, &host);
        layout.Update();
    }
    ~List()
    {
        layout.Finalize();
        generator.Finalize();
    }
    void Frame(float delta)
    {
        host.dispatcher.ProcessOne();
        layout.ApplyScrollDelta(tavra::Vector3F(0.0f, delta, 0.0f));
        layout.Update();
        layout.UpdateChildren(context);
    }

    Host host;
    TileGenerator generator;
    tavra::TileLayout layout;
    tavra::UpdateContext context;
};

const char *Label(bool pictures) { return pictures ? "with pictures" : "names only (reference)"; }

// One frame of a drag back and forth over the whole list, 12 pixels a frame.
void BM_ScrollContactTiles(benchmark::State &state)
{
    const bool pictures = state.range(0) != 0;
    if (!MakeContextCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    Contacts contacts;
    List list(contacts.collection.get(), pictures);
    // 67 rows of 156 less the viewport: about 860 frames each way.
    constexpr int kLeg = 840;
    int frame = 0;
    auto step = [&] { return ++frame % (2 * kLeg) < kLeg ? 12.0f : -12.0f; };
    for (int i = 0; i < 2 * kLeg; ++i)
        list.Frame(step());
    if (pictures && list.generator.pictures == 0) {
        state.SkipWithError("no picture was made");
        return;
    }
    for (auto _ : state)
        list.Frame(step());
    state.SetLabel(Label(pictures));
}
BENCHMARK(BM_ScrollContactTiles)->Arg(0)->Arg(1);

// Fresh contact objects shown from top to bottom once: every picture is read,
// decoded, cropped and uploaded on its first showing. Per contact.
void BM_FirstPassOverFreshContacts(benchmark::State &state)
{
    const bool pictures = state.range(0) != 0;
    if (!MakeContextCurrent()) {
        state.SkipWithError("no GL context");
        return;
    }
    int made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto contacts = std::make_unique<Contacts>();
        state.ResumeTiming();
        {
            List list(contacts->collection.get(), pictures);
            for (int i = 0; i < 900; ++i)
                list.Frame(12.0f);
            made = list.generator.pictures;
        }
        state.PauseTiming();
        contacts.reset();
        state.ResumeTiming();
    }
    state.counters["pictures"] = made;
    state.SetItemsProcessed(state.iterations() * kContacts);
    state.SetLabel(Label(pictures));
}
BENCHMARK(BM_FirstPassOverFreshContacts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
