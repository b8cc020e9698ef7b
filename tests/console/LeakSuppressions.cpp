#include "platformgui/LeakSuppressions.h"
