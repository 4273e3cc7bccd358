// Sound nodes on SDL's dummy audio driver: what plays while they are live.
#include "tavra/include/Sound.h"

#include "tavra/include/GLESPlatform.h"
#include "tavra/include/Group.h"
#include "tavra/include/NameHash.h"
#include "tavra/src/BinaryDeserializer.h"
#include "tests/platform/media/SoundTestFiles.h"
#include "tests/support/MovieDocumentWriter.h"
#include "tests/tavra/RenderTestScene.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using lodrin::fixed;
using platform::media::OpenSoundCount;
using platform::media::PlayingSounds;
using tavra::Sound;
using Paths = std::vector<std::u16string>;

Bstrlib::BString B(const std::u16string &text) { return Bstrlib::BString(text.c_str()); }

class SoundNode : public soundtest::SoundFixture {
protected:
    // A sound under the scene's root group, live from frame 1.
    Sound *Add(const std::u16string &file, bool visible = true)
    {
        auto *sound = new Sound;
        // An empty name leaves the property alone, for tests that load it from a document instead.
        if (!file.empty())
            sound->GetSoundFile() = B(file);
        sound->SetVisible(visible);
        m_root->Attach(sound);
        return sound;
    }

    void SetUp() override
    {
        SoundFixture::SetUp();
        m_root = new tavra::Group;
        m_scene = std::make_unique<rendertest::Scene>();
        m_scene->Attach(m_root);
    }

    void TearDown() override
    {
        // Destroying the scene first lets its sounds unload while the set-up made by SoundFixture
        // is still in place.
        m_scene.reset();
        SoundFixture::TearDown();
    }

    std::unique_ptr<rendertest::Scene> m_scene;
    // Owned by m_scene from Attach on, so it must not be used once the scene is gone.
    tavra::Group *m_root = nullptr;
};

TEST(Sound, RegistersItsPropertiesAndType)
{
    Sound sound;
    EXPECT_EQ(std::u16string(sound.GetTypeName()), u"Sound");
    EXPECT_TRUE(sound.TypeOf(u"Sound"));
    EXPECT_TRUE(sound.TypeOf(u"Node"));
    tavra::PropertyList *list = sound.GetPropertyList();
    // The list refers to the sound's own members, so a value loaded by property name lands
    // directly in the member.
    EXPECT_EQ(list->Find(NameHash(u"Sound File")), &sound.GetSoundFile());
    EXPECT_EQ(list->Find(NameHash(u"Volume")), &sound.GetVolume());
    EXPECT_EQ(list->Find(NameHash(u"Balance")), &sound.GetBalance());
    EXPECT_EQ(sound.GetSoundFile().Get().length(), 0);
    EXPECT_EQ(sound.GetVolume().Get(), fixed::FromInt(100));
    EXPECT_EQ(sound.GetBalance().Get(), fixed());
    EXPECT_EQ(sound.GetSoundHandle(), nullptr);

    // A platform for this test alone that adds Sound after the base set-up, so that CreateAsset
    // can make one from its type name.
    struct SoundPlatform : tavra::GLESPlatform {
        bool Initialize() override
        {
            GLESPlatform::Initialize();
            RegisterAsset<Sound>(u"Sound");
            return true;
        }
    } platform;
    platform.Initialize();
    tavra::Asset *asset = nullptr;
    ASSERT_TRUE(platform.CreateAsset(Bstrlib::BString(u"Sound"), asset));
    // The created asset belongs to the test from here on and is deleted with this pointer.
    std::unique_ptr<tavra::Asset> owned(asset);
    EXPECT_NE(dynamic_cast<Sound *>(asset), nullptr);
}

TEST_F(SoundNode, PlaysWhileInItsFrameWindow)
{
    Sound *sound = Add(Wav("a.wav"));
    // Attaching alone starts nothing; loading and playback begin with the first update.
    EXPECT_TRUE(PlayingSounds().empty());
    m_scene->Update();
    ASSERT_TRUE(sound->IsLoaded());
    EXPECT_NE(sound->GetSoundHandle(), nullptr);
    EXPECT_EQ(PlayingSounds(), Paths{u"\\Sounds\\a.wav"});

    // Staying live does not start it again.
    m_scene->Update();
    EXPECT_EQ(OpenSoundCount(), 1u);

    // The scene's clip stands at frame 1, so a sound that begins at frame 5 is outside its window
    // and the next update unloads it.
    sound->SetInFrame(5);
    m_scene->Update();
    EXPECT_FALSE(sound->IsLoaded());
    EXPECT_EQ(sound->GetSoundHandle(), nullptr);
    EXPECT_TRUE(PlayingSounds().empty());
    EXPECT_EQ(OpenSoundCount(), 0u);

    sound->SetInFrame(1);
    m_scene->Update();
    EXPECT_EQ(PlayingSounds(), Paths{u"\\Sounds\\a.wav"});
}

TEST_F(SoundNode, AChangedFileRestartsPlaybackButAnEmptyOneDoesNot)
{
    const std::u16string a = Wav("a.wav"), b = Wav("b.wav");
    Sound *sound = Add(a);
    m_scene->Update();
    sound->GetSoundFile() = B(b);
    // No update is needed: assigning the file of a loaded, visible sound switches playback at
    // once. The open count of 1 below shows that the old sound was closed and not left open beside
    // the new one.
    EXPECT_EQ(PlayingSounds(), Paths{b});
    EXPECT_EQ(OpenSoundCount(), 1u);

    sound->GetSoundFile() = Bstrlib::BString();
    EXPECT_EQ(PlayingSounds(), Paths{b});
    EXPECT_NE(sound->GetSoundHandle(), nullptr);

    // While unloaded a change is only kept, and played at the next load.
    sound->SetInFrame(5);
    m_scene->Update();
    sound->GetSoundFile() = B(a);
    EXPECT_TRUE(PlayingSounds().empty());
    sound->SetInFrame(1);
    m_scene->Update();
    EXPECT_EQ(PlayingSounds(), Paths{a});
}

TEST_F(SoundNode, AHiddenSoundStaysSilentUntilItsFileChangesWhileVisible)
{
    const std::u16string a = Wav("a.wav"), b = Wav("b.wav");
    Sound *sound = Add(a, false);
    m_scene->Update();
    EXPECT_TRUE(sound->IsLoaded());
    EXPECT_TRUE(PlayingSounds().empty());

    sound->GetSoundFile() = B(b);
    EXPECT_TRUE(PlayingSounds().empty());
    sound->SetVisible(true);
    m_scene->Update();
    // Becoming visible does not start a sound. Playback is started by loading or by a change of
    // file, and both happened here while the sound was hidden.
    EXPECT_TRUE(PlayingSounds().empty());
    sound->GetSoundFile() = B(a);
    EXPECT_EQ(PlayingSounds(), Paths{a});
}

TEST_F(SoundNode, UnloadingOneSoundLeavesTheOthersPlaying)
{
    const std::u16string a = Wav("a.wav"), b = Wav("b.wav");
    Sound *first = Add(a);
    Sound *second = Add(b);
    m_scene->Update();
    // The extra parentheses keep the comma in the braces from splitting the macro's arguments.
    EXPECT_EQ(PlayingSounds(), (Paths{a, b}));

    first->SetInFrame(5);
    m_scene->Update();
    EXPECT_FALSE(first->IsLoaded());
    EXPECT_TRUE(second->IsLoaded());
    EXPECT_EQ(PlayingSounds(), Paths{b});
    EXPECT_TRUE(platform::media::IsPlaying(second->GetSoundHandle()));
}

TEST_F(SoundNode, AFileThatCannotBeOpenedPlaysNothing)
{
    Sound *sound = Add(u"\\Sounds\\missing.wav");
    m_scene->Update();
    // Being loaded follows the frame window and not the outcome of opening the file; the failure
    // shows only in the null handle.
    EXPECT_TRUE(sound->IsLoaded());
    EXPECT_EQ(sound->GetSoundHandle(), nullptr);
    EXPECT_TRUE(PlayingSounds().empty());

    // A good file replaces it as usual.
    const std::u16string a = Wav("a.wav");
    sound->GetSoundFile() = B(a);
    EXPECT_EQ(PlayingSounds(), Paths{a});
}

TEST_F(SoundNode, VolumeAndBalanceDoNotChangePlayback)
{
    const std::u16string a = Wav("a.wav");
    Sound *sound = Add(a);
    // Set before the first update, to show that even a volume of zero does not keep the sound from
    // starting.
    sound->GetVolume() = fixed();
    m_scene->Update();
    EXPECT_EQ(PlayingSounds(), Paths{a});
    const platform::media::HSOUND handle = sound->GetSoundHandle();
    sound->GetVolume() = fixed::FromInt(50);
    sound->GetBalance() = fixed::FromInt(-100);
    // The same handle means that the playback went on, not that it was stopped and started with
    // new settings.
    EXPECT_EQ(sound->GetSoundHandle(), handle);
    EXPECT_EQ(PlayingSounds(), Paths{a});
}

// The handler is a plain function with no object to count in, so the count is shared and the test
// sets it to zero before connecting.
int s_unloads = 0;
void CountUnload(lodrin::SwigScriptObject) { ++s_unloads; }

TEST_F(SoundNode, DestroyingALiveSoundUnloadsIt)
{
    const std::u16string a = Wav("a.wav");
    {
        // The block ends the scene's life, and with it the sound's, without another update. The
        // unload counted below can therefore only come from destruction.
        rendertest::Scene scene;
        auto *sound = new Sound;
        sound->GetSoundFile() = B(a);
        scene.Attach(sound);
        scene.Update();
        ASSERT_EQ(PlayingSounds(), Paths{a});
        s_unloads = 0;
        sound->onUnload.Connect(&CountUnload);
    }
    EXPECT_EQ(s_unloads, 1);
    EXPECT_TRUE(PlayingSounds().empty());
    EXPECT_EQ(OpenSoundCount(), 0u);
}

TEST_F(SoundNode, ADocumentPathIsPlayedFromTheDocumentsFolder)
{
    const std::u16string a = Wav("a.wav");
    testsupport::MovieDocumentNode asset(u"Asset");
    asset.Child(std::move(testsupport::MovieDocumentNode(u"Property").Value(u"Name", u"Sound File").Value(u"Value", u"a.wav")));
    const auto bytes = testsupport::MovieDocumentWriter::Write(asset);
    tavra::BinaryDeserializer document;
    // The bytes come from memory; the path only tells the document its folder. With
    // \Sounds\m.tavra the stored a.wav becomes \Sounds\a.wav.
    ASSERT_TRUE(document.LoadFromMemory(bytes.data(), bytes.size(), u"\\Sounds\\m.tavra"));
    tavra::IDeserializerNode::Ptr node;
    ASSERT_TRUE(document.GetChild(NameHash(u"Asset"), node));

    Sound *sound = Add({});
    // The file is set before the first update, so it is kept for now and played when the sound
    // loads.
    ASSERT_TRUE(sound->GetPropertyList()->Load(*node));
    m_scene->Update();
    EXPECT_EQ(PlayingSounds(), Paths{a});
}

// The movie file and its sound both resolve through the device root, whatever
// the case the movie's path is written in: the sound stored beside it plays.
TEST_F(SoundNode, ASoundBesideItsMovieFilePlaysWhenTheMovieIsOpenedInAnyCase)
{
    // The case differs at each step: the file is stored as Click.wav, the document asks for
    // click.WAV, and the movie is opened through \SOUNDS.
    Wav("Click.wav");
    testsupport::MovieDocumentNode asset(u"Asset");
    asset.Child(std::move(testsupport::MovieDocumentNode(u"Property").Value(u"Name", u"Sound File").Value(u"Value", u"click.WAV")));
    testsupport::MovieDocumentWriter::WriteFile(HostFile("Sounds/Page.tavra"), testsupport::MovieDocumentWriter::Write(asset));
    tavra::BinaryDeserializer document;
    ASSERT_TRUE(document.Load(u"\\SOUNDS\\page.TAVRA"));
    tavra::IDeserializerNode::Ptr node;
    ASSERT_TRUE(document.GetChild(NameHash(u"Asset"), node));

    Sound *sound = Add({});
    ASSERT_TRUE(sound->GetPropertyList()->Load(*node));
    m_scene->Update();
    // The joined path keeps the letters as they were written; case is ignored only when the file
    // is looked up. The open count of 1 confirms that it was found.
    EXPECT_EQ(PlayingSounds(), Paths{u"\\SOUNDS\\click.WAV"});
    EXPECT_EQ(OpenSoundCount(), 1u);
}

} // namespace
