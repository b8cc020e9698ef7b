#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace platform::web {

// The ready states a page goes through.
enum ReadyState : std::int32_t {
    READYSTATE_UNINITIALIZED = 0,
    READYSTATE_LOADING = 1,
    READYSTATE_LOADED = 2,
    READYSTATE_INTERACTIVE = 3,
    READYSTATE_COMPLETE = 4,
};

// The web browser control: a Qt WebEngine view. A page whose server's
// certificate does not check out is refused, never shown.
class BrowserView {
public:
    // The view is a child of parent (it may be null).
    explicit BrowserView(QWidget* parent);
    ~BrowserView();
    BrowserView(const BrowserView&) = delete;
    BrowserView& operator=(const BrowserView&) = delete;

    QWidget* widget() const;

    // A GET, or a POST of postData when it is not empty; headers are
    // "Name: value" lines separated by CR LF. False for an address that
    // does not parse.
    bool navigate(const std::wstring& url, const std::vector<std::uint8_t>& postData = {},
                  const std::wstring& headers = {});
    void goBack();
    void goForward();
    // The home and search pages are "about:blank" until set.
    void goHome();
    void goSearch();
    void setHomePage(const std::wstring& url);
    void setSearchPage(const std::wstring& url);
    void reload();
    void stop();

    std::wstring locationUrl() const;
    // The page's title; the address while it has none.
    std::wstring locationName() const;
    bool busy() const;
    ReadyState readyState() const;

    // Settings of the platform's browser control that this view has no
    // counterpart for (bars, offline, silent...): kept by name and told back;
    // empty when never set.
    void putProperty(const std::wstring& name, const std::wstring& value);
    std::wstring property(const std::wstring& name) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform::web
