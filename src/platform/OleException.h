#pragma once

#include "platform/ComBase.h"

#include <stdexcept>

// A failed conversion reported with its result code (E_FAIL,
// E_INVALIDARG...), thrown where the caller has no return value to answer.
class COleException : public std::runtime_error {
public:
    explicit COleException(HRESULT code);
    HRESULT GetScode() const { return m_code; }

private:
    HRESULT m_code;
};
