/*
 * Runs a modal file dialog and keeps the chosen path. The constructor gathers its arguments into a
 * Request, and DoModal passes that to one answerer shared by all dialogs, along with the function
 * that asks the operator through QFileDialog. Whichever way the answer comes, DoModal alone adds
 * the default extension and turns the outcome into IDOK or IDCANCEL.
 */
#include "platform/gui/CFileDialog.h"

#include "platform/gui/CWnd.h"
#include "platform/gui/DialogAnswerer.h"
#include "platform/gui/DialogResults.h"

#include <QFileDialog>
#include <QStringList>

#include <filesystem>
#include <utility>
#include <vector>

namespace {

DialogAnswerer<CFileDialog::Request, std::wstring>& fileDialogAnswerer()
{
    // Built on first use and then shared, so SetAnswerer affects dialogs constructed before the
    // call too.
    static DialogAnswerer<CFileDialog::Request, std::wstring> answerer;
    return answerer;
}

std::optional<std::wstring> askOperatorForFile(const CFileDialog::Request& request)
{
    QWidget* owner = request.parent != nullptr ? request.parent->widget() : nullptr;
    QFileDialog dialog(owner != nullptr ? owner->window() : nullptr);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    // Only opening with OFN_FILEMUSTEXIST insists on an existing file; otherwise a new name may be
    // typed.
    dialog.setFileMode(request.open && (request.flags & OFN_FILEMUSTEXIST) ? QFileDialog::ExistingFile
                                                                            : QFileDialog::AnyFile);
    // Qt confirms overwriting by default, so the option is needed only to turn that off.
    if (!request.open && (request.flags & OFN_OVERWRITEPROMPT) == 0)
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (!request.filter.empty())
        dialog.setNameFilter(QString::fromStdWString(CFileDialog::QtFilter(request.filter)));
    if (!request.fileName.empty())
        dialog.selectFile(QString::fromStdWString(request.fileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front().toStdWString();
}

// Keeps empty parts, so n bars give n + 1 parts: "A|*.a||" becomes "A", "*.a" and two empty ones.
// QtFilter relies on the empty part to find the end.
std::vector<std::wstring> splitBars(const std::wstring& text)
{
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (std::size_t bar = text.find(L'|'); bar != std::wstring::npos; bar = text.find(L'|', start)) {
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
    parts.push_back(text.substr(start));
    return parts;
}

} // namespace

CFileDialog::CFileDialog(bool openFileDialog, const wchar_t* defaultExtension, const wchar_t* fileName, DWORD flags,
                         const wchar_t* filter, CWnd* parent)
{
    m_request.open = openFileDialog;
    // A wstring must not be built from a null pointer, so null becomes empty here and below.
    m_request.defaultExtension = defaultExtension ? defaultExtension : L"";
    m_request.fileName = fileName ? fileName : L"";
    m_request.flags = flags;
    m_request.filter = filter ? filter : L"";
    m_request.parent = parent;
}

CFileDialog::Answerer CFileDialog::SetAnswerer(Answerer answerer)
{
    return fileDialogAnswerer().set(std::move(answerer));
}

std::wstring CFileDialog::QtFilter(const std::wstring& filter)
{
    const std::vector<std::wstring> parts = splitBars(filter);
    std::wstring qt;
    // Takes description and pattern in pairs, stopping at an empty description or one without a
    // pattern. "Text|*.txt;*.log|All|*.*||" becomes "Text (*.txt *.log);;All (*.*)".
    for (std::size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2) {
        std::wstring patterns = parts[i + 1];
        for (wchar_t& c : patterns)
            if (c == L';')
                c = L' ';
        if (!qt.empty())
            qt += L";;";
        // Qt reads the patterns from the last parentheses of the entry.
        qt += parts[i] + L" (" + patterns + L")";
    }
    return qt;
}

int CFileDialog::DoModal()
{
    std::optional<std::wstring> chosen = fileDialogAnswerer().ask(m_request, askOperatorForFile);
    // An empty path counts as cancelling, and the path of an earlier run is cleared.
    if (!chosen || chosen->empty()) {
        m_path.clear();
        return IDCANCEL;
    }
    // The dot is added here, so the default extension is given without one: "report" with "txt"
    // becomes "report.txt", while "report.dat" stays.
    if (!m_request.defaultExtension.empty() && !std::filesystem::path(*chosen).has_extension())
        *chosen += L"." + m_request.defaultExtension;
    m_path = *chosen;
    return IDOK;
}
