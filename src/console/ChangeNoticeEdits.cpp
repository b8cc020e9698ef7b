#include "console/ChangeNoticeEdits.h"

#include "platform/gui/CDataExchange.h"

void ChangeNoticeEdits::Bind(CDataExchange* exchange, std::initializer_list<UINT> ids)
{
    for (UINT id : ids) {
        std::unique_ptr<CEdit>& edit = m_edits[id];
        if (!edit)
            edit = std::make_unique<CEdit>();
        DDX_Control(exchange, static_cast<int>(id), *edit);
    }
}
