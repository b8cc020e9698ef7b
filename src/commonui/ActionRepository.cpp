/*
 * Turns the children of the XML root into a table keyed by button name once, on first use, and
 * answers lookups from that table without going back to the file.
 */
#include "commonui/ActionRepository.h"

#include "commonui/utilsOrvena.h"
#include "foundation/kvzXMLFile.h"
#include "sysutil/kvzLogger.h"

std::unique_ptr<ActionRepository, ActionRepository::Deleter> ActionRepository::m_instance;

ActionRepository* ActionRepository::GetInstance()
{
    if (m_instance)
        return m_instance.get();
    m_instance.reset(new ActionRepository);
    if (!m_instance->Load())
        kvzLogger::kvzLogHelper(__FILE__, "ActionRepository::GetInstance", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Could not load actions from file");
    return m_instance.get();
}

void ActionRepository::DestroyInstance()
{
    m_instance.reset();
}

const ButtonAction* ActionRepository::GetAction(const wchar_t* name) const
{
    // The find below builds a std::wstring key from the pointer, which is undefined for null.
    if (!name)
        return nullptr;
    const auto found = m_actions.find(name);
    return found == m_actions.end() ? nullptr : found->second.get();
}

bool ActionRepository::Load()
{
    m_actions.clear();
    kvzXMLFile file;
    if (!file.open(utilsOrvena::GetProtocolFile(L"ButtonActions.xml").str(), false))
        return false;
    for (kvzXMLNode element = file.getRootElement().getFirstChild(); element.isValid(); ++element) {
        auto button = std::make_unique<ButtonAction>();
        // When two elements share a name, the later one replaces the earlier. The name is still
        // readable on the left because std::move is only a cast.
        if (button->Load(element))
            m_actions[button->name] = std::move(button);
    }
    return true;
}
