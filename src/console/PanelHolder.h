#pragma once

#include "console/CConsole.h"
#include "platform/CString.h"

#include <map>
#include <set>
#include <vector>

class CTouchPanel;
class CVariableBase;

// The owner of a set of touch panels (a layout's, or the overlay's common
// ones), indexed by name, by panel type and by the variables each listens
// to, so that a variable change reaches exactly its listeners, each once.
class PanelHolder {
public:
    using PanelList = std::vector<CConsole::TouchPanelPtr<>>;

    PanelHolder();
    ~PanelHolder();
    PanelHolder(const PanelHolder&) = delete;
    PanelHolder& operator=(const PanelHolder&) = delete;

    // A later panel of a name or type takes that entry over.
    void Add(CConsole::TouchPanelPtr<> panel);
    // Destroys the panel; entries a later panel took over stay with it.
    void Remove(CTouchPanel* panel);
    void Clear();

    CTouchPanel* FindByName(const CString& name) const;
    CTouchPanel* FindByType(int type) const;
    const PanelList& GetPanels() const { return m_panels; }

    // Every listening panel, each at most once per set.
    void UpdateAll(std::set<const CTouchPanel*>& updated);
    // The listeners of the variable not yet in the set.
    void UpdateAssigned(const CVariableBase* variable, std::set<const CTouchPanel*>& updated);

private:
    std::map<CString, CTouchPanel*> m_byName;
    std::map<int, CTouchPanel*> m_byType;
    PanelList m_panels;
    std::multimap<const CVariableBase*, CTouchPanel*> m_byVariable;
};
