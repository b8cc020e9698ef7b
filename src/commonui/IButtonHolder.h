#pragma once

#include <string>

// A touch-screen panel whose buttons the user may choose and arrange. Its
// name keys its button lists, so the instances of a panel shared by all
// layouts share one name.
class IButtonHolder {
public:
    virtual std::wstring GetHolderName() = 0;
    // Rebuilds the panel's buttons from the orders (ButtonOrder::GetUserList).
    virtual void ReloadButtons() = 0;

protected:
    IButtonHolder() = default;
    IButtonHolder(const IButtonHolder&) = default;
    IButtonHolder& operator=(const IButtonHolder&) = default;
    // Holders are never destroyed through this interface.
    ~IButtonHolder() = default;
};
