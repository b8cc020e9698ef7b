/*
 * Demangles a type's name with the C++ ABI, frees the allocated buffer on return, and falls back
 * to the raw name on failure.
 */
#include "widgets/RuntimeClassName.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>

std::string RuntimeClassName(const std::type_info& type)
{
    int status = 0;
    const std::unique_ptr<char, decltype(&std::free)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), &std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}
