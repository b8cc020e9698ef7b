#pragma once

#include "commonui/ButtonAction.h"

#include <map>
#include <memory>
#include <string>

// The actions of every touch-screen button, read once from the active
// protocol suite's "ButtonActions.xml" (the user's copy when there is one).
// The one repository is made by the first GetInstance and lives until
// DestroyInstance, after which the next GetInstance reads the file anew.
//
// No lock: made during start-up and used by the GUI thread, which builds the
// touch-screen panels. Pointers from GetAction die with the repository.
class ActionRepository {
public:
    struct Deleter {
        void operator()(ActionRepository* repository) const { delete repository; }
    };

    ActionRepository(const ActionRepository&) = delete;
    ActionRepository& operator=(const ActionRepository&) = delete;

    // Never null. A file that cannot be read is logged once, and the empty
    // repository stays in place.
    static ActionRepository* GetInstance();
    static void DestroyInstance();

    // The button of exactly that name (case counts), or null.
    const ButtonAction* GetAction(const wchar_t* name) const;

private:
    ActionRepository() = default;
    ~ActionRepository() = default;

    bool Load();

    std::map<std::wstring, std::unique_ptr<ButtonAction>> m_actions;

    static std::unique_ptr<ActionRepository, Deleter> m_instance;
};
