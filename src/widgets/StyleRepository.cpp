#include "widgets/StyleRepository.h"

#include "commonui/utilsOrvena.h"
#include "foundation/kvzXMLFile.h"
#include "foundation/kvzXMLNode.h"
#include "widgets/StyleBases.h"
#include "sysutil/kvzLogger.h"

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
    StyleBases bases(file);
    for (kvzXMLNode element = file.getRootElement().getFirstChild(); element.isValid(); ++element) {
        auto style = std::make_unique<tButtonStyle>();
        if (bases.Load(*style, element))
            m_styles[style->id] = std::move(style);
    }
    return true;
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
