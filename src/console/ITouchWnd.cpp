/*
 * Gives the abstract touch window base its out-of-line constructor and destructor.
 */
#include "console/ITouchWnd.h"

ITouchWnd::ITouchWnd() = default;

ITouchWnd::~ITouchWnd() = default;
