#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QXmlItem>
#include <QXmlQuery>

#include <memory>
#include <optional>

class QAbstractMessageHandler;

// XQuery over one XML file, quietly: a file that is missing, not well
// formed or refused by the XML classes' bound on what its entities expand
// to, or a query that fails, gives no result and no message. Both SDKs
// read probe descriptions and presets with it.
class XmlQuery {
public:
    explicit XmlQuery(const QString& path);
    ~XmlQuery();
    XmlQuery(const XmlQuery&) = delete;
    XmlQuery& operator=(const XmlQuery&) = delete;

    // The file opened and parsed.
    bool IsOpen() const { return m_open; }
    void Bind(const QString& name, const QVariant& value);
    // Later queries start at the first item the query gives; false, the
    // focus unchanged, when it gives none.
    bool Focus(const QString& query);
    // The serialised result (a text result ends with a line break); none
    // when the query fails or gives nothing.
    std::optional<QString> Text(const QString& query);
    // The same, but a query that gives nothing gives an empty text: none
    // only when it fails.
    std::optional<QString> Result(const QString& query);
    // Items the query gives; 0 when it fails.
    int Count(const QString& query);

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<QAbstractMessageHandler> m_silent;
    QXmlQuery m_query;
    bool m_open = false;
};
