// The process-wide services belong to the application that was alive when they
// were made: they end with it, and the next application starts with fresh ones, so
// that nothing one test leaves in them reaches the next.
#include "foundation/LogManager.h"
#include "operators/dravik/CDravikHTTPClient.h"
#include "services/audio/MusicBrowseStack.h"
#include "services/audio/MusicBrowseStackData.h"
#include "services/audio/MusicPlayer.h"
#include "services/contacts/ContactPropertyID.h"
#include "services/contacts/PoomDatabase.h"
#include "services/contacts/PoomWhereCondition.h"
#include "services/http/WinInetHTTPClient.h"
#include "services/launcher/LaunchManagers.h"
#include "services/weather/AccuWeatherDownloadThread.h"
#include "shell/Application.h"
#include "tests/support/TempDeviceRoot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <vector>

namespace {

using Bstrlib::BString;
using Trelin::Application;
using Trelin::Services::AudioManager::MusicBrowseStack;
using Trelin::Services::AudioManager::MusicBrowseStackData;
using Trelin::Services::AudioManager::MusicPlayer;
using Trelin::Services::Weather::AccuWeatherDownloadThread;
namespace contacts = Trelin::services::contacts;

// One service: what a test does with it, and whether the one in force shows none of that.
struct ServiceUse {
    const char *name;
    std::function<void(Application &)> use;
    std::function<bool()> untouched;
};

namespace launcher = Qxv::Services::Launcher;

void Ignore(unsigned int) {}

// A launch manager's use: a listener of its updates.
template <class Manager>
ServiceUse Listened(const char *name, Manager *(*instance)())
{
    return {name, [instance](Application &) { instance()->OnUpdate.Connect(&Ignore); },
            [instance] { return instance()->OnUpdate.HandlerCount() == 0; }};
}

std::vector<ServiceUse> Uses()
{
    return {
        {"music browse stack",
         [](Application &) {
             boost::intrusive_ptr<MusicBrowseStackData> entry(new MusicBrowseStackData);
             entry->Value = BString(u"album 7");
             MusicBrowseStack::Instance().Push(entry);
         },
         [] { return MusicBrowseStack::Instance().GetEmpty(); }},
        {"contact store",
         [](Application &) {
             contacts::PoomWhereCondition favourites;
             favourites.SetCondition(contacts::GetContactPropertyEntry(contacts::QxvFavorite).name,
                                     Trelin::database::Equals, true);
             contacts::PoomDatabase::Instance().Select(&favourites, nullptr);
         },
         [] { return !contacts::PoomDatabase::Instance().HasCachedFavourites(); }},
        {"forecast downloads",
         [](Application &application) {
             AccuWeatherDownloadThread::Instance().SetLog(application.GetScopedLog(BString(u"weather")));
         },
         [] { return !AccuWeatherDownloadThread::Instance().GetLog(); }},
        {"music player", [](Application &) { MusicPlayer::Instance(); },
         [] { return MusicPlayer::Existing() == nullptr; }},
        Listened("program launcher", &launcher::ProgramManager_Instance),
        Listened("program folder launcher", &launcher::ProgramFolderManager_Instance),
        Listened("shell launcher", &launcher::TrelinManager_Instance),
        Listened("operator launcher", &launcher::OperatorManager_Instance),
        Listened("phone launcher", &launcher::PhoneManager_Instance),
        Listened("composite launcher", &launcher::CompositeManager_Instance),
    };
}

TEST(ApplicationServicesTest, ASecondApplicationStartsWithFreshServices)
{
    testsupport::TempDeviceRoot device{testsupport::TempDeviceRoot::Use::Device};
    const std::vector<ServiceUse> uses = Uses();
    {
        auto first = std::make_unique<Application>();
        for (const ServiceUse &service : uses) {
            service.use(*first);
            EXPECT_FALSE(service.untouched()) << service.name << ": the use left nothing to see";
        }
    }
    auto second = std::make_unique<Application>();
    for (const ServiceUse &service : uses)
        EXPECT_TRUE(service.untouched()) << service.name << " kept what the first application left in it";
}

// The HTTP clients post to the dispatcher of the application they were made under:
// the next application gets clients of its own. A client that something still holds
// when its application ends (a script's reference) has ended its requests and let
// go of that dispatcher: it takes no more requests, and released after both
// applications and their dispatchers are gone it touches neither (the sanitizer
// build sees any such touch). The first ones are held, so a new client cannot
// reuse their addresses.
TEST(ApplicationServicesTest, EachApplicationHasHttpClientsOfItsOwn)
{
    namespace HTTP = Trelin::Services::HTTP;
    testsupport::TempDeviceRoot device{testsupport::TempDeviceRoot::Use::Device};
    HTTP::HttpRequest request;
    // Nothing listens there: a request that fails, once its reports are run.
    request.url = lodrin::WebURL(BString(u"http://127.0.0.1:1/"));
    int reports = 0;
    boost::intrusive_ptr<HTTP::WinInetHTTPClient> firstWeb;
    boost::intrusive_ptr<HTTP::CDravikHTTPClient> firstBootstrap;
    {
        auto first = std::make_unique<Application>();
        firstWeb = HTTP::WinInetHTTPClient::Instance();
        firstBootstrap = HTTP::CDravikHTTPClient::Instance();
        EXPECT_EQ(firstWeb, HTTP::WinInetHTTPClient::Instance());
        EXPECT_EQ(firstBootstrap, HTTP::CDravikHTTPClient::Instance());
        // Still running when the application ends: its reports wait in the dispatcher.
        EXPECT_NE(firstWeb->SubmitRequest(
                      request, [&](HTTP::RequestID, HTTP::Status::Value) { ++reports; }, nullptr,
                      std::make_shared<std::ostringstream>(), 0),
                  0u);
        EXPECT_NE(firstBootstrap->SubmitRequest(
                      -1, request,
                      [&](HTTP::RequestID, HTTP::DravikHTTPStatus::Value, const std::shared_ptr<const std::string> &,
                          std::uint32_t) { ++reports; },
                      nullptr, std::make_shared<std::ostringstream>()),
                  0u);
    }
    EXPECT_EQ(firstWeb->GetRequestCount(), 0u);
    EXPECT_EQ(firstBootstrap->GetRequestCount(), 0u);
    EXPECT_EQ(firstWeb->SubmitRequest(request, nullptr, nullptr, nullptr, 0), 0u);
    EXPECT_EQ(firstBootstrap->SubmitRequest(-1, request, nullptr, nullptr, nullptr), 0u);
    {
        auto second = std::make_unique<Application>();
        EXPECT_NE(firstWeb, HTTP::WinInetHTTPClient::Instance());
        EXPECT_NE(firstBootstrap, HTTP::CDravikHTTPClient::Instance());
        second->GetDispatcher()->ProcessAll();
    }
    firstWeb.reset();
    firstBootstrap.reset();
    EXPECT_EQ(reports, 0);
}

} // namespace
