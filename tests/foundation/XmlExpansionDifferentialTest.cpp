/*
 * Compares the check made before parsing, checkExpansion, with what a Xerces parse really builds
 * from the same bytes. Each shape generates a document from a number, with one number meant to be
 * admitted and usually one meant to be refused. The test asks the check for its verdict, then
 * parses without the check and measures the resulting tree, declarations and names in a Built.
 * Verdict and measurement must agree, and both must fall on the side the shape expects. A separate
 * test covers an encoding the check cannot read.
 */
#include "XmlEntityText.h"

#include "foundation/kvzXMLExpansion.h"
#include "foundation/kvzXMLParseMemory.h"
#include "foundation/kvzXMLWideNames.h"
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
#include <set>
#include <unordered_set>
#include <string>
#include <vector>

using namespace xercesc;

namespace {

// What the parse proper builds of a document, found by parsing it without
// the check: the characters of its tree and of its document type (the
// internal subset as the parser keeps it, and the copy of an element's
// defaults made at the end of each of its attribute lists, each node of a
// default counted as kDefaultNodeCharacters more), the entities, notations,
// elements given attribute lists and an element's attributes declared, the
// most attributes an element is written with, the distinct names of
// elements and attributes, the references to parameter entities, and
// whether the parser refused the document itself (past its own cap on
// expansions, or for an entity it cannot expand).
struct Built {
    std::size_t characters = 0;
    std::size_t entities = 0;
    std::size_t notations = 0;
    std::size_t elementsWithLists = 0;
    std::size_t attributesOfOneElement = 0;
    std::size_t attributesWritten = 0;
    std::size_t distinctNames = 0;
    std::size_t parameterReferences = 0;
    bool refusedByTheParser = false;
    bool parsed = false;

    // Stands for the verdict the check ought to reach: true only if the parse succeeded and each
    // measure is at or below its cap. A document the parser refused is never within, whatever was
    // counted before.
    bool within(std::size_t limit) const
    {
        return parsed && !refusedByTheParser && characters <= limit && entities <= kvzxml::kMaxEntityDeclarations
            && notations <= kvzxml::kMaxDeclaredNames && elementsWithLists <= kvzxml::kMaxDeclaredNames
            && attributesOfOneElement <= kvzxml::kMaxAttributeDefinitions
            && attributesWritten <= kvzxml::kMaxAttributesOfElement && distinctNames <= kvzxml::kMaxDistinctNames
            && parameterReferences <= kvzxml::kEntityExpansionLimit;
    }
};

// Two nodes for one default: the attribute and the text node that holds its value.
constexpr std::size_t kNodesOfADefault = 2 * kvzxml::kDefaultNodeCharacters;

class MeasuringParser : public XercesDOMParser {
public:
    explicit MeasuringParser(MemoryManager* memory) : XercesDOMParser(nullptr, memory) {}

    std::size_t copies = 0;
    std::size_t mostAttributes = 0;
    std::set<std::u16string> elementsWithLists;

    // Called by the parser at the end of each attribute list in the DTD. It only counts, and hands
    // the list on to the base class so that the document is built as usual.
    void endAttList(const DTDElementDecl& element) override
    {
        const XMLAttDefList& list = element.getAttDefList();
        // The element's definitions so far, including those from its earlier lists. That is why
        // the most is kept rather than a sum.
        mostAttributes = std::max<std::size_t>(mostAttributes, list.getAttDefCount());
        elementsWithLists.insert(element.getFullName());
        for (XMLSize_t i = 0; i < list.getAttDefCount(); ++i) {
            const XMLAttDef& def = list.getAttDef(i);
            // Definitions without a default value, such as implied ones, leave nothing to copy.
            if (def.getValue())
                copies += XMLString::stringLen(def.getFullName()) + XMLString::stringLen(def.getValue())
                        + kNodesOfADefault;
        }
        XercesDOMParser::endAttList(element);
    }
};

std::size_t lengthOf(const XMLCh* text)
{
    return text ? XMLString::stringLen(text) : 0;
}

// Filled across the whole recursion of treeCharacters. Element and attribute names are kept apart,
// so a name used for both counts twice.
struct Names {
    std::unordered_set<std::u16string> elements;
    std::unordered_set<std::u16string> attributes;
    std::size_t mostAttributes = 0;
};

// Adds up the names and values held by a node and everything below it, and collects the names on
// the way. Node kinds not handled here, such as the document type, add nothing; the caller counts
// the internal subset itself.
std::size_t treeCharacters(const DOMNode* node, Names& names)
{
    if (node->getNodeType() == DOMNode::ELEMENT_NODE)
        names.elements.insert(node->getNodeName());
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
        // The map also holds attributes filled in from DTD defaults, so these count towards the
        // most attributes of an element.
        names.mostAttributes = std::max<std::size_t>(names.mostAttributes, attributes->getLength());
        for (XMLSize_t i = 0; i < attributes->getLength(); ++i) {
            const auto* attribute = static_cast<const DOMAttr*>(attributes->item(i));
            names.attributes.insert(attribute->getNodeName());
            // An attribute that was not specified came from a default and is charged for its two
            // nodes as well as its characters.
            total += lengthOf(attribute->getNodeName()) + lengthOf(attribute->getNodeValue())
                   + (attribute->getSpecified() ? 0 : kNodesOfADefault);
        }
    }
    for (const DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
        total += treeCharacters(child, names);
    return total;
}

// The shapes name their parameter entity p; the parser tells of none of
// its references.
std::size_t parameterReferences(const std::string& bytes)
{
    std::size_t count = 0;
    // Finds the name p in plain bytes only. A shape that names its parameter entity otherwise, or
    // encodes the reference as UTF-16, would be counted as having none.
    for (std::size_t at = bytes.find("%p;"); at != std::string::npos; at = bytes.find("%p;", at + 1))
        ++count;
    return count;
}

// The parse proper as the XML file classes set it up, without the check.
Built parsedWithoutTheCheck(const std::string& bytes)
{
    Built built;
    built.parameterReferences = parameterReferences(bytes);
    // The document the XML file classes build: its table of names sized
    // by the file, or many distinct names would take their square in time;
    // what it builds is measured past any budget.
    kvzxml::ParseMemory memory;
    memory.arm(bytes.size());
    memory.disarm();
    // Declared after memory, which it allocates from and which therefore has to outlive it.
    MeasuringParser parser(&memory);
    parser.useImplementation(kvzxml::WideNameImplementation::features());
    HandlerBase errors;
    SecurityManager security;
    security.setEntityExpansionLimit(kvzxml::kEntityExpansionLimit);
    parser.setValidationScheme(XercesDOMParser::Val_Never);
    parser.setDoNamespaces(false);
    parser.setLoadExternalDTD(false);
    // Expanded text then lands directly in the tree, where treeCharacters sees it, and not under
    // reference nodes.
    parser.setCreateEntityReferenceNodes(false);
    // HandlerBase throws on fatal errors, which is what brings a refused document to the catch
    // below.
    parser.setErrorHandler(&errors);
    parser.setSecurityManager(&security);
    MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), u"measured");
    try {
        parser.parse(source);
    } catch (const SAXParseException& error) {
        const std::wstring message = kvzxml::fromXml(error.getMessage());
        // Only messages about expansion or an entity that cannot be expanded count as a refusal.
        // Any other error means that the shape itself is malformed, and the expectation below
        // fails instead of passing it off as agreement.
        built.refusedByTheParser = message.find(L"expansion") != std::wstring::npos
                                || message.find(L"recursive") != std::wstring::npos
                                || message.find(L"not found") != std::wstring::npos
                                || message.find(L"undeclared") != std::wstring::npos;
        EXPECT_TRUE(built.refusedByTheParser) << platform::toUtf8(message.substr(0, 200));
        return built;
    }
    // The parser owns the document, so everything is measured before this function returns.
    const DOMDocument* document = parser.getDocument();
    built.parsed = document != nullptr;
    if (!document)
        return built;
    Names names;
    built.characters = treeCharacters(document, names) + parser.copies;
    built.attributesOfOneElement = parser.mostAttributes;
    built.elementsWithLists = parser.elementsWithLists.size();
    built.attributesWritten = names.mostAttributes;
    built.distinctNames = names.elements.size() + names.attributes.size();
    // Null for a document without a DTD, which then keeps zero entities and notations.
    if (const DOMDocumentType* type = document->getDoctype()) {
        built.characters += lengthOf(type->getInternalSubset());
        built.entities = type->getEntities()->getLength();
        built.notations = type->getNotations()->getLength();
    }
    return built;
}



// U+E000, the first private-use character, in UTF-8.
const std::string kPrivateUse = "\xEE\x80\x80";

// Writes the little-endian byte order mark and then each character followed by a zero byte. That
// is right for ASCII input only.
std::string utf16le(const std::string& ascii)
{
    std::string out = "\xFF\xFE";
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// document builds the file for a number n, which is mostly a count of references or declarations.
// under must be admitted and over refused; an over of 0 means the shape has no refused side.
struct Shape {
    const char* name;
    std::function<std::string(std::size_t)> document;
    std::size_t under;
    std::size_t over;
};

// The functions returned outlive this call, so they capture the long texts by value; references to
// these locals would dangle.
std::vector<Shape> shapes()
{
    const std::string x4k(4096, 'x');
    const std::string x64k(65536, 'x');
    // One &e2; stands for 16 times 4096, or 65,536 characters. 12 of them make 786,432 and 20 make
    // 1,310,720, and the bound has to fall between.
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
             // Each <x/> takes the 10,000 character default: 800,000 characters for 80 elements,
             // 1,200,000 for 120.
             return "<!DOCTYPE r [<!ATTLIST x a CDATA \"" + std::string(10000, 'y') + "\">]><r>" + repeated("<x/>", n)
                  + "</r>";
         }, 80, 120},
        {"defaults taken inside entities", [x64k](std::size_t n) {
             return "<!DOCTYPE r [<!ATTLIST a d CDATA \"" + x64k + "\">" + entity("e", "<a/>") + "]><r>"
                  + repeated("&e;", n) + "</r>";
         }, 10, 20},
        {"an element inside an entity giving its own attribute", [x64k](std::size_t n) {
             // The element writes d itself, so the default is not taken. A check that charged it
             // anyway would count 100 times 65,536 characters and refuse the file.
             return "<!DOCTYPE r [<!ATTLIST a d CDATA \"" + x64k + "\">" + entity("e", "<a d='s'/>") + "]><r>"
                  + repeated("&e;", n) + "</r>";
         }, 100, 0},
        {"entities in a default", [x64k](std::size_t n) {
             // The expanded default is counted both in the copy made at the end of the list and in
             // the attribute r receives. Four references thus already stand for twice 262,144
             // characters.
             return "<!DOCTYPE r [" + entity("e", x64k) + "<!ATTLIST r a CDATA \"" + repeated("&e;", n)
                  + "\">]><r/>";
         }, 4, 6},
        {"parameter entities", [](std::size_t n) {
             // The comment's text ends up in the internal subset kept with the document type, not
             // in the tree: 14 times 60,000 characters against 20 times.
             return "<!DOCTYPE r [<!ENTITY % p \"<!--" + std::string(60000, 'c') + "-->\">" + repeated("%p;", n)
                  + "]><r/>";
         }, 14, 20},
        {"entity declarations", [](std::size_t n) {
             std::string declared;
             for (std::size_t i = 0; i < n; ++i)
                 declared += entity("e" + std::to_string(i), "v");
             // Only e0 is used, so it is the number of declarations, not the expanded text, that
             // separates the two sides.
             return "<!DOCTYPE r [" + declared + "]><r>&e0;</r>";
         }, 2000, 2100},
        // Beside a megabyte of text, so that the copies stay within the bound.
        {"attribute lists of one element", [](std::size_t n) {
             return "<!DOCTYPE r [" + numbered("<!ATTLIST r a", " CDATA \"vvvv\">", n) + "]><r>"
                  + std::string(1 << 20, 't') + "</r>";
         }, 250, 300},
        {"attribute lists whose copies add up", [](std::size_t n) {
             // The k-th list copies k defaults, so n lists copy n(n+1)/2. At 60 characters each,
             // 100 lists come to 303,000 and 220 lists to 1,458,600.
             return "<!DOCTYPE r [" + numbered("<!ATTLIST r a", " CDATA \"" + std::string(60, 'v') + "\">", n)
                  + "]><r/>";
         }, 100, 220},
        {"distinct names of elements and attributes, no DTD", [](std::size_t n) {
             // Each element brings two new names, its own and its attribute's. With r that makes n
             // + 1 names for an even n, which puts the two numbers just on either side of the cap.
             std::string elements;
             for (std::size_t i = 0; i < n / 2; ++i)
                 elements += "<e" + std::to_string(i) + " a" + std::to_string(i) + "=\"\"/>";
             return "<r>" + elements + "</r>";
         }, kvzxml::kMaxDistinctNames - 2, kvzxml::kMaxDistinctNames + 2},
        // Written inside an entity a tag's attributes are the parse's as
        // much as written outside.
        {"attributes of a tag inside an entity", [](std::size_t n) {
             // Single quotes, because the whole tag stands inside the double-quoted value of the
             // entity.
             return "<!DOCTYPE r [" + entity("e", "<a" + numbered(" a", "=''", n) + "/>") + "]><r>&e;</r>";
         }, kvzxml::kMaxAttributesOfElement, kvzxml::kMaxAttributesOfElement + 1},
        // Empty defaults of short names: the nodes are what they cost.
        {"short defaults taken by the document's own elements", [](std::size_t n) {
             // 64 defaults on each element: 12,800 of them for 200 elements, 16,640 for 260, with
             // two nodes apiece.
             return "<!DOCTYPE r [<!ATTLIST e" + numbered(" a", " CDATA \"\"", 64) + ">]><r>" + repeated("<e/>", n)
                  + "</r>";
         }, 200, 260},
        {"attributes an element is written with", [](std::size_t n) {
             return "<r" + numbered(" a", "=\"\"", n) + "/>";
         }, kvzxml::kMaxAttributesOfElement, kvzxml::kMaxAttributesOfElement + 1},
        {"notations", [](std::size_t n) {
             return "<!DOCTYPE r [" + numbered("<!NOTATION n", " SYSTEM \"x\">", n) + "]><r/>";
         }, kvzxml::kMaxDeclaredNames, kvzxml::kMaxDeclaredNames + 1},
        {"attribute lists of many elements", [](std::size_t n) {
             // Every list names another element, so each element has one attribute and only the
             // number of elements grows.
             return "<!DOCTYPE r [" + numbered("<!ATTLIST e", " a CDATA \"\">", n) + "]><r/>";
         }, kvzxml::kMaxDeclaredNames, kvzxml::kMaxDeclaredNames + 1},
        // Each list copies the element's defaults so far: a node and its
        // text each, however short.
        {"attribute lists whose copies' nodes add up", [](std::size_t n) {
             // The same sum as for the long defaults: 5,050 copies for 100 lists and 20,100 for
             // 200.
             return "<!DOCTYPE r [" + numbered("<!ATTLIST r a", " CDATA \"\">", n) + "]><r/>";
         }, 100, 200},
        {"references to an empty parameter entity", [](std::size_t n) {
             // The references add no characters, so their number alone decides, exactly at the
             // limit and one past it.
             return "<!DOCTYPE r [<!ENTITY % p \"\">" + repeated("%p;", n) + "]><r/>";
         }, kvzxml::kEntityExpansionLimit, kvzxml::kEntityExpansionLimit + 1},
        // 1: the innermost entity is plain text; 2: it names itself, or an
        // entity never declared.
        {"an entity naming itself inside nested entities", [](std::size_t n) {
             // For n = 1 the single &e1; leads to 10 references to e2 and 100 to e3, 111 in all.
             return "<!DOCTYPE r [" + entity("e1", repeated("&e2;", 10)) + entity("e2", repeated("&e3;", 10))
                  + entity("e3", n == 1 ? "y" : "&e3;") + "]><r>&e1;</r>";
         }, 1, 2},
        {"an entity naming one never declared inside nested entities", [](std::size_t n) {
             return "<!DOCTYPE r [" + entity("e1", repeated("&e2;", 10)) + entity("e2", repeated("&e3;", 10))
                  + entity("e3", n == 1 ? "y" : "&nowhere;") + "]><r>&e1;</r>";
         }, 1, 2},
        {"references to an empty entity", [](std::size_t n) {
             return "<!DOCTYPE r [" + entity("e", "") + "]><r>" + repeated("&e;", n) + "</r>";
         }, 1000, 1001},
        {"nested references", [](std::size_t n) {
             // Each &e2; costs 11 expansions, itself and ten &e1;. 90 references make 990 and 100
             // make 1,100, although the text stays tiny.
             return "<!DOCTYPE r [" + entity("e1", "y") + entity("e2", repeated("&e1;", 10)) + "]><r a=\""
                  + repeated("&e2;", n) + "\"/>";
         }, 90, 100},
        {"UTF-16", [x4k](std::size_t n) {
             return utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?><!DOCTYPE r [" + entity("e", x4k) + "]><r>"
                            + repeated("&e;", n) + "</r>");
         }, 200, 300},
        {"ISO-8859-1", [x4k](std::size_t n) {
             // Byte E6 is a letter in ISO-8859-1 but broken UTF-8 before an ampersand, so the file
             // is readable only if the declared encoding is followed.
             return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><!DOCTYPE r [" + entity("e", x4k) + "]><r>\xe6"
                  + repeated("&e;", n) + "</r>";
         }, 200, 300},
        {"private-use characters of the file's own", [](std::size_t n) {
             // None of the 1,800 characters is a reference. If each were taken for one to e, at
             // 2,048 characters, the file would seem to hold about 3.7 million.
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
            // Relies on under and over being different numbers in every shape.
            const bool expectAdmitted = n == shape.under;
            SCOPED_TRACE(std::string(shape.name) + (expectAdmitted ? ", under" : ", over") + " (" + std::to_string(n)
                         + ")");
            const std::string bytes = shape.document(n);
            // The bound depends on the size of the file, so it is worked out anew for each
            // document.
            const std::size_t limit = kvzxml::expandedTextLimit(bytes.size());
            const kvzxml::ExpansionCheck check = kvzxml::checkExpansion(bytes, u"shape");
            const Built built = parsedWithoutTheCheck(bytes);
            const bool admitted = check.verdict == kvzxml::ExpansionVerdict::Admitted;
            // Fixes the expected side. The comparison below would also hold if the check and the
            // measurement were both off in the same way, for instance after a limit had moved past
            // a shape's numbers.
            EXPECT_EQ(admitted, expectAdmitted) << platform::toUtf8(check.why);
            EXPECT_EQ(built.within(limit), admitted)
                << built.characters << " characters of " << limit << ", " << built.entities << " entities, "
                << built.notations << " notations, " << built.elementsWithLists << " elements with lists, "
                << built.attributesOfOneElement << " attributes of one element, " << built.attributesWritten
                << " written, " << built.distinctNames << " names, " << built.parameterReferences
                << " parameter references, refused by the parser " << built.refusedByTheParser;
        }
    }
}

// A file in an encoding the check's parser cannot read is refused for the
// readers that could read it, however little it holds.
TEST(XmlExpansionDifferentialTest, AnEncodingTheCheckCannotReadIsRefusedUnmeasured)
{
    const std::string bytes = "<?xml version=\"1.0\" encoding=\"ISO-8859-16\"?><!DOCTYPE patient ["
                            + entity("e", std::string(16, 'x')) + "]><patient><last>&e;&e;</last></patient>";
    // Shows that libxml2 does read the file, so the refusal below comes from the check's own
    // parser and not from a malformed document.
    xmlDocPtr read = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr, XML_PARSE_NONET);
    EXPECT_NE(read, nullptr);
    // Accepts null, so the expectation above need not stop the test.
    xmlFreeDoc(read);
    const kvzxml::ExpansionCheck check = kvzxml::checkExpansion(bytes, u"patient.xml");
    // The two references expand to only 32 characters, so size cannot be the reason. What cannot
    // be measured gets its own verdict rather than being let through.
    EXPECT_EQ(check.verdict, kvzxml::ExpansionVerdict::NotXml);
    const std::wstring refusal = kvzxml::expansionRefusal(bytes);
    // Searching backwards from position 0 matches only at the very start, so this compares the
    // beginning of the message and leaves the parser's own wording open.
    EXPECT_EQ(refusal.rfind(L"what its entities expand to cannot be measured (line 1: ", 0), 0u)
        << platform::toUtf8(refusal);
}
