#include "sysutil/IVisibilitor.h"

#include "sysutil/VisiCo.h"

void IVisibilitor::OnVisibilityChanged() const
{
    VisiCo::VisibilityChanged(this);
}
