/* The public header is plain C: this file includes it and takes the address
   of every export under its declared type. */
#include "dravel/dravel.h"

int dravelExportsSeenFromC(void)
{
    void* (*init)(int) = dravelInit;
    int (*connect)(void) = dravelConnect;
    int (*connected)(void) = dravelIsConnected;
    void (*callback)(dravelEventCallback, void*) = dravelSetCallback;
    void (*firmware)(const char*) = dravelSetFirmwarePath;
    void (*all)(int) = dravelSetAllLEDs;
    void (*backlight)(int) = dravelSetBacklight;
    void (*byName)(const char*, int) = dravelSetLEDVelmora;
    void (*byIndex)(int, int) = dravelSetLEDQuarro;
    void (*tgc)(unsigned char*) = dravelGetTgc;
    void (*shutdown)(void) = dravelShutdown;
    return init && connect && connected && callback && firmware && all && backlight && byName && byIndex && tgc &&
           shutdown && TgcEvent == 0 && EncoderEvent == 1 && KeyEvent == 2 && TouchEvent == 3;
}
