#pragma once

#include <atomic>
#include <cstddef>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KVZ_TEST_MALLOC_HOOKS 1
// The sanitizers' runtime entry point (g++ ships no header for it).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, std::size_t),
                                                          void (*onFree)(const volatile void*));
#endif

// The largest heap block (malloc, new, Qt's arrays alike) that any thread
// allocated while an object lives. The sanitizers' allocator hooks see every
// block; a build without a sanitizer has no such hook, so there available()
// is false and the bound cannot be checked.
class LargestAllocation {
public:
    LargestAllocation()
    {
        install();
        largest_() = 0;
        watching_() = true;
    }
    ~LargestAllocation() { watching_() = false; }
    LargestAllocation(const LargestAllocation&) = delete;
    LargestAllocation& operator=(const LargestAllocation&) = delete;

    static bool available()
    {
#ifdef KVZ_TEST_MALLOC_HOOKS
        return true;
#else
        return false;
#endif
    }
    std::size_t bytes() const { return largest_(); }

private:
    static std::atomic<bool>& watching_()
    {
        static std::atomic<bool> value{false};
        return value;
    }
    static std::atomic<std::size_t>& largest_()
    {
        static std::atomic<std::size_t> value{0};
        return value;
    }

#ifdef KVZ_TEST_MALLOC_HOOKS
    static void onMalloc(const volatile void*, std::size_t size)
    {
        if (!watching_().load(std::memory_order_relaxed))
            return;
        std::size_t seen = largest_().load(std::memory_order_relaxed);
        while (size > seen && !largest_().compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
        }
    }
    static void onFree(const volatile void*) {}
    // The sanitizers keep a handful of hook pairs and never drop one, so the
    // pair is installed once per program and switched by watching_.
    static void install()
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(&onMalloc, &onFree) != 0;
        (void)installed;
    }
#else
    static void install() {}
#endif
};
