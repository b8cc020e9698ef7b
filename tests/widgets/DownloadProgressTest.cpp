#include "widgets/CDownloadBindStatusCallback.h"

#include "platform/ScratchFolder.h"
#include "platform/net/UrlDownload.h"
#include "platform/Window.h"
#include "platform/MessageQueue.h"
#include "sysutil/LogLineCapture.h"
#include "widgets/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

namespace {

// A window of the test thread that keeps the download messages it takes.
class ProgressRecorder {
public:
    ProgressRecorder()
        : m_window(platform::createWindow([this](HWND, UINT message, WPARAM wParam, LPARAM) -> LRESULT {
              m_messages.emplace_back(message, wParam);
              return 0;
          }))
    {
    }
    ~ProgressRecorder() { platform::destroyWindow(m_window); }
    HWND handle() const { return m_window; }

    std::vector<std::pair<UINT, WPARAM>> take()
    {
        MSG msg;
        while (platform::peekMessage(msg))
            platform::dispatchMessage(msg);
        return std::exchange(m_messages, {});
    }

private:
    std::vector<std::pair<UINT, WPARAM>> m_messages;
    HWND m_window;
};

using Posted = std::vector<std::pair<UINT, WPARAM>>;

} // namespace

TEST(DownloadProgress, ReportsBecomeBeginAndDeltas)
{
    ProgressRecorder recorder;
    auto* callback = new CDownloadBindStatusCallback(recorder.handle(), nullptr);
    EXPECT_EQ(callback->OnProgress(0, 1000, BINDSTATUS_BEGINDOWNLOADDATA, nullptr), S_OK);
    EXPECT_EQ(callback->OnProgress(400, 1000, BINDSTATUS_DOWNLOADINGDATA, nullptr), S_OK);
    EXPECT_EQ(callback->OnProgress(400, 1000, BINDSTATUS_DOWNLOADINGDATA, nullptr), S_OK);
    EXPECT_EQ(callback->OnProgress(1000, 1000, BINDSTATUS_DOWNLOADINGDATA, nullptr), S_OK);
    EXPECT_EQ(callback->OnProgress(1000, 1000, BINDSTATUS_ENDDOWNLOADDATA, nullptr), S_OK);
    EXPECT_EQ(recorder.take(), (Posted{{WM_APP + 100, 1000}, {WM_APP + 101, 400}, {WM_APP + 101, 600}}));

    // An end with a larger size posts what was not yet reported; other
    // states post nothing.
    EXPECT_EQ(callback->OnProgress(0, 1500, BINDSTATUS_BEGINDOWNLOADDATA, nullptr), S_OK);
    EXPECT_EQ(callback->OnProgress(700, 1500, BINDSTATUS_DOWNLOADINGDATA, nullptr), S_OK);
    EXPECT_EQ(callback->OnProgress(900, 1500, 2, nullptr), S_OK);
    EXPECT_EQ(callback->OnProgress(700, 1500, BINDSTATUS_ENDDOWNLOADDATA, nullptr), S_OK);
    EXPECT_EQ(recorder.take(), (Posted{{WM_APP + 100, 1500}, {WM_APP + 101, 700}, {WM_APP + 101, 800}}));
    EXPECT_EQ(callback->Release(), 0u);
}

TEST(DownloadProgress, CancelFlagAbortsWithAWarning)
{
    ProgressRecorder recorder;
    bool cancel = false;
    CDownloadBindStatusCallback callback(recorder.handle(), &cancel);
    const auto lines = LogLineCapture::during([&] {
        EXPECT_EQ(callback.OnProgress(0, 10, BINDSTATUS_BEGINDOWNLOADDATA, nullptr), S_OK);
        cancel = true;
        EXPECT_EQ(callback.OnProgress(5, 10, BINDSTATUS_DOWNLOADINGDATA, nullptr), E_ABORT);
    });
    EXPECT_EQ(linesWith(lines, L"The user has canceled an update while a download was in progress").size(), 1u);
    EXPECT_EQ(recorder.take(), (Posted{{WM_APP + 100, 10}}));
}

TEST(DownloadProgress, AnswersItsTwoInterfacesAndCountsReferences)
{
    auto* callback = new CDownloadBindStatusCallback(nullptr, nullptr);
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(callback->QueryInterface(IID_IUnknown, &object), S_OK);
    EXPECT_EQ(object, static_cast<IBindStatusCallback*>(callback));
    EXPECT_EQ(callback->QueryInterface(IID_IBindStatusCallback, &object), S_OK);
    const IID other{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    EXPECT_EQ(callback->QueryInterface(other, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(callback->QueryInterface(IID_IUnknown, nullptr), E_INVALIDARG);

    std::uint32_t flags = 0;
    BINDINFO info;
    EXPECT_EQ(callback->GetBindInfo(&flags, &info), S_OK);
    EXPECT_EQ(flags, 0x200u);
    EXPECT_EQ(callback->GetBindInfo(nullptr, &info), S_OK);

    // Two references from the queries, one from construction: the last
    // Release deletes (the sanitizer sees a leak or a double delete).
    EXPECT_EQ(callback->Release(), 2u);
    EXPECT_EQ(callback->Release(), 1u);
    EXPECT_EQ(callback->Release(), 0u);
}

namespace {

// Sets the caller's cancel flag once the first data has been reported.
class CancelAfterFirstData : public CDownloadBindStatusCallback {
public:
    CancelAfterFirstData(HWND target, bool* cancel) : CDownloadBindStatusCallback(target, cancel), m_cancel(cancel) {}
    HRESULT OnProgress(unsigned long progress, unsigned long size, unsigned long status, const wchar_t* text) override
    {
        const HRESULT result = CDownloadBindStatusCallback::OnProgress(progress, size, status, text);
        if (status == BINDSTATUS_DOWNLOADINGDATA)
            *m_cancel = true;
        return result;
    }

private:
    bool* m_cancel;
};

} // namespace

TEST(DownloadProgress, RealDownloadFromALoopbackServer)
{
    ScratchFolder served;
    served.store("update.bin", std::string(1000, 'u'));
    served.store("large.bin", std::string(8 << 20, 'l'));
    LoopbackHttpServer server(served.path().string());
    ASSERT_NE(server.port(), 0);
    ScratchFolder target;
    ProgressRecorder recorder;

    auto* callback = new CDownloadBindStatusCallback(recorder.handle(), nullptr);
    EXPECT_EQ(platform::URLDownloadToFile(nullptr, server.url("update.bin").c_str(), target.file("update.bin").c_str(),
                                          0, callback),
              S_OK);
    callback->Release();
    EXPECT_EQ(readFileBytes(target.path() / "update.bin"), std::string(1000, 'u'));
    const Posted posted = recorder.take();
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.front(), std::make_pair(WM_APP + 100, WPARAM{1000}));
    WPARAM total = 0;
    for (std::size_t i = 1; i < posted.size(); ++i) {
        EXPECT_EQ(posted[i].first, WM_APP + 101);
        total += posted[i].second;
    }
    EXPECT_EQ(total, 1000u);

    // Cancelled midway: the transfer stops and no file is left behind.
    bool cancel = false;
    auto* cancelling = new CancelAfterFirstData(recorder.handle(), &cancel);
    EXPECT_EQ(platform::URLDownloadToFile(nullptr, server.url("large.bin").c_str(), target.file("large.bin").c_str(), 0,
                                          cancelling),
              E_ABORT);
    cancelling->Release();
    WPARAM received = 0;
    for (const auto& [message, value] : recorder.take()) {
        if (message == WM_APP + 101)
            received += value;
    }
    EXPECT_LT(received, WPARAM{8 << 20});
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(target.path()), {}), 1);

    // A missing file is a failure, and leaves nothing.
    EXPECT_EQ(platform::URLDownloadToFile(nullptr, server.url("missing.bin").c_str(),
                                          target.file("missing.bin").c_str(), 0, nullptr),
              INET_E_DOWNLOAD_FAILURE);
    EXPECT_FALSE(std::filesystem::exists(target.path() / "missing.bin"));
}

TEST(DownloadProgress, RefusesAServerWhoseCertificateDoesNotCheckOut)
{
    ScratchFolder served;
    served.store("update.bin", std::string(1000, 'u'));
    SelfSignedHttpsServer server(served.path().string());
    ASSERT_NE(server.port(), 0);
    ScratchFolder target;
    EXPECT_EQ(platform::URLDownloadToFile(nullptr, server.url("update.bin").c_str(),
                                          target.file("update.bin").c_str(), 0, nullptr),
              INET_E_DOWNLOAD_FAILURE);
    EXPECT_TRUE(std::filesystem::is_empty(target.path()));
}
