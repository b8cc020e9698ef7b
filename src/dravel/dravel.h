/* The console-event SDK: the scanner's hardware console (keys, rotary
   encoders, the eight time-gain sliders, the touch-screen position, the key
   LEDs and the touch screen's backlight) for an outside research program.
   Usable from C and C++. One console object at a time; the exports are
   called from one thread of the program. Events reach the program's
   callback on the console's polling thread. */
#ifndef DRAVEL_DRAVEL_H
#define DRAVEL_DRAVEL_H

#ifdef __cplusplus
extern "C" {
#endif

#pragma GCC visibility push(default)

/* The event kinds, with their data, size and value:
   TgcEvent: the eight slider positions, one byte each; size 8; value 0.
   EncoderEvent: the encoder number as an int; size 4; the signed step count.
   KeyEvent: the key code 0 to 63 as an int; size 4; 1 pressed, 0 released.
   TouchEvent: x, then y, as two ints; size 2; the touch report's status. */
enum dravelEventKind { TgcEvent = 0, EncoderEvent = 1, KeyEvent = 2, TouchEvent = 3 };

/* Called on the polling thread; data is valid during the call only. */
typedef void (*dravelEventCallback)(int kind, const void* data, int size, int value, void* user);

/* 2: the techboard console; 3: the Quarro console. Another value makes no
   console but gives an existing one that type (a techboard console then
   reports touches only). The current console, null when there is none. */
void* dravelInit(int consoleType);
/* -1 without a console; else 1 when connected, 0 when not. */
int dravelConnect(void);
/* -1 without a console; else 1 while its serial link is open, 0 when not. */
int dravelIsConnected(void);
void dravelSetCallback(dravelEventCallback callback, void* user);
/* The folder of the console's firmware and maps. */
void dravelSetFirmwarePath(const char* folder);
/* LED states: 0 off, 1 the first half, 2 the second half, 3 both; a state
   above 3 sends nothing. */
void dravelSetAllLEDs(int state);
/* Non-zero switches the touch screen's backlight on. */
void dravelSetBacklight(int on);
/* An LED of the techboard console by its name in the console's LED map. */
void dravelSetLEDVelmora(const char* name, int state);
/* An LED of the Quarro console by its index. */
void dravelSetLEDQuarro(int index, int state);
/* The latest eight slider positions (techboard console only). */
void dravelGetTgc(unsigned char* values);
/* Disconnects, stops polling and destroys the console. */
void dravelShutdown(void);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif

#endif
