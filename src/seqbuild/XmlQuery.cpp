#include "seqbuild/XmlQuery.h"

#include "foundation/XmlEntityDoc.h"

#include <QStringList>

#include <libxml/tree.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <string>

namespace {

// XQuery's step that takes each node's text, as the SDKs' queries end.
const QString kStringStep = QStringLiteral("/string()");

// The queries' complaints go nowhere: the SDKs' exports write no messages.
void xmlQuerySilent(void*, xmlErrorPtr) {}

QString xmlQueryText(const xmlChar* text)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

QString xmlQueryNodeText(xmlNodePtr node)
{
    xmlChar* text = xmlXPathCastNodeToString(node);
    const QString out = xmlQueryText(text);
    xmlFree(text);
    return out;
}

// A value's texts: each node's of a node-set, or the value's own.
QStringList xmlQueryTexts(xmlXPathObjectPtr value)
{
    QStringList texts;
    if (value->type == XPATH_NODESET) {
        const xmlNodeSetPtr nodes = value->nodesetval;
        for (int i = 0; nodes && i < nodes->nodeNr; ++i)
            texts << xmlQueryNodeText(nodes->nodeTab[i]);
        return texts;
    }
    xmlChar* text = xmlXPathCastToString(value);
    texts << xmlQueryText(text);
    xmlFree(text);
    return texts;
}

} // namespace

void XmlQuery::Freed::operator()(_xmlDoc* document) const
{
    xmlFreeDoc(document);
}

void XmlQuery::Freed::operator()(_xmlXPathObject* object) const
{
    xmlXPathFreeObject(object);
}

XmlQuery::XmlQuery(const QString& path)
{
    // The parse holds the file to the bounds and the memory every outside
    // file is held to, its entities resolved beside it.
    m_document.reset(xmlentity::parseFile(path.toStdWString(), nullptr));
}

XmlQuery::~XmlQuery() = default;

void XmlQuery::Bind(const QString& name, const QVariant& value)
{
    m_bound[name] = value;
}

XmlQuery::Evaluated XmlQuery::evaluate(const QString& query, bool& stepped) const
{
    if (!m_document)
        return nullptr;
    stepped = query.endsWith(kStringStep);
    const QString expression = stepped ? query.left(query.size() - kStringStep.size()) : query;
    const std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContextPtr)> context(
        xmlXPathNewContext(m_document.get()), xmlXPathFreeContext);
    if (!context)
        return nullptr;
    context->error = xmlQuerySilent;
    context->node = m_focus ? m_focus : reinterpret_cast<xmlNodePtr>(m_document.get());
    for (const auto& [name, value] : m_bound) {
        bool number = false;
        const double asNumber = value.toDouble(&number);
        xmlXPathObjectPtr bound = number ? xmlXPathNewFloat(asNumber)
                                         : xmlXPathNewCString(value.toString().toUtf8().constData());
        // The context frees a registered value with itself.
        if (xmlXPathRegisterVariable(context.get(), reinterpret_cast<const xmlChar*>(name.toUtf8().constData()),
                                     bound) != 0)
            xmlXPathFreeObject(bound);
    }
    Evaluated value(xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expression.toUtf8().constData()),
                                           context.get()));
    // The string() step is taken of nodes only.
    if (value && stepped && value->type != XPATH_NODESET)
        return nullptr;
    return value;
}

bool XmlQuery::Focus(const QString& query)
{
    bool stepped = false;
    const Evaluated value = evaluate(query, stepped);
    if (!value || stepped || value->type != XPATH_NODESET || !value->nodesetval || value->nodesetval->nodeNr == 0)
        return false;
    m_focus = value->nodesetval->nodeTab[0];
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
    bool stepped = false;
    const Evaluated value = evaluate(query, stepped);
    if (!value)
        return std::nullopt;
    return xmlQueryTexts(value.get()).join(' ') + '\n';
}

int XmlQuery::Count(const QString& query)
{
    bool stepped = false;
    const Evaluated value = evaluate(query, stepped);
    if (!value)
        return 0;
    if (value->type != XPATH_NODESET)
        return 1;
    return value->nodesetval ? value->nodesetval->nodeNr : 0;
}
