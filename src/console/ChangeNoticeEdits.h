#pragma once

#include "platform/gui/CEdit.h"

#include <initializer_list>
#include <map>
#include <memory>

class CDataExchange;

// The edit fields of a dialog whose changes its handlers follow: bound as
// edit controls, they tell the dialog EN_CHANGE on every change of text.
class ChangeNoticeEdits {
public:
    void Bind(CDataExchange* exchange, std::initializer_list<UINT> ids);

private:
    std::map<UINT, std::unique_ptr<CEdit>> m_edits;
};
