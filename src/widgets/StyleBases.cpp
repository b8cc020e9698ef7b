/*
 * Loads button styles that may derive from one another through their basename attribute. The
 * constructor indexes the root's direct style children by name; Load checks an element's claim to
 * its name, has resolve work out the chain, then copies the result or logs the reason for failure.
 * An Entry moves from Unresolved through Walking to Resolved or Failed and keeps its style or its
 * reason, so a chain shared by several styles is worked out once.
 */
#include "widgets/StyleBases.h"

#include "foundation/kvzXMLFile.h"
#include "sysutil/kvzLogger.h"

#include <vector>

StyleBases::StyleBases(kvzXMLFile& file)
{
    for (kvzXMLNode element = file.getRootElement().getFirstChild(); element.isValid(); ++element) {
        // Done before the filter, so that styles nested in an element of another kind are reported
        // too.
        logNested(element);
        if (element.getName() != L"style" || !element.hasAttribute(L"name"))
            continue;
        std::wstring name = element.getAttribute(L"name", L"");
        if (m_byName.count(name) != 0)
            continue;
        // The index takes its own copy of the name as key, so the name can be moved into the entry
        // afterwards.
        Entry& entry = m_byName[name];
        entry.element = element;
        entry.name = std::move(name);
    }
}

void StyleBases::logNested(const kvzXMLNode& child)
{
    std::vector<kvzXMLNode> nested;
    child.getChildrenByName(nested, L"style", true);
    for (const kvzXMLNode& element : nested)
        kvzLogger::kvzLogHelper(__FILE__, "StyleRepository::LoadStyle", __LINE__, kvzLogger::LOG_WARN, 0)(
            L"Style \"%s\" is written inside another element, not as a style of its own; it is left out",
            element.getAttribute(L"name", L"").c_str());
}

StyleBases::Entry* StyleBases::find(const std::wstring& name)
{
    const auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : &it->second;
}

bool StyleBases::Load(tButtonStyle& style, const kvzXMLNode& element)
{
    if (!element.isValid())
        return false;
    const std::wstring name = element.getAttribute(L"name", L"");
    if (!ownsItsName(element, name))
        return false;
    const std::wstring base = element.getAttribute(L"basename", L"");
    // A style without a base needs no entry and is loaded straight into the caller's object.
    if (base.empty())
        return style.Load(element);
    std::wstring loopsAt;
    std::wstring missing;
    bool loaded = false;
    if (Entry* own = find(name)) {
        // ownsItsName has passed, so this entry belongs to this very element. An entry settled
        // earlier comes back from resolve unchanged.
        resolve(*own);
        loaded = own->state == State::Resolved;
        if (loaded)
            style = *own->style;
        loopsAt = own->loopsAt;
        missing = own->missing;
    } else {
        loaded = loadOnBase(style, element, base, loopsAt, missing);
    }
    // When the style's own Load failed, both texts are empty and nothing is logged here.
    if (!loopsAt.empty())
        kvzLogger::kvzLogHelper(__FILE__, "StyleRepository::LoadStyle", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Style \"%s\" derives from itself through its base \"%s\"; it is left out", name.c_str(),
            loopsAt.c_str());
    if (!missing.empty())
        kvzLogger::kvzLogHelper(__FILE__, "StyleRepository::LoadStyle", __LINE__, kvzLogger::LOG_ERROR, 0)(
            L"Style \"%s\" derives from \"%s\", which is no style of the file; it is left out", name.c_str(),
            missing.c_str());
    return loaded;
}

bool StyleBases::ownsItsName(const kvzXMLNode& element, const std::wstring& name)
{
    // A later style of a taken name would walk its whole chain again, and
    // could only stand beside the first under one name.
    if (name.empty()) {
        kvzLogger::kvzLogHelper(__FILE__, "StyleRepository::LoadStyle", __LINE__, kvzLogger::LOG_WARN, 0)(
            L"A style without a name is left out");
        return false;
    }
    const Entry* own = find(name);
    // An indexed name accepts its own element any number of times. A name outside the index is
    // accepted once, as the insert fails from the second time on.
    if (own ? own->element == element : m_otherNames.insert(name).second)
        return true;
    kvzLogger::kvzLogHelper(__FILE__, "StyleRepository::LoadStyle", __LINE__, kvzLogger::LOG_WARN, 0)(
        L"Style \"%s\" is given more than once; only the first is loaded, this one is left out", name.c_str());
    return false;
}

// On return no entry is left in Walking, and top is either Resolved or Failed.
void StyleBases::resolve(Entry& top)
{
    // Up the chain to a root, a resolved or failed entry, a missing base or
    // an entry of this walk; then down again, each entry applied once.
    std::vector<Entry*> chain;
    Entry* at = &top;
    while (at && at->state == State::Unresolved) {
        // This mark ends the walk on a loop: an entry met again is no longer Unresolved.
        at->state = State::Walking;
        chain.push_back(at);
        const std::wstring base = at->element.getAttribute(L"basename", L"");
        if (base.empty()) {
            at = nullptr;
            break;
        }
        at = find(base);
        if (!at) {
            // The whole chain fails with the same reason. If C derives from B and B from an absent
            // X, both record X as missing.
            for (Entry* entry : chain) {
                entry->state = State::Failed;
                entry->missing = base;
            }
            return;
        }
    }
    if (at && at->state != State::Resolved) {
        // A walk that comes back to one of its own entries loops: those
        // before that entry come back at it, those on the loop at their own
        // name. Reaching a failed entry takes its reason.
        const bool loops = at->state == State::Walking;
        // Take D based on A, A on B and B on A. The chain is D, A, B and the walk stops at A, so D
        // records A, while A and B record their own names.
        bool onLoop = false;
        for (Entry* entry : chain) {
            onLoop = onLoop || (loops && entry == at);
            entry->loopsAt = !loops ? at->loopsAt : onLoop ? entry->name : at->name;
            entry->missing = loops ? std::wstring() : at->missing;
        }
        for (Entry* entry : chain)
            entry->state = State::Failed;
        return;
    }
    // Null when the chain ended at a style without a base. If top was settled already, the chain
    // is empty and the loop below does nothing.
    const tButtonStyle* base = at ? at->style.get() : nullptr;
    // Runs from the root down, because each style starts as a copy of its base and then loads its
    // own element over it. For C on B on A the order is A, B, C.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        Entry& entry = **it;
        entry.style = base ? std::make_unique<tButtonStyle>(*base) : std::make_unique<tButtonStyle>();
        entry.state = entry.style->Load(entry.element) ? State::Resolved : State::Failed;
        base = entry.style.get();
    }
}

// Serves elements whose name is not in the index. The result goes to the caller alone and no entry
// is made for it.
bool StyleBases::loadOnBase(tButtonStyle& style, const kvzXMLNode& element, const std::wstring& base,
                            std::wstring& loopsAt, std::wstring& missing)
{
    Entry* entry = find(base);
    if (!entry) {
        missing = base;
        return false;
    }
    resolve(*entry);
    if (entry->state != State::Resolved) {
        // The reason is the one recorded for the base, which Load then logs under the name of the
        // derived style.
        loopsAt = entry->loopsAt;
        missing = entry->missing;
        return false;
    }
    // The caller's style is first overwritten here, so a missing or failed base leaves it as it
    // was.
    style = *entry->style;
    return style.Load(element);
}
