#pragma once

#include <set>

class CVariableBase;

// The variables changed by one operation or batch, each at most once. A set
// made for delivery lives on the heap and passes, with its ownership, to
// CVariableCollection::UpdateVariables and from there to the host window.
using VariableChangeSet = std::set<const CVariableBase*>;
