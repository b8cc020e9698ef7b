/*
 * Finds, compares and stores the button lists of panels in two sets, one from the factory file and
 * one from the user's. Requests for a list and saves go through Bind first, which may switch the
 * shared current layout; GetButtonList, ListEqual and RemoveButtonList then look only in that
 * layout, so they depend on that order. A save compares, changes one set in memory, lets instances
 * of a common panel reload, and then writes the whole set out.
 */
#include "commonui/ButtonOrder.h"

#include "commonui/IButtonHolder.h"
#include "commonui/utilsOrvena.h"
#include "foundation/kvzXMLFile.h"
#include "sysutil/kvzLogger.h"

#include <vector>

namespace {

constexpr const wchar_t* kFileName = L"order.xml";
constexpr const wchar_t* kCommonLayout = L"Common";

} // namespace

std::unique_ptr<ButtonOrder, ButtonOrder::Deleter> ButtonOrder::m_factory;
std::unique_ptr<ButtonOrder, ButtonOrder::Deleter> ButtonOrder::m_user;
std::map<IButtonHolder*, std::wstring> ButtonOrder::m_origins;
std::wstring ButtonOrder::m_currentLayout;

void ButtonOrder::SetCurrentLayout(const wchar_t* layout)
{
    // Must not be null, since the assignment reads a C string.
    m_currentLayout = layout;
}

void ButtonOrder::SetLayoutCommon()
{
    m_currentLayout = kCommonLayout;
}

const ButtonPlacementList* ButtonOrder::GetFactoryList(IButtonHolder* holder)
{
    const std::wstring name = Bind(holder);
    return GetFactory()->GetButtonList(name);
}

const ButtonPlacementList* ButtonOrder::GetUserList(IButtonHolder* holder)
{
    const std::wstring name = Bind(holder);
    // A list the user saved with no buttons in it still counts as found; only a null pointer leads
    // on to the factory list.
    if (const ButtonPlacementList* list = GetUser()->GetButtonList(name))
        return list;
    return GetFactory()->GetButtonList(name);
}

bool ButtonOrder::SaveButtonList(IButtonHolder* holder, const ButtonPlacementList& list)
{
    const std::wstring name = Bind(holder);
    const bool developer = utilsOrvena::DevMode;
    ButtonOrder* target = developer ? GetFactory() : GetUser();
    // Example: the factory has A, B. Saving B, A stores a user list; saving A, B again removes it,
    // and GetUserList falls back to the factory list.
    if (!developer && GetFactory()->ListEqual(name, list)) {
        // Back to the factory order: the user's copy keeps only differences.
        if (!target->RemoveButtonList(name))
            return true;
    } else {
        if (target->ListEqual(name, list))
            return true;
        target->m_layouts[m_currentLayout][name] = list;
    }
    // Comes after the change in memory, so a holder that asks for its list while reloading gets
    // the new one, whether or not the write below succeeds.
    if (m_currentLayout == kCommonLayout)
        ReloadSharedPanel(name);
    return target->Save();
}

void ButtonOrder::Unregister(IButtonHolder* holder)
{
    // The keys are raw pointers, so this must run before the holder is destroyed:
    // ReloadSharedPanel calls through them, and a new holder at the same address would inherit the
    // old layout.
    m_origins.erase(holder);
}

void ButtonOrder::DestroyInstance()
{
    m_user.reset();
    m_factory.reset();
    m_origins.clear();
    m_currentLayout.clear();
}

std::wstring ButtonOrder::Bind(IButtonHolder* holder)
{
    // An existing entry is left alone: a holder first seen under layout A that asks again while B
    // is current switches the current layout back to A, and A stays current afterwards.
    const auto [entry, added] = m_origins.try_emplace(holder, m_currentLayout);
    if (!added)
        m_currentLayout = entry->second;
    return holder->GetHolderName();
}

ButtonOrder* ButtonOrder::GetFactory()
{
    if (m_factory)
        return m_factory.get();
    m_factory.reset(new ButtonOrder);
    if (!m_factory->Load(true))
        kvzLogger::kvzLogHelper(__FILE__, "ButtonOrder::GetFactory", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Could not load factory button orders from file");
    return m_factory.get();
}

ButtonOrder* ButtonOrder::GetUser()
{
    if (!m_user) {
        m_user.reset(new ButtonOrder);
        // With false, Load returns true on each path, so there is no failure to log here.
        m_user->Load(false);
    }
    return m_user.get();
}

void ButtonOrder::ReloadSharedPanel(const std::wstring& name)
{
    // Collected first because erasing an entry of m_origins during a loop over it could invalidate
    // the loop's iterator. The saving holder is among them, as Bind has already entered it.
    std::vector<IButtonHolder*> instances;
    for (const auto& [holder, layout] : m_origins)
        if (layout == kCommonLayout && holder->GetHolderName() == name)
            instances.push_back(holder);
    // A reload may unregister holders; those are skipped.
    for (IButtonHolder* holder : instances)
        if (m_origins.contains(holder))
            holder->ReloadButtons();
}

bool ButtonOrder::Load(bool factory)
{
    RemoveAll();
    const CString factoryPath = utilsOrvena::GetFactoryProtocolFile(kFileName);
    CString path = factoryPath;
    if (!factory) {
        path = utilsOrvena::GetProtocolFile(kFileName);
        // Equal paths mean the file found is the factory one; loading it would fill the user set
        // with lists that do not differ.
        if (path == factoryPath)
            return true;
    }
    kvzXMLFile file;
    if (!file.open(path.str(), false))
        return !factory;
    // Element names are not looked at; repeated names merge.
    for (kvzXMLNode layout = file.getRootElement().getFirstChild(); layout.isValid(); ++layout) {
        HolderLists& holders = m_layouts[layout.getAttribute(L"name", L"")];
        for (kvzXMLNode panel = layout.getFirstChild(); panel.isValid(); ++panel) {
            ButtonPlacementList& buttons = holders[panel.getAttribute(L"name", L"")];
            for (kvzXMLNode button = panel.getFirstChild(); button.isValid(); ++button) {
                // Made fresh for each button: ButtonPlacement::Load keeps the old grid when there
                // is no "Grid" child, so a reused object would carry over its predecessor's.
                ButtonPlacement placement;
                placement.Load(button);
                buttons.push_back(placement);
            }
        }
    }
    return true;
}

bool ButtonOrder::Save() const
{
    kvzXMLFile file;
    if (!file.newDocument(L"Order", false))
        return false;
    kvzXMLNode root = file.getRootElement();
    for (const auto& [layoutName, holders] : m_layouts) {
        kvzXMLNode layout = root.createElement(L"Layout", nullptr);
        layout.setAttribute(L"name", layoutName);
        for (const auto& [holderName, buttons] : holders) {
            kvzXMLNode panel = layout.createElement(L"Panel", nullptr);
            panel.setAttribute(L"name", holderName);
            for (const ButtonPlacement& placement : buttons)
                placement.Save(panel.createElement(L"Button", nullptr));
        }
    }
    return file.save(utilsOrvena::GetProtocolSavePath(kFileName, nullptr));
}

const ButtonPlacementList* ButtonOrder::GetButtonList(const std::wstring& name) const
{
    const auto layout = m_layouts.find(m_currentLayout);
    if (layout == m_layouts.end())
        return nullptr;
    const auto list = layout->second.find(name);
    return list == layout->second.end() ? nullptr : &list->second;
}

bool ButtonOrder::ListEqual(const std::wstring& name, const ButtonPlacementList& list) const
{
    const ButtonPlacementList* stored = GetButtonList(name);
    return stored && *stored == list;
}

bool ButtonOrder::RemoveButtonList(const std::wstring& name)
{
    const auto layout = m_layouts.find(m_currentLayout);
    if (layout == m_layouts.end() || layout->second.erase(name) == 0)
        return false;
    // An emptied layout goes too, or Save would write a "Layout" element without panels.
    if (layout->second.empty())
        m_layouts.erase(layout);
    return true;
}
