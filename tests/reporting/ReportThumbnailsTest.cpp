#include "OverlayRig.h"

#include "Reporting/CImageViewWnd.h"
#include "Reporting/CReportThumbnailWnd.h"
#include "platform/gui/InputMessages.h"
#include "widgets/CFileQueue.h"

#include <gtest/gtest.h>

namespace {

// The overlay's strip over a study of three pictures.
class ReportThumbnails : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 3; ++i)
            ReviewPicture(rig.study / ("image" + std::to_string(i) + ".png"));
        rig.create();
        rig.overlay.SetStudyPath(CString(rig.study.wstring() + L"/"), 1);
        rig.overlay.ShowWindow(SW_SHOW);
    }
    void TearDown() override { rig.overlay.ShowWindow(SW_HIDE); }

    static void ReviewPicture(const std::filesystem::path& file)
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(0xFF808080);
        image.save(QString::fromStdWString(file.wstring()), "PNG");
    }
    CReportThumbnailWnd& strip() { return *rig.overlay.GetThumbnails(); }
    CPoint pointOver(int index, int part)
    {
        CRect client;
        strip().GetClientRect(&client);
        for (int y = 0; y < client.Height(); ++y)
            for (int x = 0; x < client.Width(); ++x) {
                int hit = 0;
                if (strip().GetImageIndex(CPoint(x, y), hit) == index && (index == -1 || hit == part))
                    return CPoint(x, y);
            }
        ADD_FAILURE() << "no point over " << index << " part " << part;
        return CPoint(-1, -1);
    }
    void send(UINT message, CPoint point) { strip().SendMessage(message, MK_LBUTTON, MAKELPARAM(point.x, point.y)); }
    std::vector<std::wstring> selected() const
    {
        CStringArray images;
        rig.overlay.GetSelectedImages(images);
        std::vector<std::wstring> names;
        for (int i = 0; i < images.GetSize(); ++i)
            names.push_back(std::filesystem::path(images[i].str()).filename().wstring());
        return names;
    }

    OverlayRig rig;
};

} // namespace

TEST_F(ReportThumbnails, APressOnTheCheckMarkTogglesTheImageAndElsewhereSelectsIt)
{
    EXPECT_TRUE(selected().empty());
    send(WM_LBUTTONDOWN, pointOver(1, 1));
    EXPECT_EQ(selected().size(), 1u);
    send(WM_LBUTTONDOWN, pointOver(2, 0));
    EXPECT_EQ(selected().size(), 1u);
    send(WM_LBUTTONDOWN, pointOver(1, 1));
    EXPECT_TRUE(selected().empty());
    send(WM_LBUTTONDOWN, pointOver(-1, 0));
    EXPECT_TRUE(selected().empty());

    rig.overlay.SendMessage(WM_COMMAND, MAKEWPARAM(CReportOverlay::kSelectAllId, BN_CLICKED), 0);
    EXPECT_EQ(selected().size(), 3u);
    rig.overlay.SendMessage(WM_COMMAND, MAKEWPARAM(CReportOverlay::kClearAllId, BN_CLICKED), 0);
    EXPECT_TRUE(selected().empty());
}

TEST_F(ReportThumbnails, ADoubleClickOpensATopmostPreviewThatTheNextActionCloses)
{
    send(WM_LBUTTONDBLCLK, pointOver(-1, 0));
    EXPECT_EQ(strip().GetPreview(), nullptr);

    send(WM_LBUTTONDOWN, pointOver(2, 0));
    send(WM_LBUTTONDBLCLK, pointOver(2, 0));
    CImageViewWnd* preview = strip().GetPreview();
    ASSERT_NE(preview, nullptr);
    CRect place;
    preview->GetWindowRect(&place);
    CRect overlay;
    rig.overlay.GetWindowRect(&overlay);
    EXPECT_EQ(place, CRect(overlay.left, overlay.top, overlay.left + 800, overlay.top + 600));
    EXPECT_TRUE(preview->GetExStyle() & WS_EX_TOPMOST);
    EXPECT_EQ(preview->GetLayout(), 1);
    EXPECT_TRUE(preview->IsWindowVisible());

    rig.overlay.DoCommand(17);
    EXPECT_EQ(strip().GetPreview(), nullptr);
}
