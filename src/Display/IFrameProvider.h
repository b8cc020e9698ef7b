#pragma once

// Marks the classes that hand out processed frames.
class IFrameProvider {
public:
    virtual ~IFrameProvider() = default;
};
