#include "foundation/kvzXMLExpansion.h"

#include "foundation/kvzXMLImpl.h"
#include "platform/WideFormat.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/HandlerBase.hpp>
#include <xercesc/validators/DTD/DTDAttDef.hpp>
#include <xercesc/validators/DTD/DTDElementDecl.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <vector>

using namespace xercesc;

namespace kvzxml {

std::size_t expandedTextLimit(std::size_t fileBytes)
{
    if (fileBytes > (SIZE_MAX / 2) / kExpandedTextFactor)
        return SIZE_MAX / 2;
    return std::max(kExpandedTextFloor, kExpandedTextFactor * fileBytes);
}

namespace {

// The private-use characters that stand in for the declared entities. A
// document with more entities shares them, each standing for the longest
// of its entities; literal private-use text in such a document counts as
// the entities it looks like, which can only make the total larger.
constexpr char16_t kFirstStandIn = 0xE000;
constexpr std::size_t kStandIns = 0xF8FF - 0xE000 + 1;

// The walks of the entities' texts may take this many times the limit in
// characters read: references to empty entities expand to nothing but
// still cost the parser a reader each.
constexpr std::size_t kWorkFactor = 4;

struct Refused {
    std::wstring why;
};

// Ends the parse once the prolog showed nothing that could expand.
struct NothingToExpand {};

bool isPredefined(std::u16string_view name)
{
    return name == u"amp" || name == u"lt" || name == u"gt" || name == u"quot" || name == u"apos";
}

std::size_t length(const XMLCh* text)
{
    return text ? std::char_traits<char16_t>::length(text) : 0;
}

class ExpansionCounter : public SAXParser {
public:
    explicit ExpansionCounter(std::size_t limit) : m_limit(limit) {}

    void entityDecl(const DTDEntityDecl& decl, const bool isPEDecl, const bool isIgnored) override
    {
        add(length(decl.getName()) + decl.getValueLen() + length(decl.getSystemId()) + length(decl.getPublicId()));
        if (isPEDecl || isIgnored || decl.isExternal() || decl.getIsSpecialChar() || !decl.getValue())
            return;
        const std::u16string name(decl.getName());
        if (m_index.count(name))
            return;
        const std::size_t entity = m_values.size();
        m_index.emplace(name, entity);
        m_values.emplace_back(decl.getValue(), decl.getValueLen());
        m_onWalk.push_back(false);
        m_totals.push_back(kUnknown);
        if (entity < kStandIns)
            m_sharing.emplace_back();
        m_sharing[entity % kStandIns].push_back(entity);
        // The scan proper reads each reference's text from the declaration.
        const XMLCh standIn[] = {static_cast<XMLCh>(kFirstStandIn + entity % kStandIns), 0};
        const_cast<DTDEntityDecl&>(decl).setValue(standIn);
    }

    void attDef(const DTDElementDecl&, const DTDAttDef& def, const bool) override
    {
        add(length(def.getFullName()));
        if (def.getValue()) {
            m_defaults = true;
            addText(def.getValue(), length(def.getValue()));
        }
    }

    void elementDecl(const DTDElementDecl& decl, const bool) override { add(length(decl.getFullName())); }
    void doctypeComment(const XMLCh* const comment) override { add(length(comment)); }
    void doctypePI(const XMLCh* const target, const XMLCh* const data) override
    {
        add(length(target) + length(data));
    }
    void doctypeWhitespace(const XMLCh* const, const XMLSize_t size) override { add(size); }
    void notationDecl(const XMLNotationDecl&, const bool) override { add(1); }

    void startElement(const XMLElementDecl& decl, const unsigned int, const XMLCh* const,
                      const RefVectorOf<XMLAttr>& attributes, const XMLSize_t count, const bool,
                      const bool) override
    {
        if (m_values.empty() && !m_defaults)
            throw NothingToExpand{};
        add(length(decl.getFullName()));
        for (XMLSize_t i = 0; i < count; ++i) {
            const XMLAttr* attribute = attributes.elementAt(i);
            add(length(attribute->getQName()));
            addText(attribute->getValue(), length(attribute->getValue()));
        }
    }

    void docCharacters(const XMLCh* const chars, const XMLSize_t size, const bool) override
    {
        addText(chars, size);
    }
    void ignorableWhitespace(const XMLCh* const chars, const XMLSize_t size, const bool) override
    {
        addText(chars, size);
    }
    void docComment(const XMLCh* const comment) override { add(length(comment)); }
    void docPI(const XMLCh* const target, const XMLCh* const data) override
    {
        add(length(target) + length(data));
    }

private:
    void add(std::size_t characters)
    {
        m_text = std::min(m_text + characters, SIZE_MAX / 2);
        if (m_text > m_limit)
            throw Refused{platform::wformat(L"its entities and attribute defaults expand to more than %zu characters",
                                            m_limit)};
    }

    void addWork(std::size_t characters)
    {
        m_work = std::min(m_work + characters, SIZE_MAX / 2);
        if (m_work > kWorkFactor * m_limit)
            throw Refused{platform::wformat(L"its entities take more than %zu characters to expand",
                                            kWorkFactor * m_limit)};
    }

    // Text as the scan delivers it: each stand-in counts as its entity's
    // whole expansion.
    void addText(const XMLCh* text, std::size_t size)
    {
        const std::size_t standIns = std::min(m_values.size(), kStandIns);
        std::size_t plain = size;
        for (std::size_t i = 0; i < size && standIns > 0; ++i) {
            const std::size_t slot = static_cast<std::size_t>(text[i]) - kFirstStandIn;
            if (text[i] < kFirstStandIn || slot >= standIns)
                continue;
            --plain;
            std::size_t longest = 0;
            for (std::size_t entity : m_sharing[slot])
                longest = std::max(longest, expansion(entity));
            add(longest);
        }
        add(plain);
    }

    // The characters the entity's replacement text comes to with every
    // entity it names expanded in turn. A reference back to an entity being
    // expanded counts as its own text: the parse proper refuses it. An
    // entity whose names all resolved is walked once; later references take
    // its total, so nested entities cost their number, not their expansion.
    std::size_t expansion(std::size_t entity)
    {
        if (m_totals[entity] != kUnknown)
            return m_totals[entity];
        struct Step {
            std::size_t entity;
            std::size_t at = 0;
            std::size_t total = 0;
            bool settled = true; // every name resolved, none back on the walk
        };
        std::vector<Step> walk{{entity}};
        m_onWalk[entity] = true;
        auto count = [&](std::size_t characters) {
            walk.back().total = std::min(walk.back().total + characters, SIZE_MAX / 2);
            addWork(characters);
        };
        try {
            while (true) {
                Step& step = walk.back();
                const std::u16string& text = m_values[step.entity];
                const std::size_t amp = text.find(u'&', step.at);
                const std::size_t semi = amp == std::u16string::npos ? amp : text.find(u';', amp);
                if (semi == std::u16string::npos) {
                    count(text.size() - step.at);
                    const Step done = step;
                    m_onWalk[done.entity] = false;
                    if (done.settled)
                        m_totals[done.entity] = done.total;
                    walk.pop_back();
                    if (walk.empty())
                        return done.total;
                    walk.back().total = std::min(walk.back().total + done.total, SIZE_MAX / 2);
                    walk.back().settled = walk.back().settled && done.settled;
                    continue;
                }
                count(amp - step.at);
                step.at = semi + 1;
                const std::u16string_view name(text.data() + amp + 1, semi - amp - 1);
                addWork(name.size() + 2);
                const auto found = m_index.find(std::u16string(name));
                if (found != m_index.end() && m_totals[found->second] != kUnknown) {
                    count(m_totals[found->second]);
                } else if (found != m_index.end() && !m_onWalk[found->second]) {
                    m_onWalk[found->second] = true;
                    walk.push_back({found->second});
                } else if ((!name.empty() && name[0] == u'#') || isPredefined(name)) {
                    count(1);
                } else {
                    step.settled = false;
                    count(name.size() + 2);
                }
            }
        } catch (...) {
            for (const Step& step : walk)
                m_onWalk[step.entity] = false;
            throw;
        }
    }

    static constexpr std::size_t kUnknown = SIZE_MAX;

    const std::size_t m_limit;
    std::size_t m_text = 0;
    std::size_t m_work = 0;
    bool m_defaults = false;
    std::unordered_map<std::u16string, std::size_t> m_index;
    std::vector<std::u16string> m_values;
    std::vector<bool> m_onWalk;
    std::vector<std::size_t> m_totals;
    std::vector<std::vector<std::size_t>> m_sharing;
};

} // namespace

std::wstring expansionRefusal(const std::string& bytes, const XMLCh* systemId)
{
    if (!platformStarted())
        return {};
    try {
        ExpansionCounter counter(expandedTextLimit(bytes.size()));
        // Without handlers of its own the parser reports neither text nor
        // declarations to the counter.
        HandlerBase handlers;
        counter.setValidationScheme(SAXParser::Val_Never);
        counter.setDoNamespaces(false);
        counter.setLoadExternalDTD(false);
        counter.setDisableDefaultEntityResolution(true);
        counter.setXMLEntityResolver(refusingResolver());
        // No cap on the count of expansions here: each stands in for one
        // character, so the file's own references bound the work, and a
        // file past the cap must still be measured before the parse proper
        // builds up to the cap's worth of long text.
        counter.setErrorHandler(&handlers);
        counter.setDocumentHandler(&handlers);
        counter.setDTDHandler(&handlers);
        MemBufInputSource source(reinterpret_cast<const XMLByte*>(bytes.data()), bytes.size(), systemId);
        counter.parse(source);
    } catch (const Refused& refused) {
        return refused.why;
    } catch (...) {
        // Nothing to expand, or no XML: the parse proper decides.
    }
    return {};
}

} // namespace kvzxml
