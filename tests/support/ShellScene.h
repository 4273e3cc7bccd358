#pragma once
// A running shell without its window: the configuration document read into
// navigation and dialogs, the start movie with its docks, and frames driven on
// the fake clock through a stage that only counts them.
#include "foundation/BString.h"
#include "foundation/ILogListener.h"
#include "foundation/LogManager.h"
#include "platform/clock/Clock.h"
#include "shell/ConfigurationDeserializer.h"
#include "shell/ConfigurationLoader.h"
#include "shell/DialogManager.h"
#include "shell/Navigation.h"
#include "tavra/include/Group.h"
#include "tavra/include/Movie.h"
#include "tavra/include/RenderContext.h"
#include "tavra/include/Scene.h"
#include "tavra/include/Stage.h"
#include "tests/support/ShellContent.h"
#include "tests/support/ShellTestHost.h"

#include <boost/intrusive_ptr.hpp>

#include <algorithm>
#include <memory>
#include <vector>
#include <stdexcept>
#include <string>

namespace testsupport {

class ShellScene {
public:
    // Nothing but frames: drawing is not what these tests look at.
    class CountingStage : public tavra::Stage {
    public:
        bool BeginScene(tavra::RenderContext *) override { return true; }
        bool EndScene() override
        {
            ++frames;
            return true;
        }
        int frames = 0;
    };

    // The application's part of the document: it keeps navigation and dialogs.
    class Root : public Trelin::IConfigurable {
    public:
        void Register(Trelin::ConfigurationType type, const Bstrlib::BString &, IConfigurable *child) override
        {
            std::unique_ptr<IConfigurable> owned(child);
            if (type == Trelin::ConfigurationType::Navigation)
                navigation.reset(static_cast<Trelin::Navigation *>(owned.release()));
            else if (type == Trelin::ConfigurationType::DialogManager)
                dialogs.reset(static_cast<Trelin::DialogManager *>(owned.release()));
        }
        void Accept(Trelin::ConfigurationDeserializer &deserializer) override
        {
            deserializer.ReadApplication(startMovie);
            deserializer.VisitChildren(*this);
        }
        lodrin::URL startMovie;
        std::unique_ptr<Trelin::Navigation> navigation;
        std::unique_ptr<Trelin::DialogManager> dialogs;
    };

    // Keeps every entry of the navigation log: "<level> <text>".
    class LogRecorder : public Trelin::Log::ILogListener {
    public:
        void Write(boost::posix_time::ptime, std::int32_t level, Bstrlib::BString, Bstrlib::BString text) override
        {
            std::string line = std::to_string(level) + " ";
            for (char16_t unit : text.view())
                line += unit < 128 ? char(unit) : '?';
            lines.push_back(line);
        }
        bool Has(const std::string &line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
        int Count(const std::string &line) const { return int(std::count(lines.begin(), lines.end(), line)); }
        std::vector<std::string> lines;
    };

    ShellScene()
    {
        platform::clock::SetFake(true);
        logs.AddListener(&log, 0, Bstrlib::BString());
    }
    ~ShellScene()
    {
        // Requests and dialogs hang their components under the movie: they go first.
        root.navigation.reset();
        root.dialogs.reset();
        host.startMovie = nullptr;
        movie.reset();
        logs.RemoveListener(&log);
        platform::clock::SetFake(false);
    }
    ShellScene(const ShellScene &) = delete;
    ShellScene &operator=(const ShellScene &) = delete;

    // Reads trelin.xml (already written) and starts the movie it names (written by
    // the caller, or the still one with both docks).
    void Start(const std::u16string &rootMovie = ShellContent::RootMovie(), const std::u16string &file = u"root.tvx")
    {
        content.Write(file, rootMovie);
        Trelin::ConfigurationLoader loader;
        if (!loader.Load(lodrin::URL(Bstrlib::BString(content.Path(u"trelin.xml")))))
            throw std::runtime_error("trelin.xml did not load");
        loader.Deserialize(root);
        if (!host.CreateMovie(lodrin::URL(Bstrlib::BString(content.Path(file))), false, movie))
            throw std::runtime_error("the start movie did not load");
        host.startMovie = movie.get();
        host.navigation = root.navigation.get();
        host.dialogManager = root.dialogs.get();
        if (root.navigation) {
            root.navigation->SetMovie(movie.get());
            root.navigation->SetLog(logs.CreateLog(Bstrlib::BString(u"navigation")));
        }
        if (root.dialogs)
            root.dialogs->SetMovie(movie.get());
    }

    tavra::Group *Dock(const char16_t *name) const
    {
        tavra::Asset *found = nullptr;
        if (!movie->GetActiveScene()->FindFirst(Bstrlib::BString(name), &found))
            return nullptr;
        return static_cast<tavra::Group *>(found);
    }

    // One frame interval passes and the movie makes one pass; answers the frames
    // rendered (0 or 1).
    int Frame()
    {
        const int before = stage.frames;
        platform::clock::AdvanceFake(34'000'000);
        movie->UpdateAndRender(&stage, &context);
        return stage.frames - before;
    }
    // Frames until the movie wants none (bounded); answers the frames rendered.
    int Settle(int most = 20)
    {
        int frames = 0;
        for (int i = 0; i < most && movie->IsUpdatePending(); ++i)
            frames += Frame();
        return frames;
    }

    Trelin::Navigation &Navigation() { return *root.navigation; }
    Trelin::DialogManager &Dialogs() { return *root.dialogs; }

    LogRecorder log;
    Trelin::Log::LogManager logs;
    ShellContent content;
    ShellTestHost host;
    Root root;
    boost::intrusive_ptr<tavra::Movie> movie;
    CountingStage stage;
    tavra::RenderContext context;
};

} // namespace testsupport
