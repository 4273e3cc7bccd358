#pragma once
// A node that plays a sound file while it is live: from the frame its window
// opens until the window is left or the node is unloaded. It plays at the
// device's own volume; "Volume" and "Balance" are kept for scripts and
// animation only.
#include "platform/media/Snd.h"
#include "tavra/include/FilepathProperty.h"
#include "tavra/include/FixedProperty.h"
#include "tavra/include/Node.h"

namespace tavra {

class TAVRA_API Sound : public Node {
public:
    Sound();
    // Unloads in full when loaded, so the sound stops and onUnload fires.
    ~Sound() override;
    Sound(const Sound &) = delete;
    Sound &operator=(const Sound &) = delete;

    static const char16_t *GetType() noexcept { return u"Sound"; }

    FilepathProperty &GetSoundFile() noexcept { return m_soundFile; }
    FixedProperty &GetVolume() noexcept { return m_volume; }
    FixedProperty &GetBalance() noexcept { return m_balance; }
    // Null while no file is open.
    platform::media::HSOUND GetSoundHandle() const noexcept { return m_sound; }

    static void *s_pvSwigType;

protected:
    void OnLoad() override;
    void OnUnload() override;
    lodrin::SwigScriptObject CreateScriptObject() override;

private:
    // Replaces the open sound with the file at the path and starts it. An empty
    // path, or a hidden node, leaves things as they are.
    void Play(const Bstrlib::BString &path);
    void OnSoundFileChanged(const Bstrlib::BString &path);
    void OnLevelChanged(const lodrin::fixed &value);

    FilepathProperty m_soundFile;
    FixedProperty m_volume{lodrin::fixed::FromInt(100)};
    FixedProperty m_balance;
    platform::media::HSOUND m_sound = nullptr;
};

} // namespace tavra
