/*
 * Pairs the script name of each service module with the function that opens it, and joins that
 * table to the core module's opener for the shell. Building the table opens nothing, as the
 * entries are just names and function addresses. The addresses also tie the modules into the
 * program: an opener refers to its module's binding files, whose static objects do the
 * registering.
 */
#include "swig/ShellScriptModules.h"

#include "swig/audio_manager/audio_managerluabindings.h"
#include "swig/ambrel/ambrelluabindings.h"
#include "swig/Pentara_manager/Pentara_managerluabindings.h"
#include "swig/RSSReader/RSSReaderluabindings.h"
#include "swig/call_log_database/call_log_databaseluabindings.h"
#include "swig/camera_album/camera_albumluabindings.h"
#include "swig/contacts_database/contacts_databaseluabindings.h"
#include "swig/core/trelinluabindings.h"
#include "swig/io/ioluabindings.h"
#include "swig/dravik_bootstrap/dravikserviceluabindings.h"
#include "swig/cril/crilluabindings.h"
#include "swig/favorites/favoritesluabindings.h"
#include "swig/launcher/launcherluabindings.h"
#include "swig/machine_status/machine_statusluabindings.h"
#include "swig/messaging/messagingluabindings.h"
#include "swig/weather/weatherluabindings.h"

namespace Trelin::swig {

namespace {

// Each service module joins this table with its service.
const ServiceModule kServiceModules[] = {
    {"io_svc", &OpenIoModule},
    {"machine_status_svc", &OpenMachineStatusModule},
    {"messaging_svc", &OpenMessagingModule},
    {"weather_svc", &OpenWeatherModule},
    {"contacts_database_svc", &OpenContactsDatabaseModule},
    {"call_log_database_svc", &OpenCallLogDatabaseModule},
    {"audio_manager_svc", &OpenAudioManagerModule},
    {"camera_album_svc", &OpenCameraAlbumModule},
    {"ambrel_svc", &OpenAmbrelModule},
    {"Pentara_manager_svc", &OpenPentaraManagerModule},
    {"favorites_svc", &OpenFavoritesModule},
    {"launcher_svc", &OpenLauncherModule},
    {"RSSReader_svc", &OpenRSSReaderModule},
    {"cril_svc", &OpenCrilModule},
    {"dravik_bootstrap_svc", &OpenDravikBootstrapModule},
};

} // namespace

const ScriptModules &ShellScriptModules()
{
    // Built on the first call and kept until the program ends, so the reference stays good and
    // later calls return the same object. A service module that is not listed in kServiceModules
    // is not part of it.
    static const ScriptModules modules{&OpenCoreScriptModule, kServiceModules};
    return modules;
}

} // namespace Trelin::swig
