#include "seqbuild/XmlQuery.h"

#include "foundation/XmlEntityDoc.h"

#include <QAbstractMessageHandler>
#include <QFile>
#include <QXmlResultItems>

namespace {

// The SDKs' exports write no messages: the query's complaints go nowhere.
class XmlQuerySilentHandler : public QAbstractMessageHandler {
protected:
    void handleMessage(QtMsgType, const QString&, const QUrl&, const QSourceLocation&) override {}
};

} // namespace

XmlQuery::XmlQuery(const QString& path) : m_silent(std::make_unique<XmlQuerySilentHandler>())
{
    m_query.setMessageHandler(m_silent.get());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_bytes = file.readAll();
    // Qt's parser has no allocator to hold to a budget: the file is first
    // read, and let go, by the one that has, which refuses what it refuses.
    if (!xmlentity::readRefusal(m_bytes.toStdString()).empty())
        return;
    m_buffer.setBuffer(&m_bytes);
    m_open = m_buffer.open(QIODevice::ReadOnly) && m_query.setFocus(&m_buffer);
}

XmlQuery::~XmlQuery() = default;

void XmlQuery::Bind(const QString& name, const QVariant& value)
{
    m_query.bindVariable(name, value);
}

bool XmlQuery::Focus(const QString& query)
{
    if (!m_open)
        return false;
    m_query.setQuery(query);
    if (!m_query.isValid())
        return false;
    QXmlResultItems items;
    m_query.evaluateTo(&items);
    const QXmlItem first = items.next();
    if (first.isNull() || items.hasError())
        return false;
    m_query.setFocus(first);
    return true;
}

std::optional<QString> XmlQuery::Text(const QString& query)
{
    std::optional<QString> out = Result(query);
    if (out && out->isEmpty())
        return std::nullopt;
    return out;
}

std::optional<QString> XmlQuery::Result(const QString& query)
{
    if (!m_open)
        return std::nullopt;
    m_query.setQuery(query);
    QString out;
    if (!m_query.isValid() || !m_query.evaluateTo(&out))
        return std::nullopt;
    return out;
}

int XmlQuery::Count(const QString& query)
{
    if (!m_open)
        return 0;
    m_query.setQuery(query);
    if (!m_query.isValid())
        return 0;
    QXmlResultItems items;
    m_query.evaluateTo(&items);
    int count = 0;
    for (QXmlItem item = items.next(); !item.isNull(); item = items.next())
        ++count;
    return items.hasError() ? 0 : count;
}
