#include "foundation/XmlLayoutWriter.h"

#include "foundation/kvzXMLImpl.h"

#include <xercesc/framework/MemBufFormatTarget.hpp>

#include <memory>
#include <random>
#include <vector>

using namespace xercesc;

namespace {

// Xerces DOM objects are given back through release(), not delete, hence a deleter of their own.
template <typename T>
struct XmlReleaser {
    void operator()(T* object) const
    {
        if (object)
            object->release();
    }
};
template <typename T>
using Owned = std::unique_ptr<T, XmlReleaser<T>>;

bool writeNode(const kvz_xml_impl& impl, DOMNode* node, bool laidOut, std::string& bytes)
{
    Owned<DOMLSSerializer> writer(impl.makeWriter());
    auto* ls = dynamic_cast<DOMImplementationLS*>(impl.implementation);
    if (!writer || !ls)
        return false;
    if (!laidOut)
        writer->getDomConfig()->setParameter(XMLUni::fgDOMWRTFormatPrettyPrint, false);
    Owned<DOMLSOutput> output(ls->createLSOutput());
    MemBufFormatTarget target;
    output->setByteStream(&target);
    if (!writer->write(node, output.get()))
        return false;
    // Copied by length, because output in an encoding such as UTF-16 contains zero bytes.
    bytes.assign(reinterpret_cast<const char*>(target.getRawBuffer()), target.getLen());
    return true;
}

// The elements one level below kMaxIndentDepth, in document order.
std::vector<DOMElement*> deepElements(DOMDocument& document)
{
    // An explicit stack replaces recursion, so thousands of levels do not use up the call stack.
    std::vector<DOMElement*> found;
    std::vector<std::pair<DOMNode*, int>> pending;
    if (DOMElement* root = document.getDocumentElement())
        pending.emplace_back(root, 1);
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        // The root has depth 1, so with a limit of 64 the elements at depth 65 are taken. Their
        // children are not visited, so no collected element lies inside another.
        if (depth > XmlLayoutWriter::kMaxIndentDepth) {
            found.push_back(static_cast<DOMElement*>(node));
            continue;
        }
        std::vector<DOMNode*> children;
        for (DOMNode* child = node->getFirstChild(); child; child = child->getNextSibling())
            if (child->getNodeType() == DOMNode::ELEMENT_NODE)
                children.push_back(child);
        // Pushed last to first, so the first child is popped first and the result keeps document
        // order.
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            pending.emplace_back(*it, depth + 1);
    }
    return found;
}

// Stands each deep element aside for a processing instruction of a name no
// document holds, and puts them back on every way out.
class StandIns {
public:
    StandIns(DOMDocument& document, const std::vector<DOMElement*>& elements)
    {
        std::random_device random;
        const std::string token = "kvzdeep" + std::to_string(random()) + std::to_string(random()) + "n";
        for (DOMElement* element : elements) {
            const std::string name = token + std::to_string(m_swapped.size());
            std::u16string wide(name.begin(), name.end());
            DOMProcessingInstruction* standIn = document.createProcessingInstruction(wide.c_str(), u"");
            // The replaced element still belongs to the document, so its pointer stays good until
            // it is put back.
            element->getParentNode()->replaceChild(standIn, element);
            m_swapped.push_back({element, standIn, "<?" + name});
        }
    }
    ~StandIns()
    {
        for (const Swapped& swapped : m_swapped)
            swapped.standIn->getParentNode()->replaceChild(swapped.element, swapped.standIn)->release();
    }
    StandIns(const StandIns&) = delete;
    StandIns& operator=(const StandIns&) = delete;

    // The laid-out text with each stand-in replaced by its element's text;
    // false when a stand-in is not found as written.
    bool splice(const std::string& laidOut, const std::vector<std::string>& pieces, std::string& bytes) const
    {
        bytes.clear();
        bytes.reserve(laidOut.size());
        std::size_t from = 0;
        for (std::size_t i = 0; i < m_swapped.size(); ++i) {
            const std::size_t at = laidOut.find(m_swapped[i].written, from);
            const std::size_t end = at == std::string::npos ? at : laidOut.find("?>", at);
            // In UTF-16 output the single-byte name does not occur, so the search fails and write
            // falls back.
            if (end == std::string::npos)
                return false;
            // With "<?T0" as the written form and "<b/>" as the piece, "<a><?T0?></a>" gives at 3,
            // end 7 and from 9, hence "<a><b/></a>".
            bytes.append(laidOut, from, at - from);
            bytes += pieces[i];
            from = end + 2;
        }
        bytes.append(laidOut, from, std::string::npos);
        return true;
    }

private:
    struct Swapped {
        DOMElement* element;
        DOMProcessingInstruction* standIn;
        std::string written;
    };
    std::vector<Swapped> m_swapped;
};

} // namespace

bool XmlLayoutWriter::write(const kvz_xml_impl& impl, std::string& bytes)
{
    if (!impl.document)
        return false;
    const std::vector<DOMElement*> deep = deepElements(*impl.document);
    if (deep.empty())
        return writeNode(impl, impl.document, true, bytes);
    // Written in place, where their namespaces are in scope.
    std::vector<std::string> pieces(deep.size());
    for (std::size_t i = 0; i < deep.size(); ++i)
        if (!writeNode(impl, deep[i], false, pieces[i]))
            return false;
    std::string laidOut;
    {
        const StandIns standIns(*impl.document, deep);
        if (writeNode(impl, impl.document, true, laidOut) && standIns.splice(laidOut, pieces, bytes))
            return true;
    }
    // An encoding in which the stand-ins do not read as written: the
    // pretty printer alone, however large.
    return writeNode(impl, impl.document, true, bytes);
}
