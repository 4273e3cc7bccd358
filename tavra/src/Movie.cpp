#include "tavra/include/Movie.h"

#include "foundation/CThreadDispatcher.h"
#include "platform/clock/Clock.h"
#include "platform/window/Window.h"
#include "tavra/include/Debug.h"
#include "tavra/include/NameHash.h"
#include "tavra/include/Node.h"
#include "tavra/include/ObjectContext.h"
#include "tavra/include/Platform.h"
#include "tavra/include/PlatformPlugin.h"
#include "tavra/include/PropertyBase.h"
#include "tavra/include/ResourceCache.h"
#include "tavra/include/Scene.h"
#include "tavra/include/Stage.h"
#include "tavra/src/BinaryDeserializer.h"
#include "tavra/src/HiddenLayers.h"
#include "tavra/src/XmlDeserializer.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>

template class lodrin::event<void(lua_State *)>;

namespace tavra {

void *Movie::s_pvSwigType = nullptr;

namespace {

// The document reader for the path: the text must stand after the path's first unit.
std::unique_ptr<IDeserializer> ChooseReader(std::u16string_view path)
{
    if (path.find(u".tavra", 1) != std::u16string_view::npos)
        return std::make_unique<BinaryDeserializer>();
    if (path.find(u".tvx", 1) != std::u16string_view::npos)
        return std::make_unique<XmlDeserializer>();
    return nullptr;
}

} // namespace

Movie::Movie() : m_dimensions(Size(lodrin::fixed::FromInt(480), lodrin::fixed::FromInt(640)))
{
    m_properties.Add(NameHash(u"Platform"), &m_platformName);
    m_properties.Add(NameHash(u"Dimensions"), &m_dimensions);
    m_updateContext.UpdateRequested = true;
    m_seenChanges = PropertyBase::ChangeCount();
    m_clock.Start();
    m_libraryManager = new LibraryManager;
}

Movie::~Movie()
{
    delete m_platform;
    m_platform = nullptr;
    m_activeScene = nullptr;
    m_scenes.Clear();
    ResourceCache::Instance().GarbageCollect();
    m_dispatcher = nullptr;
    m_madeDispatcher.reset();
    m_libraryManager.reset();
}

Library *Movie::GetLibrary()
{
    return m_libraryManager->GetLibrary(this, false);
}

bool Movie::Initialize(platform::window::HWND window)
{
    m_window = window;
    m_ownsDispatcher = true;
    return true;
}

bool Movie::Initialize(platform::window::HWND window, CThreadDispatcher *dispatcher)
{
    m_window = window;
    m_dispatcher = dispatcher;
    m_ownsDispatcher = false;
    return true;
}

CThreadDispatcher *Movie::GetDispatcher()
{
    if (!m_dispatcher) {
        m_madeDispatcher = std::make_unique<CThreadDispatcher>();
        m_dispatcher = m_madeDispatcher.get();
        // Lives as long as the dispatcher, so the connection is not kept.
        m_dispatcher->GetWakeSignal().connect([this] { HandleDispatcherRequest(); });
    }
    return m_dispatcher;
}

void Movie::HandleDispatcherRequest()
{
    m_pendingRequests.fetch_add(1, std::memory_order_relaxed);
}

bool Movie::CreatePlatform()
{
    const Bstrlib::BString name = m_platformName.Get();
    std::unique_ptr<PlatformPlugin> plugin(new (std::nothrow) GLESPlatformPlugin);
    if (!plugin) {
        TAVRA_ASSERT(false);
        return false;
    }
    Platform *platform = nullptr;
    if (!plugin->Create(name, platform) || !platform)
        return false;
    delete m_platform;
    m_platform = platform;
    m_platform->Initialize();
    return true;
}

bool Movie::Load(const char16_t *path, const char16_t *localeCode, bool noScenes)
{
    if (!path || !localeCode)
        return false;
    m_path = path;

    std::unique_ptr<IDeserializer> reader = ChooseReader(path);
    if (!reader || !reader->Load(path))
        return false;
    IDeserializerNode::Ptr movieNode;
    if (!reader->GetChild(NameHash(u"Movie"), movieNode) || !movieNode)
        return false;
    // A movie without its language file still plays: texts show their keys.
    m_locale.Load(movieNode, localeCode, path);
    if (!m_properties.Load(*movieNode))
        return false;
    if (!CreatePlatform())
        return false;
    if (!m_libraryManager->Load(movieNode, this, localeCode))
        return false;
    if (noScenes)
        return true;

    IDeserializerNode::List sceneNodes;
    if (!movieNode->GetChildren(NameHash(u"Scene"), sceneNodes))
        return false;
    if (sceneNodes.size() > kMaxScenes) {
        Debug::Trace(u"Movie: %ls has %u scenes, more than %d; not loaded\n", path, unsigned(sceneNodes.size()),
                     kMaxScenes);
        return false;
    }
    ObjectContext context;
    context.movie = this;
    for (IDeserializerNode::Ptr &sceneNode : sceneNodes) {
        Scene *scene = new (std::nothrow) Scene;
        if (!scene)
            return false;
        if (!m_scenes.Add(scene)) {
            delete scene;
            return false;
        }
        scene->Load(sceneNode, this);
        scene->OnAttached(context);
    }
    if (!m_scenes.IsEmpty())
        m_activeScene = m_scenes[0];
    return true;
}

bool Movie::UpdateAndRender(Stage *stage, RenderContext *context)
{
    bool ranRequests = false;
    if (m_ownsDispatcher && m_dispatcher) {
        // Only what was posted before this pass: later posts wait for the next one.
        for (int32_t n = m_pendingRequests.exchange(0, std::memory_order_relaxed); n > 0; --n) {
            m_dispatcher->ProcessOne();
            ranRequests = true;
        }
    }

    m_inUpdate = true;
    m_accumulator += lodrin::fixed::FromFloat(m_clock.GetElapsedTime());
    const bool due = m_accumulator >= m_updateInterval;
    if (due && !m_forceUpdate && !m_frameWanted && ranRequests) {
        // Only the movie's own requests kept the loop going (a list's clean-up
        // waiting for the list to rest): nothing asked for a frame, and the last
        // one still stands, so none is drawn.
        m_accumulator -= m_updateInterval;
    } else if (due || m_forceUpdate) {
        m_forceUpdate = false;
        m_mouseListeners.clear();
        m_swipeListeners.clear();
        m_updateContext.UpdateRequested = false;
        m_updateContext.Transform = nullptr;
        // A movie without scenes has nothing to update or draw; its time still passes.
        if (m_activeScene) {
            m_activeScene->Update(m_updateContext);
            Render(stage, context);
        }
        m_seenChanges = PropertyBase::ChangeCount();
        m_frameWanted = m_updateContext.UpdateRequested;
        // A forced frame that was not due yet does not borrow the next interval's
        // time: the frame after it comes one interval later, not two.
        m_accumulator = due ? m_accumulator - m_updateInterval : lodrin::fixed();
    } else {
        // Until the interval is complete, in one wait: a wait of 1 ms at a time
        // woke the thread a thousand times a second while animating.
        const int64_t left = int64_t(m_updateInterval.Raw()) - int64_t(m_accumulator.Raw());
        const auto milliseconds = uint32_t((left * 1000 + 65535) / 65536);
        if (m_idleWait)
            m_idleWait(milliseconds);
        else
            platform::clock::Sleep(milliseconds);
        // A pass kept going only by the movie's own requests owes no frame: once
        // they are done the loop ends without drawing one.
        if (m_frameWanted || !ranRequests)
            m_updateContext.UpdateRequested = true;
    }
    m_inUpdate = false;

    return m_updateContext.UpdateRequested || m_pendingRequests.load(std::memory_order_relaxed) != 0;
}

void Movie::SetIdleWait(IdleWait wait)
{
    m_idleWait = std::move(wait);
}

void Movie::Render(Stage *stage, RenderContext *context)
{
    if (!stage || !m_activeScene)
        return;
    if (context)
        HiddenLayers::Remove(*m_activeScene, *context);
    stage->BeginScene(context);
    m_activeScene->Render(context);
    stage->EndScene();
}

void Movie::UpdateReset()
{
    m_clock.Reset();
    m_accumulator = lodrin::fixed();
    m_forceUpdate = true;
}

void Movie::RequestUpdateAfterScript(bool effect)
{
    // Inside a pass, the properties the engine changes earlier in it are drawn by it.
    if (effect || (!m_inUpdate && PropertyBase::ChangeCount() != m_seenChanges))
        RequestUpdate();
}

void Movie::RequestUpdate()
{
    m_seenChanges = PropertyBase::ChangeCount();
    m_frameWanted = true;
    if (m_updateContext.UpdateRequested)
        return;
    m_updateContext.UpdateRequested = true;
    // Inside a pass the pass's answer carries the request. Without a window there
    // is nobody to ask (a null window would post to this thread's own queue).
    if (!m_inUpdate && m_window)
        platform::window::PostMessage(m_window, kRenderRequestMessage, 0, reinterpret_cast<platform::window::LPARAM>(this));
}

} // namespace tavra
