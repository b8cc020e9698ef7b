#include "widgets/StyleRepository.h"

#include "commonui/utilsOrvena.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "sysutil/kvzLogger.h"

#include <algorithm>

std::unique_ptr<StyleRepository, StyleRepository::Deleter> StyleRepository::m_instance;

namespace {

constexpr const wchar_t* kStyleFile = L"ButtonStyles.xml";

} // namespace

StyleRepository& StyleRepository::GetInstance()
{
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
    m_instance.reset();
}

bool StyleRepository::Load()
{
    m_styles.clear();
    const CString path = utilsOrvena::GetProtocolFile(kStyleFile);
    kvzXMLFile file;
    if (path.GetLength() == 0 || !file.open(path.str(), false))
        return false;
    for (kvzXMLNode element = file.getRootElement().getFirstChild(); element.isValid(); ++element) {
        auto style = std::make_unique<tButtonStyle>();
        if (LoadStyle(*style, file, element))
            m_styles[style->id] = std::move(style);
    }
    return true;
}

bool StyleRepository::LoadStyle(tButtonStyle& style, kvzXMLFile& file, const kvzXMLNode& element)
{
    std::vector<std::wstring> chain;
    return LoadStyle(style, file, element, chain);
}

bool StyleRepository::LoadStyle(tButtonStyle& style, kvzXMLFile& file, const kvzXMLNode& element,
                                std::vector<std::wstring>& chain)
{
    if (!element.isValid())
        return false;
    const std::wstring basename = element.getAttribute(L"basename", L"");
    if (!basename.empty()) {
        chain.push_back(element.getAttribute(L"name", L""));
        if (std::find(chain.begin(), chain.end(), basename) != chain.end()) {
            kvzLogger::kvzLogHelper(__FILE__, "StyleRepository::LoadStyle", __LINE__, kvzLogger::LOG_ERROR, 0)(
                L"Style \"%s\" derives from itself through its base \"%s\"; it is left out", chain.front().c_str(),
                basename.c_str());
            return false;
        }
        const kvzXMLNode base = file.findElementByAttribute(L"style", L"name", basename.c_str());
        if (!LoadStyle(style, file, base, chain))
            return false;
    }
    return style.Load(element);
}

const tButtonStyle* StyleRepository::GetStyle(int number) const
{
    const auto it = m_styles.find(number);
    return it == m_styles.end() ? nullptr : it->second.get();
}

const tButtonStyle* StyleRepository::GetStyle(const std::wstring& name) const
{
    for (const auto& [number, style] : m_styles)
        if (style->name == name)
            return style.get();
    return nullptr;
}

std::vector<const tButtonStyle*> StyleRepository::GetAllStyles() const
{
    std::vector<const tButtonStyle*> all;
    for (const auto& [number, style] : m_styles)
        all.push_back(style.get());
    return all;
}

void StyleRepository::UpdateStyle(tButtonStyle& style, bool isNew)
{
    if (isNew) {
        int number = 0;
        while (m_styles.count(number))
            ++number;
        style.id = number;
        if (const tButtonStyle* first = GetStyle(0))
            style.basename = first->name;
    }
    if (auto it = m_styles.find(style.id); it != m_styles.end())
        *it->second = style;
    else
        m_styles[style.id] = std::make_unique<tButtonStyle>(style);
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
        stored = style->Store(element, base) && stored;
    }
    const CString path = utilsOrvena::GetProtocolFile(kStyleFile);
    return file.save(path.str().c_str()) && stored;
}
