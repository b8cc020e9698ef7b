#pragma once

#include "actions/ActionEnums.h"

// A shared library, built only for the tests, whose static objects use the
// actions library while it loads: a patient action handler, and a feedback
// consumer and publisher.

// Actions the static handler has received, and the id of the last one.
int StaticPatientHandlerCount();
int StaticPatientHandlerLastAction();

// Registers a handler for the type, owned by this library's first static, so
// it unregisters only at exit, after the library's other statics are gone.
void StaticLibraryKeepHandlerUntilExit(ActionType type);
int StaticKeptHandlerCount();

// The sender of the key the static consumer registered for, type "check".
extern const wchar_t* const kStaticFeedbackSender;
// The states the static consumer has been shown, in order.
int StaticConsumerStateCount();
int StaticConsumerLastState();
// The state it was shown while its library loaded, -1 before any.
int StaticConsumerFirstState();
