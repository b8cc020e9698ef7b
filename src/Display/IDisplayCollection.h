#pragma once

class IFrameListener;

// The entry points through which other libraries register frame listeners
// without knowing the display classes. Listeners are owned by whoever
// registered them and must be removed before they are destroyed.
class IDisplayCollection {
public:
    IDisplayCollection& operator=(const IDisplayCollection&) { return *this; }

    // Into the collection's own list, which displays receive at the next
    // CDisplayCollection::Create. Makes the collection when it is absent.
    static void AddFrameListener(IFrameListener* listener);
    // From the collection's list and every display's; once it returns the
    // listener is no longer called (a running call is waited for).
    static void RemoveFrameListener(IFrameListener* listener);
};
