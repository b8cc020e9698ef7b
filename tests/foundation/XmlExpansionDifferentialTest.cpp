#include "XmlEntityText.h"

#include "foundation/kvzXMLExpansion.h"
#include "foundation/kvzXMLText.h"
#include "platform/Utf8.h"

#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <xercesc/dom/DOM.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLAttDefList.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/validators/DTD/DTDElementDecl.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace xercesc;

namespace {

// What the parse proper builds of a document, found by parsing it without
// the check: the characters of its tree and of its document type (the
// internal subset as the parser keeps it, and the copy of an element's
// defaults made at the end of each of its attribute lists), the entities
// and an element's attributes declared, and whether the parser stopped at
// its own cap on expansions.
struct Built {
    std::size_t characters = 0;
    std::size_t entities = 0;
    std::size_t attributesOfOneElement = 0;
    bool pastExpansions = false;
    bool parsed = false;

    bool within(std::size_t limit) const
    {
        return parsed && !pastExpansions && characters <= limit && entities <= kvzxml::kMaxEntityDeclarations
            && attributesOfOneElement <= kvzxml::kMaxAttributeDefinitions;
    }
};

class MeasuringParser : public XercesDOMParser {
public:
    std::size_t copies = 0;
    std::size_t mostAttributes = 0;

    void endAttList(const DTDElementDecl& element) override
    {
        const XMLAttDefList& list = element.getAttDefList();
        mostAttributes = std::max<std::size_t>(mostAttributes, list.getAttDefCount());
        for (XMLSize_t i = 0; i < list.getAttDefCount(); ++i) {
            const XMLAttDef& def = list.getAttDef(i);
            if (def.getValue())
                copies += XMLString::stringLen(def.getFullName()) + XMLString::stringLen(def.getValue());
        }
        XercesDOMParser::endAttList(element);
    }
};

std::size_t lengthOf(const XMLCh* text)
{
    return text ? XMLString::stringLen(text) : 0;
}

std::size_t treeCharacters(const DOMNode* node)
{
    std::size_t total = lengthOf(node->getNodeType() == DOMNode::ELEMENT_NODE ? node->getNodeName() : nullptr);
    switch (node->getNodeType()) {
    case DOMNode::TEXT_NODE:
    case DOMNode::CDATA_SECTION_NODE:
    case DOMNode::COMMENT_NODE:
        total += lengthOf(node->getNodeValue());
        break;
    case DOMNode::PROCESSING_INSTRUCTION_NODE:
        total += lengthOf(node->getNodeName()) + lengthOf(node->getNodeValue());
        break;
    default:
        break;
    }
    if (const DOMNamedNodeMap* attributes = node->getAttributes()) {
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i)
            total += lengthOf(attributes->item(i)->getNodeName()) + lengthOf(attributes->item(i)->getNodeValue());
    }
    for (const DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
        total += treeCharacters(child);
    return total;
}

// The parse proper as the XML file classes set it up, without the check.
Built parsedWithoutTheCheck(const std::string& bytes)
{
    Built built;
    MeasuringParser parser;
    HandlerBase errors;
    SecurityManager security;
    security.setEntityExpansionLimit(kvzxml::kEntityExpansionLimit);
    parser.setValidationScheme(XercesDOMParser::Val_Never);
    parser.setDoNamespaces(false);
    parser.setLoadExternalDTD(false);
    parser.setCreateEntityReferenceNodes(false);
    parser.setErrorHandler(&errors);
    parser.setSecurityManager(&security);
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), u"measured");
    try {
        parser.parse(source);
    } catch (const SAXParseException& error) {
        built.pastExpansions = kvzxml::fromXml(error.getMessage()).find(L"expansion") != std::wstring::npos;
        EXPECT_TRUE(built.pastExpansions) << kvzxml::fromXml(error.getMessage()).substr(0, 200);
        return built;
    }
    const DOMDocument* document = parser.getDocument();
    built.parsed = document != nullptr;
    if (!document)
        return built;
    built.characters = treeCharacters(document) + parser.copies;
    built.attributesOfOneElement = parser.mostAttributes;
    if (const DOMDocumentType* type = document->getDoctype()) {
        built.characters += lengthOf(type->getInternalSubset());
        built.entities = type->getEntities()->getLength();
    }
    return built;
}



// U+E000, the first private-use character, in UTF-8.
const std::string kPrivateUse = "\xEE\x80\x80";

std::string utf16le(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

struct Shape {
    const char* name;
    std::function<std::string(std::size_t)> document;
    std::size_t under;
    std::size_t over;
};

std::vector<Shape> shapes()
{
    const std::string x4k(4096, 'x');
    const std::string x64k(65536, 'x');
    const std::string nested = "<!DOCTYPE r [" + entity("e1", x4k) + entity("e2", repeated("&e1;", 16)) + "]>";
    auto inText = [x4k](std::size_t n) { return "<!DOCTYPE r [" + entity("e", x4k) + "]><r>" + repeated("&e;", n) + "</r>"; };
    return {
        {"text", inText, 200, 300},
        {"attribute", [x4k](std::size_t n) {
             return "<!DOCTYPE r [" + entity("e", x4k) + "]><r a=\"" + repeated("&e;", n) + "\"/>";
         }, 200, 300},
        {"nested", [nested](std::size_t n) { return nested + "<r>" + repeated("&e2;", n) + "</r>"; }, 12, 20},
        {"nested in an attribute", [nested](std::size_t n) {
             return nested + "<r a=\"" + repeated("&e2;", n) + "\"/>";
         }, 12, 20},
        {"defaults taken outside entities", [](std::size_t n) {
             return "<!DOCTYPE r [<!ATTLIST x a CDATA \"" + std::string(10000, 'y') + "\">]><r>" + repeated("<x/>", n)
                  + "</r>";
         }, 80, 120},
        {"defaults taken inside entities", [x64k](std::size_t n) {
             return "<!DOCTYPE r [<!ATTLIST a d CDATA \"" + x64k + "\">" + entity("e", "<a/>") + "]><r>"
                  + repeated("&e;", n) + "</r>";
         }, 10, 20},
        {"an element inside an entity giving its own attribute", [x64k](std::size_t n) {
             return "<!DOCTYPE r [<!ATTLIST a d CDATA \"" + x64k + "\">" + entity("e", "<a d='s'/>") + "]><r>"
                  + repeated("&e;", n) + "</r>";
         }, 100, 0},
        {"entities in a default", [x64k](std::size_t n) {
             return "<!DOCTYPE r [" + entity("e", x64k) + "<!ATTLIST r a CDATA \"" + repeated("&e;", n)
                  + "\">]><r/>";
         }, 4, 6},
        {"parameter entities", [](std::size_t n) {
             return "<!DOCTYPE r [<!ENTITY % p \"<!--" + std::string(60000, 'c') + "-->\">" + repeated("%p;", n)
                  + "]><r/>";
         }, 14, 20},
        {"entity declarations", [](std::size_t n) {
             std::string declared;
             for (std::size_t i = 0; i < n; ++i)
                 declared += entity("e" + std::to_string(i), "v");
             return "<!DOCTYPE r [" + declared + "]><r>&e0;</r>";
         }, 2000, 2100},
        {"attribute lists of one element", [](std::size_t n) {
             std::string declared;
             for (std::size_t i = 0; i < n; ++i)
                 declared += "<!ATTLIST r a" + std::to_string(i) + " CDATA \"vvvv\">";
             return "<!DOCTYPE r [" + declared + "]><r/>";
         }, 250, 300},
        {"attribute lists whose copies add up", [](std::size_t n) {
             std::string declared;
             for (std::size_t i = 0; i < n; ++i)
                 declared += "<!ATTLIST r a" + std::to_string(i) + " CDATA \"" + std::string(60, 'v') + "\">";
             return "<!DOCTYPE r [" + declared + "]><r/>";
         }, 150, 220},
        {"references to an empty entity", [](std::size_t n) {
             return "<!DOCTYPE r [" + entity("e", "") + "]><r>" + repeated("&e;", n) + "</r>";
         }, 1000, 1001},
        {"nested references", [](std::size_t n) {
             return "<!DOCTYPE r [" + entity("e1", "y") + entity("e2", repeated("&e1;", 10)) + "]><r a=\""
                  + repeated("&e2;", n) + "\"/>";
         }, 90, 100},
        {"UTF-16", [x4k](std::size_t n) {
             return utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE r [" + entity("e", x4k) + "]><r>"
                            + repeated("&e;", n) + "</r>");
         }, 200, 300},
        {"ISO-8859-1", [x4k](std::size_t n) {
             return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE r [" + entity("e", x4k) + "]><r>\xe6"
                  + repeated("&e;", n) + "</r>";
         }, 200, 300},
        {"private-use characters of the file's own", [](std::size_t n) {
             return "<!DOCTYPE r [" + entity("e", std::string(2048, 'y')) + "]><r a=\"" + repeated(kPrivateUse, n)
                  + "\">" + repeated(kPrivateUse, 2 * n) + "</r>";
         }, 600, 0},
        {"private-use characters beside references", [x4k](std::size_t n) {
             return "<!DOCTYPE r [" + entity("e", x4k) + "]><r a=\"" + repeated(kPrivateUse + "&e;", n) + "\">"
                  + repeated(kPrivateUse, 600) + "</r>";
         }, 200, 300},
    };
}

} // namespace

// For each shape, a file the check admits builds no more than the bound in
// the parse proper, and one it refuses builds more (or passes the parser's
// own cap on expansions, or a cap on declarations).
TEST(XmlExpansionDifferentialTest, AdmittedFilesBuildWithinTheBoundAndRefusedOnesPastIt)
{
    for (const Shape& shape : shapes()) {
        for (const std::size_t n : {shape.under, shape.over}) {
            if (n == 0)
                continue;
            const bool expectAdmitted = n == shape.under;
            SCOPED_TRACE(std::string(shape.name) + (expectAdmitted ? ", under" : ", over") + " (" + std::to_string(n)
                         + ")");
            const std::string bytes = shape.document(n);
            const std::size_t limit = kvzxml::expandedTextLimit(bytes.size());
            const kvzxml::ExpansionCheck check = kvzxml::checkExpansion(bytes, u"shape");
            const Built built = parsedWithoutTheCheck(bytes);
            const bool admitted = check.verdict == kvzxml::ExpansionVerdict::Admitted;
            EXPECT_EQ(admitted, expectAdmitted) << platform::toUtf8(check.why);
            EXPECT_EQ(built.within(limit), admitted)
                << built.characters << " characters of " << limit << ", " << built.entities << " entities, "
                << built.attributesOfOneElement << " attributes of one element, past the expansions "
                << built.pastExpansions;
        }
    }
}

// A file in an encoding the check's parser cannot read is refused for the
// readers that could read it, however little it holds.
TEST(XmlExpansionDifferentialTest, AnEncodingTheCheckCannotReadIsRefusedUnmeasured)
{
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"ISO-8859-16\"?><!DOCTYPE patient ["
                            + entity("e", std::string(16, 'x')) + "]><patient><last>&e;&e;</last></patient>";
    xmlDocPtr read = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    EXPECT_NE(read, nullptr);
    xmlFreeDoc(read);
    const kvzxml::ExpansionCheck check = kvzxml::checkExpansion(bytes, u"patient.xml");
    EXPECT_EQ(check.verdict, kvzxml::ExpansionVerdict::NotXml);
    const std::wstring refusal = kvzxml::expansionRefusal(bytes);
    EXPECT_EQ(refusal.rfind(L"what its entities expand to cannot be measured (line 1: ", 0), 0u)
        << platform::toUtf8(refusal);
}
