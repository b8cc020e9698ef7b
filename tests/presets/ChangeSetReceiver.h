#pragma once

#include "platform/WindowThread.h"
#include "variables/CVariableCollection.h"

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

// The host's window on a thread of its own, registered with the variable
// store: it takes every change set handed over and keeps the ids of each.
class ChangeSetReceiver {
public:
    static constexpr UINT kMessage = WM_APP + 9;

    ChangeSetReceiver()
        : m_thread(
              [this](HWND, UINT, WPARAM, LPARAM lParam) -> LRESULT {
                  std::unique_ptr<VariableChangeSet> set(reinterpret_cast<VariableChangeSet*>(lParam));
                  std::set<std::string> ids;
                  for (const CVariableBase* variable : *set)
                      ids.insert(variable->GetID());
                  std::lock_guard lock(m_mutex);
                  m_sets.push_back(ids);
                  return 1;
              },
              [](const MSG& msg) { delete reinterpret_cast<VariableChangeSet*>(msg.lParam); })
    {
        CVariableCollection::SetMessaging(m_thread.window(), kMessage);
    }
    ~ChangeSetReceiver()
    {
        m_thread.stop();
        CVariableCollection::SetMessaging(nullptr, 0);
    }
    // Handles what was posted before, then stops.
    void drain() { m_thread.stop(); }
    std::vector<std::set<std::string>> sets()
    {
        std::lock_guard lock(m_mutex);
        return m_sets;
    }

private:
    std::mutex m_mutex;
    std::vector<std::set<std::string>> m_sets;
    WindowThread m_thread;
};
