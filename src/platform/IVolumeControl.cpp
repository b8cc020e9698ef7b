#include "platform/IVolumeControl.h"

#include <mutex>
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

std::mutex& volumeFactoryLock()
{
    static std::mutex lock;
    return lock;
}

IVolumeControl::Factory& volumeFactory()
{
    static IVolumeControl::Factory factory;
    return factory;
}

} // namespace

std::unique_ptr<IVolumeControl> IVolumeControl::create(VolumeType type)
{
    Factory factory;
    {
        std::lock_guard<std::mutex> guard(volumeFactoryLock());
        factory = volumeFactory();
    }
    std::unique_ptr<IVolumeControl> control = factory ? factory(type) : nullptr;
    return control ? std::move(control) : std::make_unique<UnreachedVolumeControl>();
}

void IVolumeControl::setFactory(Factory factory)
{
    std::lock_guard<std::mutex> guard(volumeFactoryLock());
    volumeFactory() = std::move(factory);
}
