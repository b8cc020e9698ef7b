#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QDomNode>
#include <QDomNodeList>
#include <QString>
#include <QVector>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

// Helpers over Qt's DOM and stream reader and writer. A null element as a
// result means that nothing matched.
namespace Xml {

// True when the file exists, opens and parses (no namespace processing).
bool openDocument(QDomDocument& document, const QString& path);
// Writes the document as UTF-8 with an indent of 2 through a temporary file
// that replaces the target only when every byte was written (in place when
// no temporary file can be made beside it); true only when all was written.
bool saveDocument(const QDomDocument& document, const QString& path);
// Replaces the document by one holding the XML declaration and a root
// element of that tag, which is returned.
QDomElement createDocument(QDomDocument& document, const QString& rootTag);
void setSchema(QDomDocument& document, const QString& schemaLocation);

QDomElement childByTagName(const QDomElement& element, const QString& tag);
QDomElement descendantByTagName(const QDomElement& element, const QString& tag);
QDomElement firstChildElement(const QDomNode& node, const QString& namespaceUri, const QString& tag);
QDomElement nextSiblingElement(const QDomNode& node, const QString& namespaceUri, const QString& tag);
// A missing attribute reads as the empty text, so it matches an empty value.
QDomElement findElementByAttribute(const QDomNodeList& list, const QString& attribute, const QString& value);
QVector<QDomElement> findElementsByAttribute(const QDomNodeList& list, const QString& attribute,
                                             const QString& value);

// Sets the text of the element's first child of that tag, creating the
// child when needed; an empty text removes the child. Child elements and
// attributes of the child stay.
bool updateTextChild(QDomElement& element, const QString& tag, const QString& text);

// Merges source into target as the pattern directs: a pattern element
// without attributes names a container, one with attributes a record kind
// keyed by its first attribute. A source record replaces the target's
// records of the same key and lands at the end of the container.
void mergeXML(QDomDocument& target, const QDomDocument& pattern, const QDomDocument& source);
void mergeXML(QDomElement& target, const QDomElement& pattern, const QDomElement& source);
// False, with the target unchanged, when the source file cannot be read.
bool mergeXML(QDomDocument& target, const QDomDocument& pattern, const QString& sourcePath);

QDomElement startElementToDom(const QXmlStreamReader& reader, QDomElement& parent, QDomDocument& document);
// Reads on until a top-level element is complete and returns it; null at the
// end of input.
QDomElement fetchNextElement(QXmlStreamReader& reader, QDomElement& current, QDomDocument& document);
void writeToStream(QXmlStreamWriter& writer, const QDomNode& node);

} // namespace Xml
