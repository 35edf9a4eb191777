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
    std::string full = (status == 0 && raw) ? raw : mangled;
    std::free(raw);
    // Keep the last "::"-separated part, with its template arguments dropped. Separators inside
    // template arguments, parameter lists or braces ("Outer<ns::A>::Inner", "f(ns::B)::Local",
    // "(anonymous namespace)::Name") do not count.
    std::string name;
    int angles = 0;
    int brackets = 0;
    for (std::size_t i = 0; i < full.size(); ++i) {
        char c = full[i];
        if (c == '<') {
            ++angles;
        } else if (c == '>') {
            angles = angles > 0 ? angles - 1 : 0;
        } else if (angles > 0) {
            continue;
        } else if (c == ':' && brackets == 0 && i + 1 < full.size() && full[i + 1] == ':') {
            name.clear();
            ++i;
        } else {
            if (c == '(' || c == '{' || c == '[')
                ++brackets;
            else if ((c == ')' || c == '}' || c == ']') && brackets > 0)
                --brackets;
            name += c;
        }
    }
    return name;
}

} // namespace core
