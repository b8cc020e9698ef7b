/*
 * Keeps the list of consumers and passes row changes on to them.
 */
#include "Patient/IDataProvider.h"

#include "Patient/IDataConsumer.h"

#include <algorithm>

int IDataProvider::Delete(const std::vector<int>&)
{
    return 0;
}

void IDataProvider::AddConsumer(IDataConsumer* consumer)
{
    if (consumer)
        m_consumers.push_back(consumer);
}

void IDataProvider::RemoveConsumer(IDataConsumer* consumer)
{
    auto it = std::find(m_consumers.begin(), m_consumers.end(), consumer);
    // Only one entry goes, so a consumer registered twice needs two removals.
    if (it != m_consumers.end())
        m_consumers.erase(it);
}

int IDataProvider::NotifyConsumers(int count)
{
    int answer = 0;
    // A consumer may unregister while it is told; the copy keeps the walk whole.
    const std::vector<IDataConsumer*> consumers = m_consumers;
    // A consumer added during the walk first hears of the next change; one removed still gets this
    // notice.
    for (IDataConsumer* consumer : consumers)
        if (consumer)
            answer = consumer->OnDataChanged(count);
    return answer;
}
