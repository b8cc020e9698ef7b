#pragma once
// dlsym and the platform's untyped callback arguments hand a function's
// address over as an object pointer. POSIX makes the two alike; C++ leaves a
// cast between them to the compiler, so the bits are copied instead.
#include <cstring>
#include <type_traits>

namespace platform {

template <typename Function>
Function functionPointerFrom(void* address)
{
    static_assert(std::is_pointer_v<Function> && std::is_function_v<std::remove_pointer_t<Function>>);
    static_assert(sizeof(Function) == sizeof(void*));
    Function function;
    std::memcpy(&function, &address, sizeof function);
    return function;
}

} // namespace platform
