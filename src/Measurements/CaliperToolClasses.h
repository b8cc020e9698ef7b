#pragma once

// Puts the distance, ellipse and trace tool classes into the factory; done
// once as the library loads, again by whoever replaced them.
void RegisterCaliperToolClasses();
