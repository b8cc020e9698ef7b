/*
 * Tests the Xml helpers on small documents, most of them written inline and some read from the
 * test data folder. They cover opening and saving files, finding elements, updating a text child,
 * merging records by a pattern, and moving between DOM trees and XML streams. The tests compare
 * exact text or short "id=gain" summaries, so order and whitespace count. QDom objects are handles
 * onto a shared tree: changing an element obtained from a document changes the document too.
 * FileSizeLimit makes a write fail on purpose and alters the whole process while it lives.
 */
#include "utility/Xml.h"
#include "QStringPrinter.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>
#include "TestData.h"

namespace {

// Built before main runs, so dataFolder() can't depend on anything that main sets up.
const QString dataDir = QString::fromStdString(kvztest::dataFolder().string() + "/utility/");

QDomDocument parsed(const QString& text, bool namespaces = false)
{
    QDomDocument document;
    // A parse failure is reported but doesn't stop the test, which then goes on with the document
    // as the failed parse left it.
    EXPECT_TRUE(document.setContent(text, namespaces)) << text.toStdString();
    return document;
}

QDomDocument opened(const QString& name)
{
    QDomDocument document;
    EXPECT_TRUE(Xml::openDocument(document, dataDir + name)) << name.toStdString();
    return document;
}

// Lists the items at any depth in document order, for example "a=1". An item without a gain shows
// as "a=", so a lost attribute is visible in the comparison.
QStringList itemSummary(const QDomDocument& document)
{
    QStringList items;
    const QDomNodeList list = document.elementsByTagName(QStringLiteral("item"));
    for (int i = 0; i < list.size(); ++i)
    {
        const QDomElement item = list.item(i).toElement();
        items.append(item.attribute(QStringLiteral("id")) + QLatin1Char('=') + item.attribute(QStringLiteral("gain")));
    }
    return items;
}

QString streamed(const QDomNode& node)
{
    QString text;
    // The writer's automatic formatting stays off, so line breaks and indents in the result come
    // from the tree or from writeToStream.
    QXmlStreamWriter writer(&text);
    Xml::writeToStream(writer, node);
    return text;
}

// Limits the size of files this process may write while it lives.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error that the code under test can report. This has to come before
        // the limit takes effect.
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        // Only the soft limit is lowered. The hard one stays, because a process without privileges
        // couldn't raise it again afterwards.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        // The reverse of the constructor: the limit is lifted while the signal is still ignored,
        // so no write in between can end the process.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_previous{};
    void (*m_handler)(int) = nullptr;
};

} // namespace

TEST(XmlFiles, OpenRefusesMissingAndMalformedFiles)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDomDocument document;
    EXPECT_FALSE(Xml::openDocument(document, dir.filePath(QStringLiteral("missing.xml"))));
    QFile broken(dir.filePath(QStringLiteral("broken.xml")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The open element is never closed, so the file is found and read but doesn't parse.
    broken.write("<settings><open></settings>");
    broken.close();
    EXPECT_FALSE(Xml::openDocument(document, broken.fileName()));
    // The same document object is used again after two failures, and they must not keep it from
    // loading a good file.
    EXPECT_TRUE(Xml::openDocument(document, dataDir + QStringLiteral("merge_target.xml")));
    EXPECT_EQ(document.documentElement().tagName(), QStringLiteral("settings"));
}

TEST(XmlFiles, CreatedDocumentSavesDeclarationAndEmptyRoot)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDomDocument document = parsed(QStringLiteral("<old><content/></old>"));
    const QDomElement root = Xml::createDocument(document, QStringLiteral("settings"));
    EXPECT_EQ(root.tagName(), QStringLiteral("settings"));
    const QString path = dir.filePath(QStringLiteral("new.xml"));
    ASSERT_TRUE(Xml::saveDocument(document, path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The old root and its content are gone: createDocument starts afresh instead of adding to
    // what the document held.
    EXPECT_EQ(file.readAll(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n<settings/>\n"));
}

TEST(XmlFiles, SaveReportsAFailedWriteAndKeepsTheOldFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The folder doesn't exist, and saving reports that instead of creating it.
    EXPECT_FALSE(Xml::saveDocument(QDomDocument(), dir.filePath(QStringLiteral("no/such/folder/x.xml"))));

    const QString path = dir.filePath(QStringLiteral("settings.xml"));
    QDomDocument small;
    Xml::createDocument(small, QStringLiteral("settings"));
    ASSERT_TRUE(Xml::saveDocument(small, path));
    // The lambda's file object is closed when it returns, so nothing holds the file open during
    // the saves that follow.
    const QByteArray before = [&] {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();

    QDomDocument large;
    // The 2000 values of 40 characters alone make 80000 bytes, far beyond the 4096 allowed below,
    // so the write is sure to break off partway.
    QDomElement root = Xml::createDocument(large, QStringLiteral("settings"));
    for (int i = 0; i < 2000; ++i)
        Xml::updateTextChild(root, QStringLiteral("value%1").arg(i), QString(40, QLatin1Char('v')));
    {
        // Kept in a block of its own, so that the limit is gone again before the test goes on.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(Xml::saveDocument(large, path));
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before) << "a failed save leaves the previous file whole";
}

TEST(XmlFiles, SchemaAttributes)
{
    QDomDocument document;
    Xml::createDocument(document, QStringLiteral("presets"));
    Xml::setSchema(document, QStringLiteral("presets.xsd"));
    const QDomElement root = document.documentElement();
    // Reading an absent attribute gives an empty string as well, so the comparison below would
    // pass without one. This line proves that the attribute is there and empty.
    EXPECT_TRUE(root.hasAttribute(QStringLiteral("xmlns")));
    EXPECT_EQ(root.attribute(QStringLiteral("xmlns")), QString());
    EXPECT_EQ(root.attribute(QStringLiteral("xmlns:xsi")), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"));
    EXPECT_EQ(root.attribute(QStringLiteral("xsi:noNamespaceSchemaLocation")), QStringLiteral("presets.xsd"));
}

TEST(XmlFind, ChildrenDescendantsAndAttributes)
{
    const QDomDocument document = parsed(QStringLiteral(
        "<r><a><b id='1'/></a><b id=''/><b/><b id='2'/><c/></r>"));
    const QDomElement root = document.documentElement();
    // The b inside a comes first in the document but isn't a direct child, so the one with the
    // empty id is found.
    EXPECT_EQ(Xml::childByTagName(root, QStringLiteral("b")).attribute(QStringLiteral("id")), QStringLiteral(""));
    // Tag names are compared with case.
    EXPECT_TRUE(Xml::childByTagName(root, QStringLiteral("B")).isNull());
    EXPECT_EQ(Xml::descendantByTagName(root, QStringLiteral("b")).attribute(QStringLiteral("id")), QStringLiteral("1"));
    // The search covers what lies below the starting element and not the element itself.
    EXPECT_TRUE(Xml::descendantByTagName(root, QStringLiteral("r")).isNull());

    const QDomNodeList bs = root.elementsByTagName(QStringLiteral("b"));
    EXPECT_EQ(Xml::findElementByAttribute(bs, QStringLiteral("id"), QStringLiteral("2")).attribute(QStringLiteral("id")),
              QStringLiteral("2"));
    EXPECT_TRUE(Xml::findElementByAttribute(bs, QStringLiteral("id"), QStringLiteral("3")).isNull());
    // Of the four b elements, one has an empty id and one has none at all.
    EXPECT_EQ(Xml::findElementsByAttribute(bs, QStringLiteral("id"), QString()).size(), 2)
        << "a missing attribute matches the empty value";
    // The direct children are a, three b and c. All but the b with id 2 have an empty or missing
    // id, which makes four.
    EXPECT_EQ(Xml::findElementsByAttribute(root.childNodes(), QStringLiteral("id"), QString()).size(), 4);
}

TEST(XmlFind, NamespaceAwareSiblings)
{
    const QDomDocument document = parsed(
        QStringLiteral("<r xmlns:p='urn:p' xmlns:q='urn:q'><p:x n='1'/><q:x n='2'/><p:x n='3'/></r>"), true);
    const QDomElement root = document.documentElement();
    // With namespace processing the tag is the local name.
    const QDomElement first = Xml::firstChildElement(root, QStringLiteral("urn:p"), QStringLiteral("x"));
    EXPECT_EQ(first.attribute(QStringLiteral("n")), QStringLiteral("1"));
    // The q:x in between has the same local name but another namespace, so it is passed over and
    // the search reaches the third element.
    EXPECT_EQ(Xml::nextSiblingElement(first, QStringLiteral("urn:p"), QStringLiteral("x")).attribute(QStringLiteral("n")),
              QStringLiteral("3"));
    EXPECT_TRUE(Xml::firstChildElement(root, QStringLiteral("urn:other"), QStringLiteral("x")).isNull());

    const QDomDocument plain = opened(QStringLiteral("merge_target.xml"));
    const QDomElement display = plain.documentElement().firstChildElement();
    // Elements that belong to no namespace are asked for with a null one.
    const QDomElement item = Xml::firstChildElement(display, QString(), QStringLiteral("item"));
    EXPECT_EQ(item.attribute(QStringLiteral("id")), QStringLiteral("a"));
    EXPECT_EQ(Xml::nextSiblingElement(item, QString(), QStringLiteral("item")).attribute(QStringLiteral("id")),
              QStringLiteral("b"));
}

TEST(XmlUpdate, TextChildIsCreatedReplacedAndRemoved)
{
    QDomDocument document = parsed(QStringLiteral("<r/>"));
    QDomElement root = document.documentElement();
    // A null value means that there should be no such child. Nothing was there to remove, and that
    // counts as success.
    EXPECT_TRUE(Xml::updateTextChild(root, QStringLiteral("name"), QString()));
    EXPECT_FALSE(root.hasChildNodes());

    EXPECT_TRUE(Xml::updateTextChild(root, QStringLiteral("name"), QStringLiteral("first")));
    EXPECT_TRUE(Xml::updateTextChild(root, QStringLiteral("name"), QStringLiteral("second")));
    EXPECT_EQ(root.elementsByTagName(QStringLiteral("name")).size(), 1);
    EXPECT_EQ(root.firstChildElement().text(), QStringLiteral("second"));
    // One child node means that the old text node was replaced and not added to.
    EXPECT_EQ(root.firstChildElement().childNodes().size(), 1);

    EXPECT_TRUE(Xml::updateTextChild(root, QStringLiteral("name"), QString()));
    EXPECT_FALSE(root.hasChildNodes());
}

TEST(XmlUpdate, TextChildKeepsChildElementsAndAttributes)
{
    QDomDocument document =
        parsed(QStringLiteral("<r><name unit='mm'>old<![CDATA[cdata]]><keep>k</keep>tail<!--c--></name></r>"));
    QDomElement root = document.documentElement();
    EXPECT_TRUE(Xml::updateTextChild(root, QStringLiteral("name"), QStringLiteral("new")));
    QString text;
    QTextStream stream(&text);
    root.firstChildElement().save(stream, -1);
    // The text and CDATA directly inside name are gone, "old", "cdata" and "tail" alike, while the
    // text k within keep is left alone. The new text goes after the nodes that remain. The indent
    // of -1 keeps save from adding whitespace.
    EXPECT_EQ(text, QStringLiteral("<name unit=\"mm\"><keep>k</keep><!--c-->new</name>"));
}

TEST(XmlMerge, RecordsOfTheSourceReplaceTheTargetsAndLandAtTheEnd)
{
    QDomDocument target = opened(QStringLiteral("merge_target.xml"));
    const QDomDocument pattern = opened(QStringLiteral("merge_pattern.xml"));
    ASSERT_TRUE(Xml::mergeXML(target, pattern, dataDir + QStringLiteral("merge_source.xml")));
    EXPECT_EQ(itemSummary(target), QStringList({"a=1", "b=5", "c=6"}));
    const QDomElement b = target.elementsByTagName(QStringLiteral("item")).item(1).toElement();
    EXPECT_EQ(b.firstChildElement().tagName(), QStringLiteral("note")) << "records are copied whole";
    // Looks for remains of the replaced record: a merge that joined the two contents would still
    // show its text.
    EXPECT_FALSE(b.text().contains(QStringLiteral("old")));
}

TEST(XmlMerge, UnreadableSourceLeavesTheTargetUnchanged)
{
    QDomDocument target = opened(QStringLiteral("merge_target.xml"));
    const QString before = target.toString();
    EXPECT_FALSE(Xml::mergeXML(target, opened(QStringLiteral("merge_pattern.xml")), dataDir + QStringLiteral("missing.xml")));
    // The serialised text is compared, so a merge that removed records before finding out that the
    // source is missing would fail here.
    EXPECT_EQ(target.toString(), before);
}

TEST(XmlMerge, EdgeCases)
{
    // The pattern says by its shape where records live and what they are called, here item within
    // d within s, and by its attribute which one is the key, here id.
    const QDomDocument pattern = parsed(QStringLiteral("<s><d><item id=''/></d></s>"));
    // No record of that tag in the source: nothing removed, nothing added.
    QDomDocument target = parsed(QStringLiteral("<s><d><item id='a' gain='1'/></d></s>"));
    Xml::mergeXML(target, pattern, parsed(QStringLiteral("<s><d><other/></d></s>")));
    EXPECT_EQ(itemSummary(target), QStringList({"a=1"}));

    // Missing containers are not created.
    target = parsed(QStringLiteral("<s><e/></s>"));
    Xml::mergeXML(target, pattern, parsed(QStringLiteral("<s><d><item id='a'/></d></s>")));
    // The target has no d to hold the record, so the source's item is left out and s keeps just
    // its e.
    EXPECT_TRUE(target.elementsByTagName(QStringLiteral("item")).isEmpty());

    // A deeper match stays; two source records of one key leave the later;
    // nested source records become direct children.
    target = parsed(QStringLiteral("<s><d><g><item id='a' gain='1'/></g></d></s>"));
    Xml::mergeXML(target, pattern,
                  parsed(QStringLiteral("<s><d><item id='a' gain='2'/><h><item id='a' gain='3'/></h></d></s>")));
    // The a=1 is the item inside g, which isn't a direct child of d and so isn't replaced despite
    // the equal key. Of the source's a=2 and a=3 only the later is left.
    EXPECT_EQ(itemSummary(target), QStringList({"a=1", "a=3"}));
    const QDomElement container = target.documentElement().firstChildElement();
    // The last child of d is the item itself and not an h around it: the record is moved up
    // without its wrapper.
    EXPECT_EQ(container.lastChildElement().attribute(QStringLiteral("gain")), QStringLiteral("3"));
}

TEST(XmlStream, FetchNextElementHandsOutTheDocumentElement)
{
    QXmlStreamReader reader(QStringLiteral(
        "<?xml version='1.0'?><!-- lead --><r a='1'><x>t<![CDATA[c]]></x><?pi d?> <y/></r>"));
    QDomDocument document;
    QDomElement current;
    // A null current means that no element is open yet. The call reads on past the declaration and
    // the comment and returns once r is complete with its content.
    const QDomElement first = Xml::fetchNextElement(reader, current, document);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.tagName(), QStringLiteral("r"));
    EXPECT_EQ(first.attribute(QStringLiteral("a")), QStringLiteral("1"));
    // The text and the CDATA section are read as one string.
    EXPECT_EQ(first.firstChildElement(QStringLiteral("x")).text(), QStringLiteral("tc"));
    EXPECT_FALSE(first.firstChildElement(QStringLiteral("y")).isNull());
    // Compares the nodes, not their content: the returned element is the one hung into the
    // document, not a copy.
    EXPECT_EQ(document.documentElement(), first);
    // Null again because r has been closed. The next call therefore looks for another element,
    // finds the end of the input and returns a null one.
    EXPECT_TRUE(current.isNull());
    EXPECT_TRUE(Xml::fetchNextElement(reader, current, document).isNull());
}

TEST(XmlStream, StartElementToDomIgnoresOtherTokens)
{
    QXmlStreamReader reader(QStringLiteral("<r xmlns:p='urn:p' p:k='v'/>"));
    QDomDocument document;
    QDomElement parent;
    // The first token is the start of the document, not an element. The second, read below, is the
    // start tag of r.
    reader.readNext();
    EXPECT_TRUE(Xml::startElementToDom(reader, parent, document).isNull());
    reader.readNext();
    const QDomElement element = Xml::startElementToDom(reader, parent, document);
    ASSERT_FALSE(element.isNull());
    // Looked up by namespace URI, so the attribute must have been stored with its namespace and
    // not just under the name "p:k".
    EXPECT_EQ(element.attributeNS(QStringLiteral("urn:p"), QStringLiteral("k")), QStringLiteral("v"));
}

TEST(XmlStream, WriteToStreamDeclaresPrefixesAndAttributeNamespaces)
{
    QDomDocument document;
    QDomElement root = document.createElementNS(QStringLiteral("urn:scan"), QStringLiteral("s:probe"));
    // The tree holds no xmlns attributes at all. Both declarations in the expected text have to be
    // derived from the prefixes and URIs of the nodes, and they come before the attribute that
    // uses one of them.
    root.setAttributeNS(QStringLiteral("urn:meta"), QStringLiteral("m:id"), QStringLiteral("7"));
    root.appendChild(document.createTextNode(QStringLiteral("a<b")));
    document.appendChild(root);
    EXPECT_EQ(streamed(root),
              QStringLiteral("<s:probe xmlns:s=\"urn:scan\" xmlns:m=\"urn:meta\" m:id=\"7\">a&lt;b</s:probe>"));
}

TEST(XmlStream, WriteToStreamOfAPlainDocument)
{
    const QDomDocument document = parsed(QStringLiteral(
        "<?xml version='1.0'?><r k='v'><!--c--><![CDATA[x<y]]><?pi d?><e/></r>\n"));
    // The declaration at the top is kept, but the processing instruction inside r isn't written.
    // CDATA stays CDATA, so its "<" isn't escaped.
    EXPECT_EQ(streamed(document),
              QStringLiteral("<?xml version=\"1.0\"?><r k=\"v\"><!--c--><![CDATA[x<y]]><e/></r>\n"));
}
