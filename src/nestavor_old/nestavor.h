#pragma once

// The exported interface of the research streaming client. One object per
// process: its constructor makes the client behind it, its destructor ends
// it, and every member acts on that client. Members that return an integer
// give -1 when they fail, those that return bool false. Texts are 8-bit and
// zero-terminated; caller buffers come with their size in bytes.

#include "nestavor_old/nestavorTypes.h"

class nestavor
{
public:
    nestavor();
    ~nestavor();
    nestavor(const nestavor&) = delete;
    // Assignment leaves the object as it is: the client is process-wide.
    nestavor& operator=(const nestavor&);

    // The command connection, then the data connection, whose result is
    // returned; a failed data connection leaves the command connection open.
    bool connect(const char* host);
    bool disconnect();
    bool isConnected() const;
    void setTimeout(int milliseconds);
    void setMessaging(bool on);
    bool getLastError(char* buffer, int size);
    void setCallback(DataCallback callback);
    void setParamCallback(ParamCallback callback);

    // Lines, each ended by a line feed, then a zero byte.
    bool getProbes(char* buffer, int size);
    bool getPresets(char* buffer, int size);
    bool getPatientInfo(char* buffer, int size);
    // A failed request gives true and an empty text; the last error says why.
    bool getActiveProbe(char* buffer, int size);
    bool getActivePreset(char* buffer, int size);
    int getActiveImagingMode();
    int getFreezeState();
    bool selectMode(int mode);
    bool selectProbe(int connector);
    bool selectPreset(const char* preset);
    bool toggleFreeze();
    bool saveScreenImage();

    // False when the host describes the index with an empty id.
    bool getParam(int index, uParam& param);
    bool getParamValue(const char* id, int& value);
    bool getParamValue(const char* id, uCurve& value);
    bool getParamValue(const char* id, uPoint& value);
    bool getParamValue(const char* id, uRect& value);
    bool getParamValue(const char* id, uTGC& value);
    // The text cut to size - 1 bytes and zero-terminated.
    bool getParamValue(const char* id, char* buffer, int size);
    bool setParamValue(const char* id, const char* value);
    bool setParamValue(const char* id, int value);
    bool setParamValue(const char* id, uCurve value);
    bool setParamValue(const char* id, uPoint value);
    bool setParamValue(const char* id, uRect value);
    bool setParamValue(const char* id, uTGC value);
    bool incParam(const char* id);
    bool decParam(const char* id);

    // True once sent; the host then streams frames of the types in the mask.
    bool setDataToAcquire(int mask);
    int getDataToAcquire();
    bool isDataAvailable(uData type);
    bool getDataDescriptor(uData type, uDataDesc& desc);
    int getCineDataCount(uData type);
    int getMaxCineFrames(uData type);
    // With useCallback the frame comes later through the data callback;
    // without, it is copied into the buffer, which must hold it.
    bool getCineData(uData type, int frame, bool useCallback, void* buffer, int size);
    bool setCompressionStatus(int status);
    int getCompressionStatus();
    // Then maps or unmaps the host's shared memory, whose result is returned.
    bool setSharedMemoryStatus(int status);
    int getSharedMemoryStatus();
    bool setInjectMode(bool on);
    bool getInjectMode();
    // width × height × (bitsPerPixel / 8) bytes of `data`; width, height and
    // bitsPerPixel each 0 to 65535.
    bool injectImage(void* data, int width, int height, int bitsPerPixel, bool flag);
    bool streamScreen();
    bool stopStream();
    bool getStreamStatus();
};
