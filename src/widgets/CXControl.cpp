/*
 * Gives derived controls one shared test for themed drawing.
 */
#include "widgets/CXControl.h"

bool CXControl::drawsThemed(HTHEME theme) const
{
    return theme && m_bUseTheme && m_theme.IsAppThemed();
}
