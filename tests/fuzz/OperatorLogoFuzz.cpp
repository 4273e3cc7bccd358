// The operator's logo: the radio's identity of the SIM (here from the emulated
// SIM, whose values the input writes) picks a configured operator, whose "Logo"
// names a file. Whatever the registry holds, the answer comes, once, and is ""
// or a text without terminators that names a file that is there.
#include "operators/logo/OperatorLogoCustomization.h"
#include "platform/fs/FileAttributes.h"
#include "platform/registry/DeviceRegistry.h"
#include "platform/process/Module.h"
#include "platform/text/Utf.h"
#include "tests/fuzz/RegistryInput.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using Qxv::Services::CRIL::OperatorLogoCustomization;
using fuzzregistry::reg::Key;

std::u16string LogoKey(const std::u16string &code)
{
    return std::u16string(OperatorLogoCustomization::kLogoKey) + u"\\" + code;
}

struct Answers {
    int count = 0;
    std::u16string path;
    void On(Bstrlib::BString answer)
    {
        ++count;
        path = answer.view();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool prepared = [] {
        const std::string &device = fuzzregistry::Device("operator_logo");
        std::filesystem::create_directories(device + "/Windows");
        std::filesystem::copy_file(TRELIN_RIL_LIBRARY, device + "/Windows/libril.so",
                                   std::filesystem::copy_options::overwrite_existing);
        fuzzdevice::Write(device, "Logos/north.png", "logo");
        // The fuzzer counts coverage in the library's own memory: unloading it
        // after each input would leave the fuzzer reading unmapped counters.
        if (auto library = platform::process::Module::Load(u"ril.dll"))
            library->KeepLoaded();
        else
            std::abort();
        return true;
    }();
    (void)prepared;
    TestUiDispatcher &ui = fuzzregistry::Ui();
    const std::u16string emulation(platform::registry::kEmulationKey);
    static fuzzregistry::Places places({
        {Key::LocalMachine, emulation, u"IMSI"},
        {Key::LocalMachine, emulation, u"MEID"},
        {Key::LocalMachine, OperatorLogoCustomization::kLogoKey, u"EnableOperatorName"},
        {Key::LocalMachine, OperatorLogoCustomization::kLogoKey, u"Logo"},
        {Key::LocalMachine, LogoKey(u"31026"), u"Logo"},
        {Key::LocalMachine, LogoKey(u"A1000"), u"Logo"},
        {Key::LocalMachine, LogoKey(u"a\\b"), u"Logo"},
        {Key::LocalMachine, LogoKey(u"\xe9t\xe9"), u"Logo"},
    });
    places.Write(data, size);

    OperatorLogoCustomization logo;
    Answers answers;
    logo.OnLoadLogoComplete.Connect(&answers, &Answers::On);
    logo.Init();
    // The radio is let go from the UI thread once it has answered.
    if (!ui.RunUntil([&] { return answers.count != 0 && (!logo.GetReader() || !logo.GetReader()->HoldsRadio()); }))
        std::abort();
    ui.Get().ProcessAll();
    if (answers.count != 1 || answers.path.find(u'\0') != std::u16string::npos)
        std::abort();
    if (!answers.path.empty() &&
        platform::fs::GetFileAttributes(answers.path) == platform::fs::INVALID_FILE_ATTRIBUTES)
        std::abort();
    logo.EnableOperatorName.GetValue();
    fuzzregistry::Settle();
    return 0;
}
