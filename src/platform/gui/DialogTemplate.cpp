/*
 * Converts dialog units to pixels and keeps the registered dialog templates. Sizes follow the
 * template's font: dialogFont fixes its pixel size, baseUnits measures it, and toPixels scales by
 * quarters of the width and eighths of the height. The registry is one mutex-guarded map keyed by
 * module and id.
 */
#include "platform/gui/DialogTemplate.h"

#include <QFont>
#include <QFontMetrics>

#include <map>
#include <memory>
#include <mutex>

namespace {

using TemplateKey = std::pair<HINSTANCE, UINT>;

std::mutex& templatesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::map<TemplateKey, std::unique_ptr<DialogTemplate>>& templates()
{
    static std::map<TemplateKey, std::unique_ptr<DialogTemplate>> all;
    return all;
}

// Rounds halves away from zero: 3 * 6 / 4 gives 5 and -3 * 6 / 4 gives -5.
int mulDivRounded(int value, int numerator, int denominator)
{
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

} // namespace

CSize DialogTemplate::baseUnits() const
{
    const QFontMetrics metrics(platform::gui::dialogFont(*this));
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return CSize((letters + 26) / 52, metrics.height());
}

CRect DialogTemplate::toPixels(int x, int y, int width, int height) const
{
    const CSize units = baseUnits();
    const int left = mulDivRounded(x, units.cx, 4);
    const int top = mulDivRounded(y, units.cy, 8);
    // Width is rounded apart from the left edge, so equally wide controls stay equal wherever they
    // sit.
    return CRect(left, top, left + mulDivRounded(width, units.cx, 4), top + mulDivRounded(height, units.cy, 8));
}

namespace platform::gui {

QFont dialogFont(const DialogTemplate& dialog)
{
    // The default 9 points become 12 pixels.
    QFont font(QString::fromStdWString(dialog.fontName));
    // Points at 96 dots per inch, whatever the screen says.
    font.setPixelSize(std::max(1, mulDivRounded(dialog.pointSize, 96, 72)));
    return font;
}

void registerDialogTemplate(HINSTANCE module, UINT id, DialogTemplate dialog)
{
    if (!module)
        module = platform::resources::mainModule();
    std::lock_guard lock(templatesMutex());
    // Registering a key again frees its earlier template, and pointers to that one with it; adding
    // other keys leaves pointers valid.
    templates()[{module, id}] = std::make_unique<DialogTemplate>(std::move(dialog));
}

const DialogTemplate* findDialogTemplate(HINSTANCE module, UINT id)
{
    if (!module)
        module = platform::resources::mainModule();
    std::lock_guard lock(templatesMutex());
    auto it = templates().find({module, id});
    return it == templates().end() ? nullptr : it->second.get();
}

} // namespace platform::gui
