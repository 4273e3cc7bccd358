// The weather pages' list generators over the cities database: a list shows the
// records of a search, a new search replaces them, and the generator holds the
// result it shows.
#include <gtest/gtest.h>

#include "services/weather/CityGenerators.h"
#include "services/weather/CitiesDatabase.h"
#include "tests/support/NetTestProgram.h"
#include "tests/tavra/lists/ListFixtures.h"

namespace {

using Trelin::Services::CitiesDatabase::CitiesDatabase;
using Trelin::Services::CitiesDatabase::QueryResult;

TEST(CityGeneratorTest, ItemsShowTheSearchAndFollowANewOne)
{
    CitiesDatabase cities;
    if (!CitiesDatabase::IsOpen())
        cities.Open();
    boost::intrusive_ptr<QueryResult> swiss = cities.SearchCitiesInCountry(Bstrlib::BString(u"zur"),
                                                                           Bstrlib::BString(u"Switzerland"));
    boost::intrusive_ptr<QueryResult> countries = cities.GetCountryList();
    ASSERT_EQ(swiss->GetCount(), 2);
    ASSERT_EQ(countries->GetCount(), 16);

    liststest::FakeHost host;
    {
        Trelin::CityLibraryGenerator generator(swiss.get(), nullptr, Bstrlib::BString(), -1);
        EXPECT_EQ(swiss->GetRefCount(), 2);
        generator.Initialize(&host, host.GetPlatform(), host.GetLibrary());
        generator.RealizeItems(0, generator.GetCount());
        EXPECT_EQ(host.HostedCount(), 2u);
        EXPECT_EQ(generator.GetData(0), swiss->GetItem(0));
        EXPECT_EQ(generator.GetData(0)->cityName, u"Zürich");
        EXPECT_EQ(generator.GetData(1)->cityName, u"Zürichberg");

        generator.SetCollection(countries.get());
        EXPECT_EQ(swiss->GetRefCount(), 1);
        EXPECT_EQ(host.HostedCount(), 0u); // a new collection is a reset
        ASSERT_EQ(generator.GetCount(), 16);
        generator.RealizeItems(0, 3);
        EXPECT_EQ(generator.GetData(0)->country, u"Austria");
        EXPECT_EQ(generator.GetCollection().get(), countries.get());
        generator.Finalize();
    }
    EXPECT_EQ(countries->GetRefCount(), 1);
}

} // namespace
