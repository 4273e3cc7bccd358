/*
 * Queries the installed cities database through CitiesDatabase: city and country searches, Select
 * with conditions, sort and limit, and the letter indexes that point into the lists. The suite
 * opens the database once through a temporary object, and no test calls Open itself. Results are
 * reference-counted and hand out their records by position. A letter index is asked for after the
 * query whose list it points into, on the same object. Two settings in the registry change this
 * behaviour and are written back after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/RegistryKey.h"
#include "services/weather/CitiesDatabase.h"
#include "tests/support/NetTestProgram.h"

namespace {

using Bstrlib::BString;
using namespace Trelin::Services::CitiesDatabase;
namespace database = Trelin::database;

RegistryKey Settings()
{
    return RegistryKey(RegistryKey::RootKey::CurrentUser, BString(u"Software\\Qxv\\Trelin"));
}

// Copies the names in the result's own order, so a comparison checks the sorting as well as the
// contents, and the strings stay valid after the result is released.
std::vector<std::u16string> Names(QueryResult &result)
{
    std::vector<std::u16string> names;
    for (int i = 0; i < result.GetCount(); ++i)
        names.emplace_back(result.GetItem(i)->cityName.view());
    return names;
}

class CitiesDatabaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        testsupport::NetTestProgram::Ui();
        CitiesDatabase().Open();
    }
    // Runs after a test even when an ASSERT ended it early. The settings live in the registry, not
    // in the object, so without this they would carry over into the next test.
    ~CitiesDatabaseTest() override
    {
        RegistryKey key = Settings();
        key.SetDWORD(BString(u"Weather_DisableRandomAccess"), 0);
        key.SetString(BString(u"Weather_Focus"), BString(u""));
    }

    CitiesDatabase cities;
};

TEST_F(CitiesDatabaseTest, ASearchIgnoresAccentsAndFindsStatesToo)
{
    struct Case {
        const char16_t *text;
        const char16_t *country;
        std::vector<std::u16string> expected; // in the user's sort order
    };
    // The text may match a state as well as a city: "Texas" lists that state's four cities. The
    // apostrophe in "l'aq" must not end the SQL text. København stands before Kolding because the
    // sort treats ø like o; by code point it would come after.
    const Case cases[] = {
        {u"zur", u"Switzerland", {u"Zürich", u"Zürichberg"}},
        {u"ZÜR", u"Switzerland", {}}, // LIKE folds the case of ASCII letters only
        {u"Zur", u"Switzerland", {u"Zürich", u"Zürichberg"}},
        {u"l'aq", u"Italy", {u"L'Aquila"}},
        {u"Texas", u"United States", {u"Austin", u"Dallas", u"Houston", u"San Antonio"}},
        {u"zur", u"Germany", {}},
        {u"", u"Denmark", {u"Aalborg", u"Aarhus", u"Esbjerg", u"Horsens", u"København", u"Kolding", u"Odense",
                            u"Randers", u"Roskilde", u"Vejle"}},
    };
    for (const Case &c : cases) {
        boost::intrusive_ptr<QueryResult> found = cities.SearchCitiesInCountry(BString(c.text), BString(c.country));
        EXPECT_EQ(Names(*found), c.expected) << std::string(c.text, c.text + 2);
    }
}

TEST_F(CitiesDatabaseTest, RecordsAreReadOnceAndKeptByTheResult)
{
    boost::intrusive_ptr<QueryResult> found = cities.SearchCitiesInCountry(BString(u"zur"), BString(u"Switzerland"));
    ASSERT_EQ(found->GetCount(), 2);
    // A plain pointer to a record the result keeps: asking again gives the same address, not a
    // second copy. The result is held here for as long as the pointer is used.
    const City *first = found->GetItem(0);
    EXPECT_EQ(found->GetItem(0), first);
    EXPECT_EQ(first->country, u"Switzerland");
    EXPECT_EQ(first->state, u"Zürich");
    EXPECT_EQ(first->accuweatherCode.view().substr(0, 2), u"CH");
    EXPECT_GT(first->id, 0);
    EXPECT_EQ(first->latitude, u"");
    try {
        // With two rows the valid positions are 0 and 1, so 2 is the first one that has to throw.
        found->GetItem(2);
        FAIL() << "read past the end";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Index out of bounds.");
    }
    // A result without a statement is refused when it is built, not at its first read.
    EXPECT_THROW(QueryResult(nullptr, nullptr), std::runtime_error);
}

TEST_F(CitiesDatabaseTest, SelectBindsItsValuesAndKnowsItsFields)
{
    WhereCondition quoted;
    quoted.SetCondition(BString(u"cityName"), database::Equals, BString(u"L'Aquila"));
    boost::intrusive_ptr<QueryResult> found = cities.Select(&quoted, nullptr, nullptr);
    ASSERT_EQ(found->GetCount(), 1);
    EXPECT_EQ(found->GetItem(0)->cityName, u"L'Aquila");

    // A value that would be SQL if it were put into the text is only a value.
    WhereCondition hostile;
    hostile.SetCondition(BString(u"country"), database::Equals, BString(u"x\" OR 1=1 OR \"x"));
    EXPECT_EQ(cities.Select(&hostile, nullptr, nullptr)->GetCount(), 0);

    WhereCondition unknown;
    // A field name cannot be bound like a value, so it has to be one of the known fields.
    // SetCondition still accepts this one; the exception comes from Select.
    unknown.SetCondition(BString(u"1=1 OR cityName"), database::Equals, BString(u"x"));
    EXPECT_THROW(cities.Select(&unknown, nullptr, nullptr), std::runtime_error);

    struct Refusal {
        const char16_t *sort;
        const char16_t *limit;
        const char *text;
    };
    const Refusal refusals[] = {
        {nullptr, u"5", "Don't use a limit without setting a sort order.. it causes undefined results."},
        {u"sortOrder", nullptr, "Sort order should not be sortOrder"},
    };
    // A null argument leaves that clause out. Both setters run outside the try block, so the
    // exceptions caught here come from Select itself, and their texts are compared in full.
    for (const Refusal &r : refusals) {
        SortBy sort;
        Limit limit;
        if (r.sort)
            sort.SetSortField(BString(r.sort));
        if (r.limit)
            limit.SetLimit(BString(r.limit));
        try {
            cities.Select(nullptr, r.sort ? &sort : nullptr, r.limit ? &limit : nullptr);
            ADD_FAILURE() << r.text;
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), r.text);
        }
    }
    // A limit of 1 passes without a sort order, whereas the limit of 5 above is refused.
    Limit one;
    one.SetLimit(BString(u"1"));
    EXPECT_EQ(cities.Select(nullptr, nullptr, &one)->GetCount(), 1);

    SortBy byName;
    // These values are refused by the setters already, before any query is made. The same
    // condition object is used again after two refusals, so a refused call must leave it fit for a
    // valid one.
    EXPECT_THROW(byName.SetSortField(BString(u"cityName")), std::runtime_error);
    Limit words;
    EXPECT_THROW(words.SetLimit(BString(u"5; DROP TABLE cities")), std::runtime_error);
    WhereCondition typed;
    EXPECT_THROW(typed.SetCondition(BString(u"id"), database::Equals, true), std::runtime_error);
    EXPECT_THROW(typed.SetCondition(BString(u""), database::Equals, BString(u"x")), std::runtime_error);
    typed.SetCondition(BString(u"id"), database::LTE, 3);
    EXPECT_EQ(cities.Select(&typed, nullptr, nullptr)->GetCount(), 3);
}

TEST_F(CitiesDatabaseTest, CountriesComeFromTheirTableWithLetterIndexes)
{
    boost::intrusive_ptr<CountryQueryResult> countries = cities.GetCountryList();
    ASSERT_EQ(countries->GetCount(), 16);
    EXPECT_EQ(countries->GetItem(0)->country, u"Austria");
    EXPECT_EQ(countries->GetItem(0)->cityName, u"");

    // A: Austria (0); B: none, so A's again; C: Canada (1) ... U: United Kingdom (14).
    EXPECT_EQ(cities.GetCountryLetterIndex(0), 0);
    EXPECT_EQ(cities.GetCountryLetterIndex(1), 0);
    EXPECT_EQ(cities.GetCountryLetterIndex(2), 1);
    EXPECT_EQ(cities.GetCountryLetterIndex('U' - 'A'), 14);
    // A letter without a country takes the index of the nearest earlier letter that has one, so Z
    // gives U's 14. Numbers outside 0 to 25 give 0 instead of an error.
    EXPECT_EQ(cities.GetCountryLetterIndex(25), cities.GetCountryLetterIndex('U' - 'A'));
    EXPECT_EQ(cities.GetCountryLetterIndex(26), 0);
    EXPECT_EQ(cities.GetCountryLetterIndex(-1), 0);

    boost::intrusive_ptr<CountryQueryResult> search = cities.SearchCountries(BString(u"Sw"));
    ASSERT_EQ(search->GetCount(), 2);
    EXPECT_EQ(search->GetItem(0)->country, u"Sweden");
    EXPECT_EQ(search->GetItem(1)->country, u"Switzerland");

    boost::intrusive_ptr<QueryResult> swiss = cities.SearchCitiesInCountry(BString(u""), BString(u"Switzerland"));
    const std::vector<std::u16string> names = Names(*swiss);
    const int z = cities.GetCityLetterIndex('Z' - 'A');
    // The cast turns a negative index into a huge number, so this one check catches an index below
    // the list as well as one past its end.
    ASSERT_LT(static_cast<std::size_t>(z), names.size());
    EXPECT_EQ(names[static_cast<std::size_t>(z)].front(), u'Z');
    EXPECT_EQ(cities.GetCityLetterIndex('A' - 'A'), 0); // no Swiss city begins with A
}

TEST_F(CitiesDatabaseTest, TheFocusCountryAndTheSwitchForTheIndexesComeFromTheSettings)
{
    RegistryKey key = Settings();
    // Each setting is written before the object that should follow it is built, so the test does
    // not depend on when the object reads it.
    ASSERT_TRUE(key.SetString(BString(u"Weather_Focus"), BString(u"Nowhere")));
    CitiesDatabase unfocused;
    unfocused.GetCountryList();
    // -1 says that the focus country is not in the list, so the index has to be checked before it
    // is given to GetItem, as is done for Italy below.
    EXPECT_EQ(unfocused.GetFocusIndex(), -1);

    ASSERT_TRUE(key.SetString(BString(u"Weather_Focus"), BString(u"Italy")));
    CitiesDatabase focused;
    boost::intrusive_ptr<CountryQueryResult> countries = focused.GetCountryList();
    ASSERT_GE(focused.GetFocusIndex(), 0);
    EXPECT_EQ(countries->GetItem(focused.GetFocusIndex())->country, u"Italy");

    ASSERT_TRUE(key.SetDWORD(BString(u"Weather_DisableRandomAccess"), 1));
    CitiesDatabase sequential;
    sequential.GetCountryList();
    sequential.SearchCitiesInCountry(BString(u""), BString(u"Italy"));
    // With the indexes switched off every letter gives 0, even U, which gives 14 otherwise.
    for (int letter = 0; letter < 26; ++letter) {
        EXPECT_EQ(sequential.GetCountryLetterIndex(letter), 0);
        EXPECT_EQ(sequential.GetCityLetterIndex(letter), 0);
    }
}

TEST_F(CitiesDatabaseTest, TheInstalledDatabaseIsOnlyRead)
{
    auto city = std::make_shared<City>();
    // Writing is refused through the returned code, not through an exception as in Select.
    EXPECT_EQ(cities.Insert(city), database::InvalidOperation);
    EXPECT_EQ(cities.Update(city), database::InvalidOperation);
}

} // namespace
