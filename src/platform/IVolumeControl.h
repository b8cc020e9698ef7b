#pragma once

#include <functional>
#include <memory>

// The loudness of the scanner's sound output. The implementations over the
// sound system register a factory with setFactory; until one is registered
// create gives a control that reached no device (isValid false).
class IVolumeControl {
public:
    enum VolumeType { Master = 0, Wave = 1 };
    using Factory = std::function<std::unique_ptr<IVolumeControl>(VolumeType)>;

    IVolumeControl() = default;
    IVolumeControl(const IVolumeControl&) {}
    IVolumeControl& operator=(const IVolumeControl&) { return *this; }
    virtual ~IVolumeControl() = default;

    virtual bool isValid() const = 0;
    virtual unsigned getVolume() const = 0;
    virtual bool setVolume(unsigned volume) = 0;
    virtual bool getMute() const = 0;
    virtual bool setMute(bool mute) = 0;
    virtual unsigned getMin() const = 0;
    virtual unsigned getMax() const = 0;

    // Never null.
    static std::unique_ptr<IVolumeControl> create(VolumeType type);
    // An empty factory goes back to the unusable controls.
    static void setFactory(Factory factory);
};
