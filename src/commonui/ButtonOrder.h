#pragma once

#include "commonui/ButtonPlacement.h"

#include <map>
#include <memory>
#include <string>

class IButtonHolder;

// The button lists of the touch-screen panels, per layout and panel: the
// factory lists of the active protocol suite's "order.xml" and the user's
// changes in the user's copy of that file, which keeps only the lists that
// differ from the factory's. Each panel is tied to the layout that was
// current when it first asked; a panel shared by all layouts keeps its lists
// under "Common", and when one instance of it saves, every instance reloads.
//
// The console selects the layout before it builds each panel, the panel then
// asks for its list, saves an edited one and unregisters when it goes; a new
// protocol suite is read after DestroyInstance.
//
// No lock: everything runs on the GUI thread.
class ButtonOrder {
public:
    struct Deleter {
        void operator()(ButtonOrder* order) const { delete order; }
    };

    ButtonOrder(const ButtonOrder&) = default;
    ButtonOrder& operator=(const ButtonOrder&) = default;

    static void SetCurrentLayout(const wchar_t* layout);
    static void SetLayoutCommon();

    // Pointers into the sets: valid until the entry is replaced or removed
    // by SaveButtonList, or DestroyInstance. Callers copy what they keep.
    static const ButtonPlacementList* GetFactoryList(IButtonHolder* holder);
    // The user's list, else the factory list, else null.
    static const ButtonPlacementList* GetUserList(IButtonHolder* holder);
    // True when nothing needed saving or the file was written; false when
    // writing failed, the change then staying in memory.
    static bool SaveButtonList(IButtonHolder* holder, const ButtonPlacementList& list);
    // Forgets the holder's layout; its lists stay.
    static void Unregister(IButtonHolder* holder);
    // Drops both sets and every holder's layout; the next request reads the
    // files again.
    static void DestroyInstance();

private:
    using HolderLists = std::map<std::wstring, ButtonPlacementList>;
    using Layouts = std::map<std::wstring, HolderLists>;

    ButtonOrder() = default;
    ~ButtonOrder() = default;

    // Ties a new holder to the current layout, or makes a known holder's
    // layout current again; returns the holder's name.
    static std::wstring Bind(IButtonHolder* holder);
    static ButtonOrder* GetFactory();
    static ButtonOrder* GetUser();
    // The instances of the saving holder's shared panel rebuild their buttons.
    static void ReloadSharedPanel(const std::wstring& name);

    bool Load(bool factory);
    bool Save() const;
    void RemoveAll() { m_layouts.clear(); }
    const ButtonPlacementList* GetButtonList(const std::wstring& name) const;
    bool ListEqual(const std::wstring& name, const ButtonPlacementList& list) const;
    // Removes the list of the current layout; false when there is none.
    bool RemoveButtonList(const std::wstring& name);

    Layouts m_layouts;

    static std::unique_ptr<ButtonOrder, Deleter> m_factory;
    static std::unique_ptr<ButtonOrder, Deleter> m_user;
    static std::map<IButtonHolder*, std::wstring> m_origins;
    static std::wstring m_currentLayout;
};
