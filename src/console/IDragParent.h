#pragma once

class ButtonItem;
class CTouchButton;
class DragButton;

// The page that owns a drag of one of its buttons: it hears of the moves
// and of the drop, and reloads its buttons from either order.
class IDragParent {
public:
    virtual ~IDragParent() = default;
    virtual int OnDrop(DragButton* dragged) = 0;
    // A new drag window for the touched button (item: its description, or
    // null).
    virtual DragButton* BeginDrag(CTouchButton* source, ButtonItem* item) = 0;
    virtual int OnDragMove() = 0;
    virtual void ReloadUserOrder() = 0;
    virtual void ReloadFactoryOrder() = 0;
};
