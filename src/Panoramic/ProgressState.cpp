#include "Panoramic/ProgressState.h"

void ProgressState::StepIt()
{
    // The bar wraps to its lower end past the upper one, as a progress control does.
    position += step;
    if (position > high)
        position = low + (position - high - 1);
}

void ProgressState::Tick()
{
    // A bar already at its end would otherwise wrap to its lower end.
    if (position < high)
        StepIt();
    if (position >= high)
        position = 1;
}
