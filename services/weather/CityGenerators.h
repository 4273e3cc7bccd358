#pragma once
// The list generators of the weather pages' city and country lists: records of
// the cities database, each shown as one library character. The whole of both
// templates is instantiated for City in the weather service, so every member is
// compiled and checked here, not only those a binding happens to call.
#include "services/weather/City.h"
#include "tavra/include/ItemGeneratorBase.h"
#include "tavra/include/LibraryGenerator.h"

namespace Trelin {

using CityGeneratorBase = tavra::ItemGeneratorBase<Services::CitiesDatabase::City>;
using CityLibraryGenerator = tavra::LibraryGenerator<Services::CitiesDatabase::City>;

} // namespace Trelin
