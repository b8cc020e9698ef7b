#include "utility/FunctionQueue.h"

FunctionQueue::FunctionQueue() = default;
