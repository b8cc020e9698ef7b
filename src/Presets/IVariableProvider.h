#pragma once

#include "Presets/IProvider.h"
#include "Presets/IVariableConsumer.h"

// Tells its consumers which preset is now selected.
class IVariableProvider : public IProvider<IVariableConsumer> {
public:
    virtual ~IVariableProvider() = default;

    // Holds the lock for the whole pass: a consumer must not add or remove
    // consumers of this provider from inside the call.
    virtual void OnChangePreset(const PresetUtility::PresetAssignment& assignment)
    {
        CriticalSectionLock guard(GetLock());
        for (IVariableConsumer* consumer : GetConsumers())
            if (consumer)
                consumer->OnChangePreset(assignment);
    }
};
