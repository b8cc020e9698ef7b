#pragma once

class VariableReader;
class prmsMapB;
class prmsRFIQ;

// The gains of the RF to IQ stage as the B and compound displays read them:
// the user TGC curve, the general gain with its offset, the digital TGC
// range, the RF decimation, the auto gain curve, and the gain ramp measured
// from the image's top sample at sampling frequency fs and sound velocity c.
void ReadBGains(const VariableReader& variables, prmsRFIQ& rfiq, int top, int fs, int c);

// The grey map's brightness, contrast, gamma, centre and inversion.
void ReadBMap(const VariableReader& variables, prmsMapB& map);
