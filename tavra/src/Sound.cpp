#include "tavra/include/Sound.h"

#include "tavra/include/NameHash.h"

namespace tavra {

namespace media = platform::media;

void *Sound::s_pvSwigType = nullptr;

Sound::Sound()
{
    SetTypeName(GetType());
    GetPropertyList()->Add(NameHash(u"Sound File"), &m_soundFile);
    GetPropertyList()->Add(NameHash(u"Volume"), &m_volume);
    GetPropertyList()->Add(NameHash(u"Balance"), &m_balance);
    AddType(GetType());
}

Sound::~Sound()
{
    // Node's destructor would only reach Node::OnUnload, leaving the sound open.
    if (IsLoaded()) {
        OnUnload();
        SetLoaded(false);
    }
}

void Sound::Play(const Bstrlib::BString &path)
{
    if (path.length() == 0 || !GetVisible())
        return;
    if (m_sound) {
        media::SndClose(m_sound);
        m_sound = nullptr;
    }
    if (media::SndOpen(path, &m_sound) != media::S_OK)
        m_sound = nullptr;
    if (m_sound)
        media::SndPlayAsync(m_sound, 0);
}

void Sound::OnLoad()
{
    Node::OnLoad();
    Play(m_soundFile.Get());
    m_soundFile.OnValueChanged.Connect(this, &Sound::OnSoundFileChanged);
    m_volume.OnValueChanged.Connect(this, &Sound::OnLevelChanged);
    m_balance.OnValueChanged.Connect(this, &Sound::OnLevelChanged);
}

void Sound::OnUnload()
{
    m_soundFile.OnValueChanged.Disconnect(this, &Sound::OnSoundFileChanged);
    m_volume.OnValueChanged.Disconnect(this, &Sound::OnLevelChanged);
    m_balance.OnValueChanged.Disconnect(this, &Sound::OnLevelChanged);
    // Closing ends this sound's own playback. A process-wide stop here would also
    // silence every other sound node that is still live.
    if (m_sound) {
        media::SndClose(m_sound);
        m_sound = nullptr;
    }
    Node::OnUnload();
}

void Sound::OnSoundFileChanged(const Bstrlib::BString &path)
{
    Play(path);
}

// The device's own volume and balance apply; the properties are for scripts.
void Sound::OnLevelChanged(const lodrin::fixed &) {}

lodrin::SwigScriptObject Sound::CreateScriptObject()
{
    return {s_pvSwigType, this, 0};
}

} // namespace tavra
