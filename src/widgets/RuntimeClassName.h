#pragma once

#include <string>
#include <typeinfo>

// The readable name of a class, as the window classes report their run-time
// class in log lines ("CRoundButton2", "CWnd").
std::string RuntimeClassName(const std::type_info& type);
