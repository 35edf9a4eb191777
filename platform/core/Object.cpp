#include "core/Object.h"

#include <cxxabi.h>
#include <cstdlib>
#include <typeinfo>

namespace core {

std::string Object::className() const
{
    return demangledClassName(typeid(*this).name());
}

std::string demangledClassName(char const* mangled)
{
    int status = 0;
    char* raw = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && raw) ? raw : mangled;
    std::free(raw);
    // Drop template arguments, then namespaces.
    if (auto angle = name.find('<'); angle != std::string::npos)
        name.erase(angle);
    if (auto colon = name.rfind("::"); colon != std::string::npos)
        name.erase(0, colon + 2);
    return name;
}

} // namespace core
