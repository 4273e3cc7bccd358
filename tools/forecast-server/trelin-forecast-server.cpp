// trelin-forecast-server: answers the weather pages' forecast requests for the
// bundled cities on this machine, in the reply format the weather service reads.
//
//   trelin-forecast-server [--port N] [--climate FILE] [--access-code CODE]
//
// Listens on 127.0.0.1 only (port 8470 unless given; 0 picks a free one), prints
// "listening on http://127.0.0.1:PORT" once ready, and serves
// GET /widget/qxv/forecast-data_v3.asp?locCode=CODE&ac=CODE&version=1&device=...
// with a five-day forecast drawn from the city's climate line, the same for one
// city all day. A wrong access code answers 403, an unknown city 404.
#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One city's line of the climate file, with temperatures in Celsius. The icon list must not be
// empty: Period and Forecast take a remainder by its size, and ReadClimate makes sure of at least
// one entry.
struct Climate {
    std::string name;
    int high = 15;
    int low = 5;
    std::vector<int> icons;
};

// Indexed by tm_wday, so Sunday must stay first.
const char *const kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char *const kDirections[] = {"N", "NNE", "NE", "ENE", "E", "ESE", "SE", "SSE",
                                   "S", "SSW", "SW", "WSW", "W", "WNW", "NW", "NNW"};

const char *Describe(int icon)
{
    switch (icon) {
    case 1: return "Sunny";
    case 2: return "Mostly Sunny";
    case 3: return "Partly Sunny";
    case 4: return "Intermittent Clouds";
    case 5: return "Hazy Sunshine";
    case 6: return "Mostly Cloudy";
    case 7: return "Cloudy";
    case 8: return "Dreary";
    case 12: return "Showers";
    case 14: return "Partly Sunny with Showers";
    case 15: return "Thunderstorms";
    case 18: return "Rain";
    case 19: return "Flurries";
    case 20: return "Mostly Cloudy with Flurries";
    case 22: return "Snow";
    case 30: return "Hot";
    default: return "Fair";
    }
}

// Reads tab-separated lines of code, name, high, low and a comma-separated icon list. Blank lines,
// lines starting with # and lines of fewer than five fields are skipped, and a code that occurs
// twice keeps its last line. A file that cannot be opened gives an empty map, which main reports
// as no cities.
std::map<std::string, Climate> ReadClimate(const std::string &path)
{
    std::map<std::string, Climate> table;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t'))
            fields.push_back(field);
        if (fields.size() < 5)
            continue;
        Climate climate;
        climate.name = fields[1];
        climate.high = std::atoi(fields[2].c_str());
        climate.low = std::atoi(fields[3].c_str());
        std::stringstream icons(fields[4]);
        while (std::getline(icons, field, ','))
            climate.icons.push_back(std::atoi(field.c_str()));
        // Happens when an empty fifth field is followed by a sixth; with nothing after it, the
        // split yields only four fields and the line was skipped above.
        if (climate.icons.empty())
            climate.icons.push_back(1);
        table[fields[0]] = climate;
    }
    return table;
}

// Turns a city code and a number into a repeatable scattered value, so a forecast needs no stored
// state. The arithmetic is unsigned and may wrap; changing a constant changes the forecasts.
unsigned Mix(const std::string &code, int day)
{
    unsigned value = 2166136261u;
    for (char c : code)
        value = (value ^ static_cast<unsigned char>(c)) * 16777619u;
    return (value ^ static_cast<unsigned>(day)) * 2654435761u;
}

std::string Escape(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Whole-number arithmetic that cuts toward zero: 15 gives 59, 22 gives 71 (not 71.6) and -1 gives
// 31.
int Fahrenheit(int celsius)
{
    return celsius * 9 / 5 + 32;
}

void Period(std::ostringstream &xml, const std::string &code, const Climate &climate, int index, const char *name,
            const std::tm &date)
{
    // Each day has 16 numbers; the periods use indexes 0 to 6 and Forecast uses 15 for the current
    // weather, so none is shared. On day 10, Today is 160, Tonight 161 and the current weather
    // 175, while Tomorrow is 11 * 16 + 2 = 178.
    const unsigned mix = Mix(code, date.tm_yday * 16 + index);
    const int icon = climate.icons[mix % climate.icons.size()];
    // Both spellings are needed: Tonight has a small n, Tomorrow Night a capital one.
    const bool night = std::string(name).find("night") != std::string::npos ||
                       std::string(name).find("Night") != std::string::npos;
    // The remainder less 2 moves the value by -2 to 2 degrees: a climate high of 15 gives 13 to 17
    // by day and 7 to 11 by night. The values below shift mix by different amounts, so that they
    // do not all follow the same remainder.
    const int high = climate.high + static_cast<int>(mix % 5) - 2 - (night ? 6 : 0);
    const int low = climate.low + static_cast<int>((mix >> 3) % 5) - 2 - (night ? 3 : 0);
    const int kph = 5 + static_cast<int>((mix >> 6) % 30);
    char dateText[16];
    std::strftime(dateText, sizeof dateText, "%m/%d/%Y", &date);
    xml << "    <day>\n"
        << "      <date>" << dateText << "</date>\n"
        << "      <name>" << name << "</name>\n"
        << "      <condition icon=\"" << icon << "\">" << Describe(icon) << "</condition>\n"
        << "      <high c=\"" << high << "\" f=\"" << Fahrenheit(high) << "\"/>\n"
        << "      <low c=\"" << low << "\" f=\"" << Fahrenheit(low) << "\"/>\n"
        << "      <winddir direction=\"" << kDirections[(mix >> 11) % 16] << "\"/>\n"
        << "      <windspd kph=\"" << kph << "\" mph=\"" << kph * 5 / 8 << "\"/>\n"
        << "      <uvi>" << (night ? 0 : 1 + static_cast<int>((mix >> 15) % 8)) << "</uvi>\n"
        << "    </day>\n";
}

std::string Forecast(const std::string &code, const Climate &climate)
{
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    std::ostringstream xml;
    const unsigned mix = Mix(code, today.tm_yday * 16 + 15);
    const int icon = climate.icons[mix % climate.icons.size()];
    // A high of 15 and a low of 5 give 8 to 12.
    const int temperature = (climate.high + climate.low) / 2 + static_cast<int>(mix % 5) - 2;
    xml << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<weather>\n"
        << "  <current>\n"
        << "    <temp c=\"" << temperature << "\" f=\"" << Fahrenheit(temperature) << "\"/>\n"
        << "    <condition icon=\"" << icon << "\">" << Describe(icon) << "</condition>\n"
        << "  </current>\n"
        << "  <!-- " << Escape(climate.name) << " -->\n"
        << "  <forecast>\n";
    std::tm day = today;
    Period(xml, code, climate, 0, "Today", day);
    Period(xml, code, climate, 1, "Tonight", day);
    std::time_t next = now + 86400;
    localtime_r(&next, &day);
    Period(xml, code, climate, 2, "Tomorrow", day);
    Period(xml, code, climate, 3, "Tomorrow Night", day);
    // These take indexes 4 to 6, after the four periods above, and have no night period of their
    // own.
    for (int i = 2; i <= 4; ++i) {
        next = now + 86400 * i;
        localtime_r(&next, &day);
        Period(xml, code, climate, 2 + i, kWeekdays[day.tm_wday], day);
    }
    xml << "  </forecast>\n</weather>\n";
    return xml.str();
}

// The environment variable wins when it is set; otherwise the path lies in the source tree whose
// location was fixed at build time.
std::string DefaultClimate()
{
    if (const char *root = std::getenv("TRELIN_DEVICE_ROOT"))
        return std::string(root) + "/Windows/qxv/forecast-server/climate.txt";
    return std::string(TRELIN_SOURCE_DIR) + "/content/device/Windows/qxv/forecast-server/climate.txt";
}

} // namespace

int main(int argc, char **argv)
{
    int port = 8470;
    std::string climatePath = DefaultClimate();
    std::string accessCode = "Kx7mQv4P";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            port = std::atoi(argv[++i]);
        } else if (arg == "--climate" && i + 1 < argc) {
            climatePath = argv[++i];
        } else if (arg == "--access-code" && i + 1 < argc) {
            accessCode = argv[++i];
        } else {
            std::fprintf(stderr, "usage: trelin-forecast-server [--port N] [--climate FILE] [--access-code CODE]\n");
            return 2;
        }
    }
    const std::map<std::string, Climate> climate = ReadClimate(climatePath);
    if (climate.empty()) {
        std::fprintf(stderr, "trelin-forecast-server: no cities in %s\n", climatePath.c_str());
        return 1;
    }

    httplib::Server server;
    // The handler refers to climate and accessCode in main, which stay alive because main blocks
    // in listen_after_bind. Requests can be handled on several threads at once; they only read
    // these two, and find, unlike operator[], adds no entry for an unknown code.
    server.Get("/widget/qxv/forecast-data_v3.asp", [&](const httplib::Request &request, httplib::Response &response) {
        if (request.get_param_value("ac") != accessCode) {
            response.status = 403;
            response.set_content("wrong access code\n", "text/plain");
            return;
        }
        const auto found = climate.find(request.get_param_value("locCode"));
        if (found == climate.end()) {
            response.status = 404;
            response.set_content("unknown location\n", "text/plain");
            return;
        }
        response.set_content(Forecast(found->first, found->second), "text/xml");
    });
    // Binding comes before the announcement, so the port printed is the one in use, also when 0
    // was asked for. A negative value stands for failure in both branches.
    const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound < 0) {
        std::fprintf(stderr, "trelin-forecast-server: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    std::printf("listening on http://127.0.0.1:%d\n", bound);
    // Output to a pipe is buffered, so without the flush a program waiting for this line might not
    // see it while the server runs.
    std::fflush(stdout);
    return server.listen_after_bind() ? 0 : 1;
}
