/*
 * Keeps one search waiting until its data source is idle, by joining the source's consumers and
 * posting a message to the window on its notices.
 */
#include "Patient/SearchAfterFetch.h"

#include "Patient/IDataProvider.h"
#include "platform/Window.h"

#include <utility>

SearchAfterFetch::~SearchAfterFetch()
{
    // The source was given this object's address, so it must be withdrawn before the object goes.
    Watch({}, nullptr);
}

void SearchAfterFetch::Watch(std::shared_ptr<IDataProvider> source, HWND window)
{
    if (m_source)
        m_source->RemoveConsumer(this);
    m_source = std::move(source);
    m_window = window;
    m_waiting = false;
    if (m_source)
        m_source->AddConsumer(this);
}

bool SearchAfterFetch::Due() const
{
    return m_waiting && m_source && !m_source->IsProcessing();
}

int SearchAfterFetch::OnDataChanged(int)
{
    if (m_waiting && m_window)
        platform::postMessage(m_window, kSearchAgain, 0, 0);
    return 0;
}
