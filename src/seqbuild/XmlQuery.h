#pragma once

#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <optional>

struct _xmlDoc;
struct _xmlNode;
struct _xmlXPathObject;

// Queries over one XML file, quietly: a file that is missing, not well
// formed or refused by the XML classes' bound on what its entities expand
// to, or a query that fails, gives no result and no message. Both SDKs
// read probe descriptions and presets with it.
// A query is an XPath 1.0 expression, or a path followed by XQuery's
// string() step ("./type/string()"): the text of each node the path
// selects. Evaluated with libxml2 rather than an XQuery engine: QtXmlPatterns'
// every query made a network access manager, whose network configuration
// starts Qt's bearer thread (and D-Bus's) in the program's application.
class XmlQuery {
public:
    explicit XmlQuery(const QString& path);
    ~XmlQuery();
    XmlQuery(const XmlQuery&) = delete;
    XmlQuery& operator=(const XmlQuery&) = delete;

    // The file opened and parsed.
    bool IsOpen() const { return m_document != nullptr; }
    // $name in later queries: a number, or else the value's text.
    void Bind(const QString& name, const QVariant& value);
    // Later queries start at the first node the query selects; false, the
    // focus unchanged, when it selects none.
    bool Focus(const QString& query);
    // The serialised result, ending with a line break: a sequence's texts
    // between blanks (a path that selects nothing gives the line break
    // alone); none when the query fails.
    std::optional<QString> Text(const QString& query);
    // The same, but a query that gives nothing gives an empty text: none
    // only when it fails.
    std::optional<QString> Result(const QString& query);
    // Items the query gives (nodes, or 1 for a value); 0 when it fails.
    int Count(const QString& query);

private:
    struct Freed {
        void operator()(_xmlDoc* document) const;
        void operator()(_xmlXPathObject* object) const;
    };
    using Evaluated = std::unique_ptr<_xmlXPathObject, Freed>;
    // The query's value, the string() step taken off (stepped then true);
    // null when it fails.
    Evaluated evaluate(const QString& query, bool& stepped) const;

    std::unique_ptr<_xmlDoc, Freed> m_document;
    _xmlNode* m_focus = nullptr;
    std::map<QString, QVariant> m_bound;
};
