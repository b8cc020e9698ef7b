/*
 * Loads, saves and searches Qt DOM documents, merges chosen parts of one into another, and carries
 * elements between DOM trees and the XML stream classes. QDom objects are handles to a shared
 * tree, so a change made through an element reaches the document it belongs to. A merge is steered
 * by a pattern document whose elements name either containers to descend into or records to
 * replace. Reading from a stream keeps its place in the caller's current element, while writing
 * recurses through the tree.
 */
#include "utility/Xml.h"

#include <QDomNamedNodeMap>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <vector>

namespace Xml {

namespace {

const int saveIndent = 2;

// Walks the sibling elements of that tag from start until one is in the
// namespace.
QDomElement inNamespace(QDomElement element, const QString& namespaceUri, const QString& tag)
{
    while (!element.isNull() && element.namespaceURI() != namespaceUri)
        element = element.nextSiblingElement(tag);
    return element;
}

// Visits the matches in list order until visit returns false. A missing attribute reads as empty
// text, so an empty value also matches elements without the attribute.
template <typename Visit>
void forEachMatch(const QDomNodeList& list, const QString& attribute, const QString& value, Visit visit)
{
    for (int i = 0; i < list.size(); ++i)
    {
        const QDomElement element = list.item(i).toElement();
        if (!element.isNull() && element.attribute(attribute) == value && !visit(element))
            return;
    }
}

// The pattern's attribute names the key; its value is not used. With a pattern item carrying id, a
// source item with id 7 replaces the target's child item with id 7 and goes to the end, while
// target items whose id the source lacks stay. Only item 0 of the attribute map is read, so a
// pattern record should have just one attribute.
void mergeRecords(QDomElement& target, const QDomElement& pattern, const QDomElement& source)
{
    const QString tag = pattern.tagName();
    const QString key = pattern.attributes().item(0).nodeName();
    // Taken before any change: the lists are live.
    std::vector<QDomElement> records;
    const QDomNodeList sourceList = source.elementsByTagName(tag);
    for (int i = 0; i < sourceList.size(); ++i)
        records.push_back(sourceList.item(i).toElement());

    for (const QDomElement& record : records)
    {
        for (const QDomElement& old : findElementsByAttribute(target.elementsByTagName(tag), key, record.attribute(key)))
            target.removeChild(old);
        target.appendChild(target.ownerDocument().importNode(record, true));
    }
}

// The name to hand to the stream writer, which adds the prefix itself.
QString writerName(const QDomNode& node)
{
    // Nodes made without a namespace, as by createElement, have no local name and fall back to the
    // full node name.
    if (!node.namespaceURI().isEmpty() && !node.localName().isEmpty())
        return node.localName();
    return node.nodeName();
}

void writeElement(QXmlStreamWriter& writer, const QDomElement& element)
{
    // Declared before the start tag so that the writer uses the node's own
    // prefix for it.
    if (!element.prefix().isEmpty())
        writer.writeNamespace(element.namespaceURI(), element.prefix());
    writer.writeStartElement(element.namespaceURI(), writerName(element));
    const QDomNamedNodeMap attributes = element.attributes();
    for (int i = 0; i < attributes.size(); ++i)
    {
        const QDomAttr attribute = attributes.item(i).toAttr();
        if (!attribute.prefix().isEmpty() && !attribute.namespaceURI().isEmpty())
            writer.writeNamespace(attribute.namespaceURI(), attribute.prefix());
        writer.writeAttribute(attribute.namespaceURI(), writerName(attribute), attribute.value());
    }
    for (QDomNode child = element.firstChild(); !child.isNull(); child = child.nextSibling())
        writeToStream(writer, child);
    writer.writeEndElement();
}

} // namespace

bool openDocument(QDomDocument& document, const QString& path)
{
    QFile file(path);
    // This setContent call does no namespace processing, so nodes loaded here have no namespace
    // URI to match in the namespace lookups below.
    return file.exists() && file.open(QIODevice::ReadOnly) && document.setContent(&file);
}

bool saveDocument(const QDomDocument& document, const QString& path)
{
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure before
    // that leaves the old file in place unless the fallback is in use.
    QSaveFile file(path);
    // Where no temporary file can be made beside the target (a read-only
    // folder holding a writable file) the file is written in place.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    document.save(stream, saveIndent);
    // Pushes buffered text into the file so that status shows a failed write before commit.
    stream.flush();
    if (stream.status() != QTextStream::Ok)
    {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QDomElement createDocument(QDomDocument& document, const QString& rootTag)
{
    document = QDomDocument();
    document.appendChild(document.createProcessingInstruction(
        QStringLiteral("xml"), QStringLiteral("version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"")));
    QDomElement root = document.createElement(rootTag);
    document.appendChild(root);
    return root;
}

void setSchema(QDomDocument& document, const QString& schemaLocation)
{
    QDomElement root = document.documentElement();
    root.setAttribute(QStringLiteral("xmlns"), QString());
    root.setAttribute(QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    root.setAttribute(QStringLiteral("xsi:noNamespaceSchemaLocation"), schemaLocation);
}

// Looks at direct children only, unlike descendantByTagName, which finds the first match at any
// depth in document order.
QDomElement childByTagName(const QDomElement& element, const QString& tag)
{
    for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        if (child.tagName() == tag)
            return child;
    return {};
}

QDomElement descendantByTagName(const QDomElement& element, const QString& tag)
{
    return element.elementsByTagName(tag).item(0).toElement();
}

QDomElement firstChildElement(const QDomNode& node, const QString& namespaceUri, const QString& tag)
{
    return inNamespace(node.firstChildElement(tag), namespaceUri, tag);
}

QDomElement nextSiblingElement(const QDomNode& node, const QString& namespaceUri, const QString& tag)
{
    return inNamespace(node.nextSiblingElement(tag), namespaceUri, tag);
}

QDomElement findElementByAttribute(const QDomNodeList& list, const QString& attribute, const QString& value)
{
    QDomElement found;
    forEachMatch(list, attribute, value, [&found](const QDomElement& element) {
        found = element;
        return false;
    });
    return found;
}

QVector<QDomElement> findElementsByAttribute(const QDomNodeList& list, const QString& attribute,
                                             const QString& value)
{
    QVector<QDomElement> found;
    forEachMatch(list, attribute, value, [&found](const QDomElement& element) {
        found.append(element);
        return true;
    });
    return found;
}

bool updateTextChild(QDomElement& element, const QString& tag, const QString& text)
{
    QDomElement child = childByTagName(element, tag);
    if (text.isEmpty())
    {
        if (!child.isNull())
            element.removeChild(child);
        return true;
    }
    QDomDocument document = element.ownerDocument();
    if (child.isNull())
    {
        child = document.createElement(tag);
        element.appendChild(child);
    }
    // Gathered first because a removed node no longer leads to its next sibling. Only text goes;
    // elements and attributes inside the child stay, and the new text follows them.
    std::vector<QDomNode> texts;
    for (QDomNode node = child.firstChild(); !node.isNull(); node = node.nextSibling())
        if (node.isText())
            texts.push_back(node);
    for (QDomNode& node : texts)
        child.removeChild(node);
    const QDomText textNode = document.createTextNode(text);
    if (textNode.isNull())
        return false;
    child.appendChild(textNode);
    return true;
}

void mergeXML(QDomDocument& target, const QDomDocument& pattern, const QDomDocument& source)
{
    QDomElement targetRoot = target.documentElement();
    const QDomElement sourceRoot = source.documentElement();
    for (QDomElement part = pattern.documentElement().firstChildElement(); !part.isNull();
         part = part.nextSiblingElement())
        mergeXML(targetRoot, part, sourceRoot);
}

// An attribute on the pattern marks a record, none marks a container. For a pattern items holding
// item with id, the first items element below target and source is found, then its item records
// are merged. A container missing on either side is skipped, not created.
void mergeXML(QDomElement& target, const QDomElement& pattern, const QDomElement& source)
{
    if (pattern.hasAttributes())
    {
        mergeRecords(target, pattern, source);
        return;
    }
    QDomElement targetContainer = descendantByTagName(target, pattern.tagName());
    const QDomElement sourceContainer = descendantByTagName(source, pattern.tagName());
    if (targetContainer.isNull() || sourceContainer.isNull())
        return;
    for (QDomElement part = pattern.firstChildElement(); !part.isNull(); part = part.nextSiblingElement())
        mergeXML(targetContainer, part, sourceContainer);
}

bool mergeXML(QDomDocument& target, const QDomDocument& pattern, const QString& sourcePath)
{
    QDomDocument source;
    if (!openDocument(source, sourcePath))
        return false;
    mergeXML(target, pattern, source);
    return true;
}

// With a null parent the element becomes the document's root. Qt accepts one root element per
// document, so an earlier one must be taken out first. Qualified names are used so that prefixes
// survive.
QDomElement startElementToDom(const QXmlStreamReader& reader, QDomElement& parent, QDomDocument& document)
{
    if (!reader.isStartElement())
        return {};
    QDomElement element = document.createElementNS(reader.namespaceUri().toString(), reader.qualifiedName().toString());
    if (parent.isNull())
        document.appendChild(element);
    else
        parent.appendChild(element);
    for (const QXmlStreamAttribute& attribute : reader.attributes())
        element.setAttributeNS(attribute.namespaceUri().toString(), attribute.qualifiedName().toString(),
                               attribute.value().toString());
    return element;
}

// Reads on until an element directly under the document is closed, and returns it whole. For b
// with text x inside a, current goes from a to b, back to a, and is null when a is returned. Pass
// the same current and document to the next call, as they hold any unfinished tree.
QDomElement fetchNextElement(QXmlStreamReader& reader, QDomElement& current, QDomDocument& document)
{
    while (!reader.atEnd())
    {
        switch (reader.readNext())
        {
        case QXmlStreamReader::StartElement:
            current = startElementToDom(reader, current, document);
            break;
        case QXmlStreamReader::EndElement: {
            // An end tag with nothing open here closes an element entered before current was
            // tracked, so the run of elements is over.
            if (current.isNull())
                return {};
            const QDomNode parent = current.parentNode();
            if (parent.isDocument())
            {
                const QDomElement complete = current;
                current = QDomElement();
                return complete;
            }
            current = parent.toElement();
            break;
        }
        // Text outside an open element, such as line breaks between elements, is dropped. The
        // reader reports CDATA as characters too, so it turns into plain text nodes.
        case QXmlStreamReader::Characters:
            if (!current.isNull())
                current.appendChild(document.createTextNode(reader.text().toString()));
            break;
        default:
            break;
        }
    }
    // Reached at the end of input or on a reader error; current then still holds any element left
    // open.
    return {};
}

void writeToStream(QXmlStreamWriter& writer, const QDomNode& node)
{
    switch (node.nodeType())
    {
    case QDomNode::ElementNode:
        writeElement(writer, node.toElement());
        break;
    case QDomNode::TextNode:
        writer.writeCharacters(node.toText().data());
        break;
    case QDomNode::CDATASectionNode:
        writer.writeCDATA(node.toCDATASection().data());
        break;
    case QDomNode::CommentNode:
        writer.writeComment(node.toComment().data());
        break;
    case QDomNode::DocumentNode:
        writer.writeStartDocument();
        for (QDomNode child = node.firstChild(); !child.isNull(); child = child.nextSibling())
            writeToStream(writer, child);
        writer.writeEndDocument();
        break;
    // Other kinds are left out, processing instructions among them, so a stored xml declaration
    // does not appear beside the one from writeStartDocument.
    default:
        break;
    }
}

} // namespace Xml
