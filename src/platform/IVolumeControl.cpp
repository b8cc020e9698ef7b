/*
 * Creates volume controls through a registered factory and falls back to an inert control, so
 * callers check isValid instead of testing for null. The factory can be swapped at run time;
 * controls already handed out are not touched.
 */
#include "platform/IVolumeControl.h"

#include "platform/SwappableHook.h"

#include <utility>

namespace {

// What create hands out while no sound system registered itself.
class UnreachedVolumeControl : public IVolumeControl {
public:
    bool isValid() const override { return false; }
    unsigned getVolume() const override { return 0; }
    bool setVolume(unsigned) override { return false; }
    bool getMute() const override { return false; }
    bool setMute(bool) override { return false; }
    unsigned getMin() const override { return 0; }
    unsigned getMax() const override { return 0; }
};

platform::SwappableHook<IVolumeControl::Factory>& volumeFactory()
{
    static platform::SwappableHook<IVolumeControl::Factory> factory;
    return factory;
}

} // namespace

std::unique_ptr<IVolumeControl> IVolumeControl::create(VolumeType type)
{
    const Factory factory = volumeFactory().get();
    // The factory is tested first because calling an empty std::function throws.
    std::unique_ptr<IVolumeControl> control = factory ? factory(type) : nullptr;
    // A factory that returns null ends in the same fallback as no factory, which keeps the promise
    // of a non-null result.
    return control ? std::move(control) : std::make_unique<UnreachedVolumeControl>();
}

void IVolumeControl::setFactory(Factory factory)
{
    volumeFactory().set(std::move(factory));
}
