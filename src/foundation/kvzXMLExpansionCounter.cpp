#include "foundation/kvzXMLExpansionCounter.h"

#include "foundation/kvzXMLExpansion.h"
#include "platform/WideFormat.h"

#include <xercesc/framework/XMLAttr.hpp>
#include <xercesc/framework/XMLErrorCodes.hpp>
#include <xercesc/validators/DTD/DTDAttDef.hpp>
#include <xercesc/validators/DTD/DTDElementDecl.hpp>
#include <xercesc/validators/DTD/DTDEntityDecl.hpp>
#include <xercesc/validators/common/ContentSpecNode.hpp>

#include <algorithm>

using namespace xercesc;

namespace kvzxml {

namespace {

// The private-use characters that stand in for the declared entities, one
// each: kMaxEntityDeclarations fits in the range.
constexpr char16_t kFirstStandIn = 0xE000;
static_assert(kMaxEntityDeclarations <= 0xF8FF - 0xE000 + 1);

// The walks of the entities' texts may take this many times the limit in
// characters read.
constexpr std::size_t kWorkFactor = 4;

constexpr std::size_t kMost = SIZE_MAX / 2;

// What a parameter entity's text ends in here: a comment no file of ours
// holds in its document type.
constexpr char16_t kExpansionMark[] = u"\uF8FF";

std::size_t sum(std::size_t a, std::size_t b)
{
    return std::min(a + std::min(b, kMost), kMost);
}

std::size_t product(std::size_t a, std::size_t b)
{
    return b != 0 && a > kMost / b ? kMost : a * b;
}

// Whether an attribute's name makes it a namespace declaration.
bool declaresNamespace(std::u16string_view name)
{
    return name == u"xmlns" || name.substr(0, 6) == u"xmlns:";
}

bool isPredefined(std::u16string_view name)
{
    return name == u"amp" || name == u"lt" || name == u"gt" || name == u"quot" || name == u"apos";
}

std::size_t length(const XMLCh* text)
{
    return text ? std::char_traits<char16_t>::length(text) : 0;
}

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool startsName(char16_t c)
{
    return !isSpace(c) && c != u'/' && c != u'!' && c != u'?' && c != u'>' && c != u'<' && c != u'=' && c != u'&';
}

// Beside names, libxml2 keeps in its table of names the texts it takes for
// short: a text or attribute value of at most kShortText bytes (as UTF-8),
// and a text before a tag of white space only, shorter than kShortSpace.
constexpr std::size_t kShortText = 3;
constexpr std::size_t kShortSpace = 60;

bool isKeptText(std::u16string_view text, bool spaceToo)
{
    if (text.empty())
        return false;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < text.size() && bytes <= kShortText; ++i) {
        const char16_t c = text[i];
        // A pair of surrogates is four bytes, counted at the first.
        bytes += c < 0x80 ? 1 : c < 0x800 ? 2 : c >= 0xD800 && c < 0xDC00 ? 4 : c >= 0xDC00 && c < 0xE000 ? 0 : 3;
    }
    if (bytes <= kShortText)
        return true;
    return spaceToo && text.size() < kShortSpace && std::all_of(text.begin(), text.end(), isSpace);
}

// The target of the processing instruction whose name starts at text[at].
std::u16string_view targetInEntity(std::u16string_view text, std::size_t at)
{
    std::size_t end = at;
    while (end < text.size() && !isSpace(text[end]) && text[end] != u'?')
        ++end;
    return text.substr(at, end - at);
}

// The end of the name that starts at text[at].
std::size_t nameEnd(std::u16string_view text, std::size_t at)
{
    while (at < text.size() && !isSpace(text[at]) && text[at] != u'=' && text[at] != u'/' && text[at] != u'>')
        ++at;
    return at;
}

} // namespace

ExpansionCounter::ExpansionCounter(std::size_t limit, const Literals* literals, MemoryManager* memory)
    : SAXParser(nullptr, memory), m_limit(limit), m_literals(literals)
{
}

ExpansionCounter::ExpansionCounter(Literals& found, std::size_t last, MemoryManager* memory)
    : SAXParser(nullptr, memory), m_limit(kMost), m_found(&found), m_last(last)
{
}

// An entity's expansion taken into the text of the one naming it.
void ExpansionCounter::fold(Expansion& outer, const Expansion& inner)
{
    outer.characters = sum(outer.characters, inner.characters);
    outer.expansions = sum(outer.expansions, sum(1, inner.expansions));
    outer.lookups = sum(outer.lookups, inner.lookups);
    outer.declarations = sum(outer.declarations, inner.declarations);
}

void ExpansionCounter::add(std::size_t characters)
{
    m_text = sum(m_text, characters);
    if (m_text > m_limit)
        throw ExpansionRefused{
            platform::wformat(L"its entities and attribute defaults expand to more than %zu characters", m_limit)};
}

void ExpansionCounter::addWork(std::size_t characters)
{
    m_work = sum(m_work, characters);
    if (m_work > kWorkFactor * m_limit)
        throw ExpansionRefused{
            platform::wformat(L"its entities take more than %zu characters to expand", kWorkFactor * m_limit)};
}

// Each name of an element or attribute is looked up among the namespace
// declarations in scope: libxml2 searches them from the innermost out, and
// through all of them for a prefix (or the default namespace) declared
// nowhere; xerces searches each open element's in turn.
void ExpansionCounter::addLookups(std::size_t names, std::size_t inScope)
{
    if (m_found)
        return;
    m_lookups = sum(m_lookups, product(names, inScope));
    if (m_lookups > kWorkFactor * m_limit)
        throw ExpansionRefused{platform::wformat(
            L"its elements' names are looked up among more than %zu namespace declarations", kWorkFactor * m_limit)};
}

// Every name the parse proper keeps in its table of names.
void ExpansionCounter::addName(std::u16string_view name, NameOf kind)
{
    Names& names = kind == NameOf::Element     ? m_elementNames
                 : kind == NameOf::Attribute ? m_attributeNames
                                             : m_otherNames;
    if (names.find(name) == names.end())
        names.emplace(name);
    if (m_elementNames.size() + m_attributeNames.size() + m_otherNames.size() > kMaxDistinctNames)
        throw ExpansionRefused{platform::wformat(L"it uses more than %zu distinct names (of elements, attributes, "
                                                 L"processing instructions, entities, notations and namespaces) and "
                                                 L"short texts",
                                                 kMaxDistinctNames)};
}

// A text or attribute value that libxml2 keeps in its table of names (as
// it does every namespace's name).
void ExpansionCounter::addText(std::u16string_view text, bool spaceToo)
{
    if (isKeptText(text, spaceToo))
        addName(text, NameOf::Other);
}

// The elements a declaration's content model names: a tree of choices and
// sequences as deep as the model is long, walked without recursion.
void ExpansionCounter::addContentNames(const DTDElementDecl& decl)
{
    std::vector<const ContentSpecNode*> open{decl.getContentSpec()};
    while (!open.empty()) {
        const ContentSpecNode* node = open.back();
        open.pop_back();
        if (!node)
            continue;
        if (node->getType() == ContentSpecNode::Leaf && node->getElement() && node->getElement()->getRawName())
            addName(node->getElement()->getRawName(), NameOf::Element);
        open.push_back(node->getFirst());
        open.push_back(node->getSecond());
    }
}

void ExpansionCounter::addExpansions(std::size_t expansions)
{
    m_expansions = sum(m_expansions, expansions);
    if (m_expansions > kEntityExpansionLimit)
        throw ExpansionRefused{platform::wformat(L"its entities expand more than %zu times", kEntityExpansionLimit)};
}

void ExpansionCounter::error(const unsigned int code, const XMLCh* const domain, const XMLErrorReporter::ErrTypes type,
                             const XMLCh* const text, const XMLCh* const systemId, const XMLCh* const publicId,
                             const XMLFileLoc line, const XMLFileLoc column)
{
    // The parse proper stops at the same expansion: the file is refused
    // as it would be, not read for what it is.
    if (code == XMLErrs::EntityExpansionLimitExceeded && !m_found)
        throw ExpansionRefused{platform::wformat(L"its entities expand more than %zu times", kEntityExpansionLimit)};
    SAXParser::error(code, domain, type, text, systemId, publicId, line, column);
}

void ExpansionCounter::refuseReference(std::u16string_view name, bool itself) const
{
    const std::wstring shown(name.begin(), name.end());
    if (itself)
        throw ExpansionRefused{platform::wformat(L"its entity %s is part of its own text", shown.c_str())};
    throw ExpansionRefused{platform::wformat(L"its entities name %s, which it does not declare", shown.c_str())};
}

std::size_t ExpansionCounter::entityNamed(const XMLCh* name) const
{
    const auto found = m_index.find(std::u16string(name ? name : u""));
    return found == m_index.end() ? kUnknown : found->second;
}

void ExpansionCounter::entityDecl(const DTDEntityDecl& decl, const bool isPEDecl, const bool isIgnored)
{
    if (++m_declarations > kMaxEntityDeclarations)
        throw ExpansionRefused{platform::wformat(L"it declares more than %zu entities", kMaxEntityDeclarations)};
    add(length(decl.getName()) + decl.getValueLen() + length(decl.getSystemId()) + length(decl.getPublicId()));
    if (isIgnored)
        return;
    if (decl.getName())
        addName(decl.getName(), NameOf::Other);
    if (isPEDecl) {
        if (!decl.isExternal() && decl.getValue()) {
            const std::u16string marked = std::u16string(decl.getValue(), decl.getValueLen()) + u"<!--"
                                        + kExpansionMark + u"-->";
            const_cast<DTDEntityDecl&>(decl).setValue(marked.c_str());
        }
        return;
    }
    const std::u16string name(decl.getName());
    if (m_index.count(name) || m_unmeasured.count(name))
        return;
    if (decl.isExternal() || decl.getIsSpecialChar() || !decl.getValue()) {
        m_unmeasured.emplace(name, true);
        return;
    }
    const std::size_t entity = m_values.size();
    m_index.emplace(name, entity);
    m_values.emplace_back(decl.getValue(), decl.getValueLen());
    m_onWalk.push_back(false);
    m_totals.push_back({kUnknown, 0});
    // The scan proper reads each reference's text from the declaration.
    const XMLCh standIn[] = {static_cast<XMLCh>(kFirstStandIn + entity), 0};
    const_cast<DTDEntityDecl&>(decl).setValue(m_found ? u"" : standIn);
}

void ExpansionCounter::attDef(const DTDElementDecl& element, const DTDAttDef& def, const bool)
{
    add(length(def.getFullName()));
    if (element.getFullName())
        addName(element.getFullName(), NameOf::Element);
    if (def.getFullName())
        addName(def.getFullName(), NameOf::Attribute);
    Defaults& defaults = m_elements[std::u16string(element.getFullName())];
    if (m_elements.size() > kMaxDeclaredNames)
        throw ExpansionRefused{
            platform::wformat(L"it declares attributes of more than %zu elements", kMaxDeclaredNames)};
    if (++defaults.definitions > kMaxAttributeDefinitions)
        throw ExpansionRefused{
            platform::wformat(L"it declares more than %zu attributes of one element", kMaxAttributeDefinitions)};
    if (!def.getValue())
        return;
    m_defaults = true;
    const std::size_t value = measureValue(def.getValue(), length(def.getValue()), true);
    add(value);
    const std::u16string name(def.getFullName());
    if (defaults.byName.count(name))
        return; // the first definition holds
    // The attribute and its text: two nodes, each time the default is made.
    const std::size_t taken = sum(sum(name.size(), value), 2 * kDefaultNodeCharacters);
    defaults.byName.emplace(name, taken);
    defaults.total = sum(defaults.total, taken);
    defaults.namespaces += declaresNamespace(name) ? 1 : 0;
    if (declaresNamespace(name))
        addName(def.getValue(), NameOf::Other);
}

void ExpansionCounter::endAttList(const DTDElementDecl& element)
{
    // The document's type holds a copy of every default of the element,
    // made again at the end of each of its attribute lists.
    const auto found = m_elements.find(std::u16string(element.getFullName()));
    if (found != m_elements.end())
        add(sum(found->second.total, found->second.definitions));
}

void ExpansionCounter::elementDecl(const DTDElementDecl& decl, const bool)
{
    add(length(decl.getFullName()));
    if (decl.getFullName())
        addName(decl.getFullName(), NameOf::Element);
    addContentNames(decl);
}

void ExpansionCounter::doctypeComment(const XMLCh* const comment)
{
    if (comment && std::u16string_view(comment) == kExpansionMark) {
        addExpansions(1);
        return;
    }
    add(length(comment));
}

void ExpansionCounter::doctypePI(const XMLCh* const target, const XMLCh* const data)
{
    add(length(target) + length(data));
    if (target)
        addName(target, NameOf::Other);
}

void ExpansionCounter::doctypeWhitespace(const XMLCh* const, const XMLSize_t size)
{
    add(size);
}

void ExpansionCounter::notationDecl(const XMLNotationDecl& decl, const bool)
{
    if (++m_notations > kMaxDeclaredNames)
        throw ExpansionRefused{platform::wformat(L"it declares more than %zu notations", kMaxDeclaredNames)};
    add(1);
    if (decl.getName())
        addName(decl.getName(), NameOf::Other);
}

void ExpansionCounter::contentStarts()
{
    if (m_content)
        return;
    m_content = true;
    // Totals worked out in the declarations knew only the defaults declared
    // before them; the elements written inside entities take them all.
    for (Expansion& total : m_totals)
        total = {kUnknown, 0};
}

void ExpansionCounter::startElement(const XMLElementDecl& decl, const unsigned int, const XMLCh* const,
                                    const RefVectorOf<XMLAttr>& attributes, const XMLSize_t count,
                                    const bool isEmpty, const bool)
{
    contentStarts();
    if (count > kMaxAttributesOfElement)
        throw ExpansionRefused{
            platform::wformat(L"an element of it is written with more than %zu attributes", kMaxAttributesOfElement)};
    add(length(decl.getFullName()));
    if (decl.getFullName())
        addName(decl.getFullName(), NameOf::Element);
    std::size_t declarations = 0;
    for (XMLSize_t i = 0; i < count; ++i) {
        const XMLAttr* attribute = attributes.elementAt(i);
        if (const XMLCh* name = attribute->getQName()) {
            addName(name, NameOf::Attribute);
            declarations += declaresNamespace(name) ? 1 : 0;
        }
        add(length(attribute->getQName()));
        // A default's entities were expanded once, where it was declared.
        const std::size_t expands = m_values.size();
        add(measureValue(attribute->getValue(), length(attribute->getValue()), attribute->getSpecified()));
        // libxml2 keeps a value written out, not one made of entities' texts.
        const std::u16string_view value(attribute->getValue() ? attribute->getValue() : u"");
        if (attribute->getSpecified() && std::none_of(value.begin(), value.end(), [&](char16_t c) {
                return c >= kFirstStandIn && static_cast<std::size_t>(c - kFirstStandIn) < expands;
            }))
            addText(value, false);
        // So are the namespaces declared, by name.
        if (attribute->getQName() && declaresNamespace(attribute->getQName()))
            addName(value, NameOf::Other);
        // A default makes its two nodes however short it is.
        if (!attribute->getSpecified())
            add(2 * kDefaultNodeCharacters);
    }
    m_inScope = sum(m_inScope, declarations);
    addLookups(1 + count, m_inScope);
    if (isEmpty)
        m_inScope -= declarations;
    else
        m_declared.push_back(declarations);
}

void ExpansionCounter::endElement(const XMLElementDecl&, const unsigned int, const bool, const XMLCh* const)
{
    if (m_declared.empty())
        return;
    m_inScope -= m_declared.back();
    m_declared.pop_back();
}

void ExpansionCounter::startEntityReference(const XMLEntityDecl& decl)
{
    if (m_depth++ > 0 || m_found)
        return;
    const std::size_t entity = entityNamed(decl.getName());
    if (entity == kUnknown) {
        add(1);
        addExpansions(1);
        return;
    }
    const Expansion total = expansion(entity);
    add(total.characters);
    addExpansions(sum(1, total.expansions));
    // Its elements see the declarations in scope here and all of its own.
    addLookups(total.lookups, sum(m_inScope, total.declarations));
}

void ExpansionCounter::endEntityReference(const XMLEntityDecl&)
{
    if (m_depth > 0)
        --m_depth;
}

void ExpansionCounter::docCharacters(const XMLCh* const chars, const XMLSize_t size, const bool)
{
    // Inside a reference the text is its stand-in, counted at its start.
    if (m_depth != 0)
        return;
    add(size);
    addText(std::u16string_view(chars, size), true);
}

void ExpansionCounter::ignorableWhitespace(const XMLCh* const chars, const XMLSize_t size, const bool)
{
    if (m_depth != 0)
        return;
    add(size);
    addText(std::u16string_view(chars, size), true);
}

void ExpansionCounter::docComment(const XMLCh* const comment)
{
    add(length(comment));
}

void ExpansionCounter::docPI(const XMLCh* const target, const XMLCh* const data)
{
    add(length(target) + length(data));
    if (target)
        addName(target, NameOf::Other);
}

// An attribute value or default as the scan delivers it: each stand-in
// counts as its entity's whole expansion, and as the expansions it takes
// where expands is set; the document's own private-use characters count
// as themselves.
std::size_t ExpansionCounter::measureValue(const XMLCh* text, std::size_t size, bool expands)
{
    const std::size_t value = m_value++;
    const std::size_t entities = m_values.size();
    if (m_found) {
        for (std::size_t i = 0; i < size; ++i) {
            const std::size_t slot = static_cast<std::size_t>(text[i]) - kFirstStandIn;
            if (text[i] < kFirstStandIn || slot >= entities)
                continue;
            if (!m_found->empty() && m_found->back().value == value && m_found->back().slot == slot)
                ++m_found->back().count;
            else
                m_found->push_back({value, static_cast<std::uint16_t>(slot), 1});
        }
        if (value >= m_last)
            throw NothingToExpand{};
        return size;
    }
    std::size_t total = 0;
    std::vector<Literal> own;
    while (m_literals && m_literalAt < m_literals->size() && (*m_literals)[m_literalAt].value < value)
        ++m_literalAt;
    while (m_literals && m_literalAt < m_literals->size() && (*m_literals)[m_literalAt].value == value)
        own.push_back((*m_literals)[m_literalAt++]);
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t slot = static_cast<std::size_t>(text[i]) - kFirstStandIn;
        if (text[i] < kFirstStandIn || slot >= entities) {
            ++total;
            continue;
        }
        m_ambiguous = true;
        auto literal = std::find_if(own.begin(), own.end(), [&](const Literal& l) { return l.slot == slot && l.count; });
        if (literal != own.end()) {
            --literal->count;
            ++total;
            continue;
        }
        const Expansion expanded = expansion(slot);
        total = sum(total, expanded.characters);
        if (expands)
            addExpansions(sum(1, expanded.expansions));
    }
    return total;
}

// The start tag at text[tag] ('<') inside an entity's text: its names
// (against the cap on distinct names), its attributes (against the cap on
// one tag's), the names it has looked up and the namespaces it declares
// (added to total); and what the defaults of its element add, less the
// attributes the tag gives itself.
std::size_t ExpansionCounter::tagInEntity(std::u16string_view text, std::size_t tag, Expansion& total)
{
    const std::size_t end = nameEnd(text, tag + 1);
    const std::u16string_view element = text.substr(tag + 1, end - tag - 1);
    addName(element, NameOf::Element);
    const auto found = m_elements.find(std::u16string(element));
    const Defaults* defaults = found == m_elements.end() ? nullptr : &found->second;
    std::size_t taken = defaults ? defaults->total : 0;
    std::size_t attributes = 0;
    std::size_t declarations = 0;
    char16_t quote = 0;
    std::size_t value = 0;
    bool declaring = false;
    for (std::size_t at = end; at < text.size(); ++at) {
        const char16_t c = text[at];
        if (quote) {
            if (c == quote) {
                const std::u16string_view written = text.substr(value, at - value);
                if (declaring)
                    addName(written, NameOf::Other);
                else if (written.find(u'&') == written.npos)
                    addText(written, false);
                quote = 0;
                declaring = false;
            }
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            value = at + 1;
        } else if (c == u'>') {
            break;
        } else if (startsName(c)) {
            const std::size_t after = nameEnd(text, at);
            const std::u16string_view attribute = text.substr(at, after - at);
            if (++attributes > kMaxAttributesOfElement)
                throw ExpansionRefused{platform::wformat(
                    L"an element of it is written with more than %zu attributes", kMaxAttributesOfElement)};
            addName(attribute, NameOf::Attribute);
            declaring = declaresNamespace(attribute);
            declarations += declaring ? 1 : 0;
            if (defaults) {
                const auto given = defaults->byName.find(std::u16string(attribute));
                if (given != defaults->byName.end())
                    taken -= std::min(taken, given->second);
            }
            at = after - 1;
        }
        addWork(1);
    }
    // The defaults it takes are names and declarations of its own too.
    const std::size_t defaulted = defaults ? defaults->byName.size() : 0;
    total.lookups = sum(total.lookups, sum(1 + attributes, defaulted));
    total.declarations = sum(total.declarations, sum(declarations, defaults ? defaults->namespaces : 0));
    return taken;
}

// The characters the entity's replacement text comes to with every entity
// it names expanded in turn and every element it holds given its defaults,
// and the expansions that takes. A reference back to an entity being
// expanded, or to one never declared, is refused where it is found, as the
// parse proper refuses it. Every entity is walked once; later references
// take its total, so nested entities cost their number, not their
// expansion.
ExpansionCounter::Expansion ExpansionCounter::expansion(std::size_t entity)
{
    if (m_totals[entity].characters != kUnknown)
        return m_totals[entity];
    struct Step {
        std::size_t entity;
        std::size_t at = 0;
        Expansion total;
    };
    std::vector<Step> walk{Step{entity, 0, {}}};
    m_onWalk[entity] = true;
    auto count = [&](std::size_t characters) {
        walk.back().total.characters = sum(walk.back().total.characters, characters);
        addWork(characters);
    };
    try {
        while (true) {
            Step& step = walk.back();
            const std::u16string_view text = m_values[step.entity];
            const std::size_t mark = text.find_first_of(u"&<", step.at);
            const std::size_t semi = mark == text.npos || text[mark] == u'<' ? mark : text.find(u';', mark);
            if (semi == text.npos) {
                count(text.size() - step.at);
                const Step done = step;
                m_onWalk[done.entity] = false;
                m_totals[done.entity] = done.total;
                walk.pop_back();
                if (walk.empty())
                    return done.total;
                fold(walk.back().total, done.total);
                continue;
            }
            if (text[mark] == u'<') {
                if (m_content && mark + 1 < text.size() && text[mark + 1] != u'!')
                    addText(text.substr(step.at, mark - step.at), true);
                count(mark + 1 - step.at);
                step.at = mark + 1;
                if (m_content && mark + 1 < text.size() && startsName(text[mark + 1]))
                    count(tagInEntity(text, mark, step.total));
                else if (m_content && mark + 1 < text.size() && text[mark + 1] == u'?')
                    addName(targetInEntity(text, mark + 2), NameOf::Other);
                continue;
            }
            count(mark - step.at);
            step.at = semi + 1;
            const std::u16string_view name = text.substr(mark + 1, semi - mark - 1);
            addWork(name.size() + 2);
            const auto found = m_index.find(std::u16string(name));
            if (found != m_index.end() && m_totals[found->second].characters != kUnknown) {
                addWork(m_totals[found->second].characters);
                fold(step.total, m_totals[found->second]);
            } else if (found != m_index.end() && !m_onWalk[found->second]) {
                m_onWalk[found->second] = true;
                walk.push_back(Step{found->second, 0, {}});
            } else if (found != m_index.end()) {
                refuseReference(name, true);
            } else if ((!name.empty() && name[0] == u'#') || isPredefined(name)) {
                count(1);
            } else if (m_unmeasured.count(std::u16string(name))) {
                // An external entity reads as nothing: no file is fetched.
                count(name.size() + 2);
            } else {
                refuseReference(name, false);
            }
        }
    } catch (...) {
        for (const Step& step : walk)
            m_onWalk[step.entity] = false;
        throw;
    }
}

} // namespace kvzxml
