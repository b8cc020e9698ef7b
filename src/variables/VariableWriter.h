#pragma once

#include "variables/VariableReader.h"

#include "sysutil/UColor.h"

#include <memory>
#include <string>
#include <vector>

template <typename T>
class CVariable;

// Reads and writes the variables assigned to a client. Writes go through
// the variable's own tests and notify its listeners at once; a write made
// without the caller's change set delivers its own set to the host window.
class VariableWriter : public VariableReader {
public:
    VariableWriter() = default;
    VariableWriter(const VariableWriter&) = default;
    VariableWriter& operator=(const VariableWriter&) = default;
    ~VariableWriter() override = default;

    // True when the variable is writable and takes the value, changed or
    // not. With changed the changes are only added to it; without it they
    // are posted to the host window.
    bool UpdateVariable(const char* id, const std::wstring& value, VariableChangeSet* changed) const;
    bool UpdateVariable(const char* id, const std::vector<int>& value, VariableChangeSet* changed) const;
    bool UpdateVariable(const char* id, const UCurve& value, VariableChangeSet* changed) const;
    bool UpdateVariable(const char* id, const UGainCurve& value, VariableChangeSet* changed) const;
    bool UpdateVariable(const char* id, const UPoint& value, VariableChangeSet* changed) const;
    bool UpdateVariable(const char* id, const URect& value, VariableChangeSet* changed) const;
    bool UpdateVariable(const char* id, int value, VariableChangeSet* changed) const;
    bool UpdateVariable(const char* id, COLORREF value, VariableChangeSet* changed) const;
    bool UpdateVariable(const char* id, bool value, VariableChangeSet* changed) const;
    // A text literal would otherwise turn into the bool overload.
    bool UpdateVariable(const char* id, const wchar_t* value, VariableChangeSet* changed) const = delete;

protected:
    // Sets without delivery: listeners hear of it, the host window does not.
    bool SetVariable(const char* id, int value) const;
    bool SetVariable(const char* id, bool value) const;
    bool SetVariable(const char* id, COLORREF value) const;
    // A null text is refused.
    bool SetVariable(const char* id, const wchar_t* value) const;
    bool SetVariable(const char* id, const UPoint& value) const;
    bool SetVariable(const char* id, const URect& value) const;

    // The value, or when the variable refuses it and it lies below or above
    // all of the variable's ranges, the nearest end of those ranges.
    bool UpdateNearAsPossible(const char* id, int value, VariableChangeSet* changed) const;
    // Steps the int variable (equation or not); the linked variable, when
    // given, is set to the new value too. True when the value changed.
    bool Increment(const char* id, bool wrap, const char* linkedId) const;
    bool Decrement(const char* id, bool wrap, const char* linkedId) const;
    // What Increment or Decrement would store; -1 when not writable.
    int PreIncrement(const char* id, bool wrap) const;
    int PreDecrement(const char* id, bool wrap) const;

    // Sends (synchronous) or posts the set to the host window; the set is
    // owned by the delivery from here on, whatever the result.
    static bool UpdateVarMultiple(std::unique_ptr<VariableChangeSet> changed, bool synchronous);

private:
    template <typename T>
    bool Update(CVariable<T>* variable, const T& value, VariableChangeSet* changed) const;
    template <typename T>
    bool Set(CVariable<T>* variable, const T& value) const;
    bool Step(const char* id, bool wrap, const char* linkedId, bool up) const;
    int PreStep(const char* id, bool wrap, bool up) const;
};
