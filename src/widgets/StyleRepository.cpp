/*
 * Keeps the button styles of one XML file in a map by number, with a set of name and number pairs
 * beside it that has to change in step with the map. The first GetInstance runs Load, which stores
 * the first style of a number at once and hands the others to Renumber when the file has been
 * read. UpdateStyle changes memory only; Save writes the whole map back in ascending number.
 */
#include "widgets/StyleRepository.h"

#include "commonui/utilsOrvena.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "widgets/StyleBases.h"
#include "sysutil/kvzLogger.h"

#include <limits>

std::unique_ptr<StyleRepository, StyleRepository::Deleter> StyleRepository::m_instance;

namespace {

constexpr const wchar_t* kStyleFile = L"ButtonStyles.xml";

template <typename... Args>
void logStyle(const char* function, int line, const wchar_t* format, Args... args)
{
    kvzLogger::kvzLogHelper(__FILE__, function, line, kvzLogger::LOG_WARN, 0)(format, args...);
}

} // namespace

StyleRepository& StyleRepository::GetInstance()
{
    // The instance stays in place even when Load fails, so the error is logged once and later
    // calls return the empty store without another try until DestroyInstance.
    if (!m_instance) {
        m_instance.reset(new StyleRepository);
        if (!m_instance->Load())
            kvzLogger::kvzLogHelper(__FILE__, "StyleRepository::GetInstance", __LINE__, kvzLogger::LOG_ERROR, 0)(
                L"Could not load styles from file");
    }
    return *m_instance;
}

void StyleRepository::DestroyInstance()
{
    // The styles go with the instance: pointers from GetStyle and GetAllStyles dangle afterwards.
    m_instance.reset();
}

bool StyleRepository::Load()
{
    m_styles.clear();
    m_names.clear();
    const CString path = utilsOrvena::GetProtocolFile(kStyleFile);
    kvzXMLFile file;
    if (path.GetLength() == 0 || !file.open(path.str(), false))
        return false;
    StyleBases bases(file);
    // These wait until the whole file is read. With the numbers 1, 1, 2 the second 1 becomes 3;
    // numbered on the spot it would take 2 and push the file's own 2 off its number.
    std::vector<std::unique_ptr<tButtonStyle>> later;
    for (kvzXMLNode element = file.getRootElement().getFirstChild(); element.isValid(); ++element) {
        auto style = std::make_unique<tButtonStyle>();
        if (!bases.Load(*style, element))
            continue;
        if (m_styles.count(style->id) != 0)
            later.push_back(std::move(style));
        else
            Add(std::move(style));
    }
    Renumber(std::move(later));
    return true;
}

void StyleRepository::Add(std::unique_ptr<tButtonStyle> style)
{
    // An occupied number would free the style held there but leave its old pair in m_names, so
    // callers make sure that the number is free.
    m_names.emplace(style->name, style->id);
    const int number = style->id;
    m_styles[number] = std::move(style);
}

void StyleRepository::Renumber(std::vector<std::unique_ptr<tButtonStyle>> later)
{
    // Above the highest, else (the highest being the last number there is)
    // the first free from 0, each walk on from where the last one ended.
    int firstFree = 0;
    for (auto& style : later) {
        // The map is not empty here: a style is in the list only because another one holds its
        // number.
        int number = m_styles.rbegin()->first;
        if (number < std::numeric_limits<int>::max()) {
            ++number;
        } else {
            // With 0, 1 and the largest int held, the first style gets 2; the next starts at 2,
            // finds it taken and gets 3.
            while (m_styles.count(firstFree) != 0)
                ++firstFree;
            number = firstFree;
        }
        logStyle("StyleRepository::Load", __LINE__,
                 L"Style \"%s\" is given the number %d of style \"%s\"; it takes the number %d",
                 style->name.c_str(), style->id, m_styles.at(style->id)->name.c_str(), number);
        // Set after the log line, which needs the old number, and before Add, which files the
        // style under the new one.
        style->id = number;
        Add(std::move(style));
    }
}

const tButtonStyle* StyleRepository::GetStyle(int number) const
{
    const auto it = m_styles.find(number);
    return it == m_styles.end() ? nullptr : it->second.get();
}

const tButtonStyle* StyleRepository::GetStyle(const std::wstring& name) const
{
    // The smallest int sorts before every real pair of the name, so the search lands on its lowest
    // number: with (A, 4) and (A, 7) it finds 4.
    const auto it = m_names.lower_bound({name, std::numeric_limits<int>::min()});
    return it == m_names.end() || it->first != name ? nullptr : GetStyle(it->second);
}

std::vector<const tButtonStyle*> StyleRepository::GetAllStyles() const
{
    std::vector<const tButtonStyle*> all;
    for (const auto& [number, style] : m_styles)
        all.push_back(style.get());
    return all;
}

bool StyleRepository::UpdateStyle(tButtonStyle& style, bool isNew)
{
    if (style.name.empty()) {
        logStyle("StyleRepository::UpdateStyle", __LINE__, L"A style without a name is not stored");
        return false;
    }
    // An existing style may keep its own name, so a match with its own number passes.
    if (const tButtonStyle* named = GetStyle(style.name); named && (isNew || named->id != style.id)) {
        logStyle("StyleRepository::UpdateStyle", __LINE__,
                 L"Style \"%s\" is not stored: style %d has that name", style.name.c_str(), named->id);
        return false;
    }
    if (isNew) {
        int number = 0;
        while (m_styles.count(number))
            ++number;
        style.id = number;
        // The new style is not in the map yet: if it gets number 0 itself, nothing is found and
        // its basename stays as the caller set it.
        if (const tButtonStyle* first = GetStyle(0))
            style.basename = first->name;
    }
    // The old pair is erased while the stored style still has the old name. Assigning into the
    // stored object keeps pointers handed out earlier valid.
    if (auto it = m_styles.find(style.id); it != m_styles.end()) {
        m_names.erase({it->second->name, style.id});
        m_names.emplace(style.name, style.id);
        *it->second = style;
    } else {
        Add(std::make_unique<tButtonStyle>(style));
    }
    return true;
}

bool StyleRepository::Save()
{
    kvzXMLFile file;
    if (!file.newDocument(L"Styles", false))
        return false;
    kvzXMLNode root = file.getRootElement();
    bool stored = true;
    for (const auto& [number, style] : m_styles) {
        const tButtonStyle* base = style->basename.empty() ? nullptr : GetStyle(style->basename);
        kvzXMLNode element = root.createElement(L"style", nullptr);
        // Store stands before the flag, so one failure does not keep the remaining styles from
        // being written.
        stored = style->Store(element, base) && stored;
    }
    const CString path = utilsOrvena::GetProtocolFile(kStyleFile);
    return file.save(path.str().c_str()) && stored;
}
