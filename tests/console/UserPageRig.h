#pragma once

#include "TouchPageRig.h"

#include "commonui/ButtonOrder.h"
#include "console/DragButton.h"
#include "console/TouchPanelChoices.h"
#include "console/TouchPanelUser.h"
#include "presets/CanonicalXml.h"

#include <QApplication>
#include <QMouseEvent>
#include <QString>

#include <string>
#include <vector>

// User pages on the page rig, in the layout "B Mode": the factory order is
// the suite's order.xml, the user order the user folder's copy of it. A page
// is 400 x 200 at (100, 100) with a grid of 2 rows and 4 columns, 100 x 100
// cells holding 90 x 80 buttons; its edit palette lies at (600, 100), 300 x
// 300, with a grid of 4 rows and 4 columns below its strip of restore
// buttons.
class UserPageRig : public TouchPageRig {
protected:
    UserPageRig()
    {
        startTouchMessagePump();
        reloadOrders();
    }
    ~UserPageRig() override
    {
        m_panels.clear();
        ButtonOrder::DestroyInstance();
    }

    // The page's element: its catalogue (Button elements), the EditPanel's
    // attributes, more children and more attributes of the panel element.
    static std::string userElement(const std::string& buttons, const std::string& editAttributes = "",
                                   const std::string& more = "", const std::string& panelAttributes = "")
    {
        return R"(<Panel name="user" type="30" )" + panelAttributes +
               R"(><Rect left="100" top="100" width="400" height="200"/>)"
               R"(<Grid rows="2" columns="4" button_width="90" button_height="80"/>)" +
               more + R"(<Buttons type="2" style="7">)" + buttons + "</Buttons><EditPanel " + editAttributes +
               R"(><Rect left="600" top="100" width="300" height="300"/>)"
               R"(<Grid rows="4" columns="4" button_width="60" button_height="50"/></EditPanel></Panel>)";
    }
    static std::string catalogue(std::initializer_list<const char*> names)
    {
        std::string text;
        for (const char* name : names)
            text += std::string(R"(<Button name=")") + name + R"(" caption=")" + name + R"("/>)";
        return text;
    }
    CTouchPanelUser& userPage(const std::string& element)
    {
        CTouchPanelUser& made = page<CTouchPanelUser>(element);
        made.Show(1, true, nullptr, false);
        return made;
    }

    // An order file's text with one Panel "user" of these Button elements.
    static std::string order(const std::string& buttons)
    {
        return R"(<Order><Layout name="B Mode"><Panel name="user">)" + buttons + "</Panel></Layout></Order>";
    }
    // The orders are read again on their next use.
    static void reloadOrders()
    {
        ButtonOrder::DestroyInstance();
        ButtonOrder::SetCurrentLayout(L"B Mode");
    }
    void factoryOrder(const std::string& buttons)
    {
        scratch.write("Suite/order.xml", order(buttons));
        reloadOrders();
    }
    void userOrder(const std::string& buttons)
    {
        scratch.write("User/Suite/order.xml", order(buttons));
        reloadOrders();
    }
    std::wstring userOrderFile() const { return scratch.file("User/Suite/order.xml"); }
    // The user order as xmllint reads it back from the file.
    std::string savedOrder() const { return canonicalXml(userOrderFile()); }
    // The names of the saved user list, read again from the files.
    std::vector<std::wstring> reloadedUserNames(CTouchPanelUser& page)
    {
        reloadOrders();
        std::vector<std::wstring> names;
        if (const ButtonPlacementList* list = ButtonOrder::GetUserList(&page))
            for (const ButtonPlacement& placement : *list)
                names.push_back(placement.name);
        return names;
    }

    // One page's cells row by row: the name of the item starting there ("_"
    // for an empty cell's placeholder), ":n" after a span other than 1,
    // "*" after a checked one, "." where no item starts.
    static std::string cells(const CTouchPanel& page, int pageIndex)
    {
        int rows = 0;
        int columns = 0;
        page.GetGrid().GetGrid(rows, columns);
        std::string text;
        for (int r = 0; r < rows; ++r) {
            if (r > 0)
                text += " |";
            for (int c = 0; c < columns; ++c) {
                std::vector<ButtonItem*> items;
                page.GetPageItems(pageIndex, r, c, items);
                text += " ";
                if (items.empty()) {
                    text += ".";
                    continue;
                }
                const ButtonItem& item = *items.front();
                text += item.action.name.empty() ? std::string("_") : QString::fromStdWString(item.action.name).toStdString();
                if (item.cell.span < 0.999 || item.cell.span > 1.001)
                    text += ":" + std::to_string(static_cast<int>(item.cell.span + 0.5));
                if (item.check)
                    text += "*";
            }
        }
        return text.substr(1);
    }

    // How many items the page's pages hold.
    static int itemCount(const CTouchPanel& page)
    {
        int rows = 0;
        int columns = 0;
        page.GetGrid().GetGrid(rows, columns);
        std::vector<ButtonItem*> items;
        for (int p = 0; p < page.GetPageCount(); ++p)
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < columns; ++c)
                    page.GetPageItems(p, r, c, items);
        return static_cast<int>(items.size());
    }

    // A point of the page's client area on the screen.
    static CPoint onScreen(const CWnd& page, CPoint client)
    {
        CRect window;
        page.GetWindowRect(&window);
        return CPoint(window.left + client.x, window.top + client.y);
    }
    // The centre of a grid cell of the page on the screen; dx and dy move
    // from there.
    static CPoint cellPoint(const CTouchPanel& page, int row, int column, int dx = 0, int dy = 0)
    {
        GridInfo cell;
        cell.row = row;
        cell.column = column;
        CRect place = page.GetGrid().GetPosition(cell);
        CRect window;
        page.GetWindowRect(&window);
        return CPoint(window.left + place.CenterPoint().x + dx, window.top + place.CenterPoint().y + dy);
    }

    // The drag window's gestures, as a finger makes them.
    static void sendMouse(DragButton& drag, QEvent::Type type, QPoint at, Qt::MouseButtons held)
    {
        QWidget* widget = drag.widget();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    // Moves the drag window's centre to the screen point.
    static void moveDragTo(DragButton& drag, CPoint target)
    {
        CRect rect;
        drag.GetWindowRect(&rect);
        const CPoint grab = drag.GetGrabPoint();
        const QPoint at(grab.x + target.x - rect.CenterPoint().x, grab.y + target.y - rect.CenterPoint().y);
        sendMouse(drag, QEvent::MouseMove, at, Qt::LeftButton);
    }
    // Lifts the finger and lets the page handle its drop message.
    static void release(CTouchPanelUser& page)
    {
        DragButton* drag = page.GetDragButton();
        ASSERT_NE(drag, nullptr);
        const CPoint grab = drag->GetGrabPoint();
        sendMouse(*drag, QEvent::MouseButtonRelease, QPoint(grab.x, grab.y), Qt::NoButton);
        ASSERT_TRUE(runQtUntil([&] { return page.GetDragButton() == nullptr; }));
    }
    static void dragAndDrop(CTouchPanelUser& page, CPoint target)
    {
        DragButton* drag = page.GetDragButton();
        ASSERT_NE(drag, nullptr);
        moveDragTo(*drag, target);
        release(page);
    }
    // Presses a button and keeps the finger down: in edit mode that starts
    // a drag.
    static void press(CTouchButton& button)
    {
        QWidget* widget = button.widget();
        QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    }
    // The palette's button of that name.
    static CTouchButton& choice(const CTouchPanelUser& page, const wchar_t* name)
    {
        return byName(*page.GetEditPanel(), name);
    }
};
