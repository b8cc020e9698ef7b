#include "platform/web/BrowserView.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineCertificateError>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

namespace platform::web {
namespace {

// Declines every certificate error, as the operator would decline the
// browser's security alert.
class RefusingPage : public QWebEnginePage {
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    bool certificateError(const QWebEngineCertificateError&) override { return false; }
};

QUrl toUrl(const std::wstring& text)
{
    return QUrl::fromUserInput(QString::fromStdWString(text));
}

} // namespace

struct BrowserView::Impl {
    QPointer<QWebEngineView> view;
    QUrl home{QStringLiteral("about:blank")};
    QUrl search{QStringLiteral("about:blank")};
    bool loading = false;
    ReadyState state = READYSTATE_UNINITIALIZED;
    std::map<std::wstring, std::wstring> properties;
};

BrowserView::BrowserView(QWidget* parent) : m_impl(std::make_unique<Impl>())
{
    auto* view = new QWebEngineView(parent);
    view->setPage(new RefusingPage(view));
    m_impl->view = view;
    Impl* impl = m_impl.get();
    QObject::connect(view, &QWebEngineView::loadStarted, view, [impl] {
        impl->loading = true;
        impl->state = READYSTATE_LOADING;
    });
    QObject::connect(view, &QWebEngineView::loadFinished, view, [impl](bool) {
        impl->loading = false;
        impl->state = READYSTATE_COMPLETE;
    });
}

BrowserView::~BrowserView()
{
    // The parent may already have deleted the view with its children.
    delete m_impl->view.data();
}

QWidget* BrowserView::widget() const
{
    return m_impl->view.data();
}

bool BrowserView::navigate(const std::wstring& url, const std::vector<std::uint8_t>& postData,
                           const std::wstring& headers)
{
    const QUrl address = toUrl(url);
    if (!address.isValid() || !m_impl->view)
        return false;
    QWebEngineHttpRequest request(address);
    if (!postData.empty()) {
        request.setMethod(QWebEngineHttpRequest::Post);
        request.setPostData(QByteArray(reinterpret_cast<const char*>(postData.data()), int(postData.size())));
    }
    const QStringList lines = QString::fromStdWString(headers).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0)
            request.setHeader(line.left(colon).trimmed().toUtf8(), line.mid(colon + 1).trimmed().toUtf8());
    }
    m_impl->view->load(request);
    return true;
}

void BrowserView::goBack()
{
    if (m_impl->view)
        m_impl->view->back();
}

void BrowserView::goForward()
{
    if (m_impl->view)
        m_impl->view->forward();
}

void BrowserView::goHome()
{
    if (m_impl->view)
        m_impl->view->load(m_impl->home);
}

void BrowserView::goSearch()
{
    if (m_impl->view)
        m_impl->view->load(m_impl->search);
}

void BrowserView::setHomePage(const std::wstring& url)
{
    m_impl->home = toUrl(url);
}

void BrowserView::setSearchPage(const std::wstring& url)
{
    m_impl->search = toUrl(url);
}

void BrowserView::reload()
{
    if (m_impl->view)
        m_impl->view->reload();
}

void BrowserView::stop()
{
    if (m_impl->view)
        m_impl->view->stop();
}

std::wstring BrowserView::locationUrl() const
{
    return m_impl->view ? m_impl->view->url().toString().toStdWString() : std::wstring();
}

std::wstring BrowserView::locationName() const
{
    return m_impl->view ? m_impl->view->title().toStdWString() : std::wstring();
}

bool BrowserView::busy() const
{
    return m_impl->loading;
}

ReadyState BrowserView::readyState() const
{
    return m_impl->state;
}

void BrowserView::putProperty(const std::wstring& name, const std::wstring& value)
{
    m_impl->properties[name] = value;
}

std::wstring BrowserView::property(const std::wstring& name) const
{
    const auto found = m_impl->properties.find(name);
    return found == m_impl->properties.end() ? std::wstring() : found->second;
}

} // namespace platform::web
