#pragma once

#include "platform/gui/CDataExchange.h"

// The number in control id's text, shown in the shortest form that reads
// back the same; saving a text that is not a number fails the exchange and
// leaves value as it was.
void DDX_Text(CDataExchange* exchange, int id, float& value);
void DDX_Text(CDataExchange* exchange, int id, double& value);
// When saving, a value outside [minimum, maximum] fails the exchange with
// the reason shown.
void DDV_MinMaxFloat(CDataExchange* exchange, float value, float minimum, float maximum);
void DDV_MinMaxDouble(CDataExchange* exchange, double value, double minimum, double maximum);
