// Interface files: any document loads or fails with a message, against the built-in classes and the
// main bundle's pictures.
#include "FuzzSupport.h"

#include "core/Bundle.h"
#include "core/Context.h"
#include "ui/InterfaceLoader.h"
#include "ui/ViewController.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    static core::Context context; // the shared services the loaded objects reach, for the whole run
    static auto bundle = core::Bundle::main();
    auto owner = std::make_shared<ui::ViewController>();
    requireReasonForRefusal(ui::InterfaceLoader::loadText(std::string_view(reinterpret_cast<char const*>(data), size), *bundle, owner));
    return 0;
}
