/* The imaging SDK's plain exports: frames, cine and images for an outside
   program. Usable from C and C++; results are 1 for success and 0 for
   failure unless said otherwise; every buffer is the caller's, except the
   memory lumboGetColorData lends.

   A refused call logs its reason as an error line. A program that runs no
   logger of its own gets these lines, and the SDK's warnings, on its error
   stream ("lumbo: ..."); nothing goes to its standard output. A line said
   again and again is written once, and the count of its repeats ("lumbo:
   ... 20,724 more like it") when another line comes or at exit.

   Threads: the exports may be called from any number of threads; the SDK
   runs one call at a time (a call waits for the one in progress to
   return), so two threads' calls never interleave, and calls get the SDK
   in the order they came: a thread that calls again and again lets a call
   that came meanwhile in before its own next one. A display callback
   (processing thread) and the raw-data callback (collecting thread) may
   call the reading exports (lumboGetParam and the other getters, frame and
   cine access, images, geometry). Where another thread's call waits for
   the callback's thread (lumboStopImage letting the last frames be shown,
   a change waiting for the processing pass), the callback's call runs
   meanwhile; elsewhere it waits for the other call to return, and is
   refused (0, or the export's failure value, with its reason) when that
   call has held the SDK for more than 250 ms.

   Callbacks: one rule holds for every callback the program gives the
   SDK, on whichever thread it runs: the display callbacks (the processing
   thread, or the caller's within lumboProcessCineImage), the raw-data
   callback (the collecting thread) and the pre-run callback (the caller's
   thread, within lumboRunImage). A callback may call the reading exports
   and makes no changing call: lumboInit, lumboShutdown, lumboInitMode,
   lumboRunImage, lumboStopImage, the setters (lumboSetParam*,
   lumboCycleParam, lumboSetDisplayDimensions), lumboSelectProbe,
   lumboActivateProbeConnector and the preset loads are refused there (0,
   or nothing done, with the reason "called from a callback" logged), as
   they would stop or tear down the run, thread or display the callback is
   called from; imaging goes on as it was (after the pre-run callback the
   hardware starts and lumboRunImage gives 1). Once lumboStopImage or
   lumboShutdown has returned, no callback runs any more.

   No call waits for itself: the SDK's locks are never waited for by the
   thread that holds them, nor by a thread the holder must join. A call
   from a callback is carried out at once on the callback's thread, beside
   the call that waits for that thread, or refused with its reason as
   above; lumboProcessCineImage in particular: in a display callback it
   processes the frame there and then (of the callback's own display or
   another), telling the image to that display's callback, except to the
   very callback it is called from, which is not called within itself; in
   the pre-run callback it processes the frame there and then; in the
   raw-data callback, which runs with the frame's cine ring locked, it
   checks the display and frame and gives 1, and the frame is processed
   (and told to its display's callback) on the collecting thread once the
   raw-data callback has returned.

   Threads' ends: a thread's thread_local objects and pthread keys may call
   the exports in their destructors, in any order of destruction. On a
   program's thread lumboShutdown there (a thread_local made before or
   after lumboInit, a key) shuts the SDK down as anywhere, and every call
   after it, on any thread, answers. On one of the SDK's threads (a
   thread_local made in a display or raw-data callback) they call as a
   callback: the reading exports answer, beside the lumboStopImage or
   lumboShutdown that joins the thread, and a changing call is refused
   ("called as one of the SDK's threads ends"), as it would wait for that
   very thread.

   Signals are the program's: the SDK blocks none on the program's threads,
   so a signal is handled at once (its handler, or its default action:
   SIGINT and SIGTERM end the program) whatever those threads are doing in
   the SDK, waiting in lumboStopImage behind a callback that never returns
   included. The SDK's own threads hold the asynchronous signals except
   while they run the program's callbacks, which run with the signal mask the
   SDK's thread was started with (that of the program's thread whose call
   started it, a program's own mask as it stood then): a signal sent to
   the process goes to one of the program's threads, and one a callback
   raises (raise, pthread_kill of its own thread) is handled there and
   then, as on a thread of the program's. A signal sent with pthread_kill
   to one of the SDK's threads from elsewhere waits until that thread next
   runs a callback. A handler may call exit() (see Ending).

   Ending: exit() may be called from any thread the program's code runs
   on, a callback and a signal's handler included, with or without
   lumboShutdown registered by atexit (before or after lumboInit). The
   program ends with its status as the C and C++ run-times end it: its
   exit handlers and static destructors run and its streams are flushed.
   Where the exiting thread is one the SDK's shut-down would wait for (a
   callback's, or one within an export: a signal's handler may come
   anywhere in one), the SDK stops the hardware and lets its other threads
   come to rest, waiting at most half a second for them, and leaves its
   memory to the process's end (within an export, the driver's and the
   simulated board's too, whose locks the exiting thread may hold); from
   then on (as after the exit's own shut-down) a call another thread makes
   waits until the process has ended. An exit that came within an export
   and has not ended 0.8 s after the SDK's exit handler (a handler or
   destructor waiting for a lock the exiting thread held: the allocator's,
   a stream's, a library's below) ends then with its status, its stdio
   streams flushed where their locks are free: within 1 s of the signal.
   The thread-local destructors of the SDK and its libraries, which the
   exit runs before that handler, never wait for what the interrupted
   thread held; the program's own code that comes before it (its
   thread-local destructors, its handlers registered after lumboInit) is
   not bounded, as the exit's status is not known there yet. Elsewhere
   the SDK shuts itself down at exit, waiting at most 1 s for that:
   where another thread holds the SDK and never lets it go (a display or
   raw-data callback that never returns, or a call of another thread
   waiting behind one, lumboStopImage say), the shut-down is given up
   then and left, holding the SDK, to the process's end, with the
   driver's and the simulated board's memory; the exit goes on at once
   as above (and ends 2 s later with its status, its stdio
   streams flushed, should it hang on a library below). A restart's tables
   being calculated when the exit comes (the SDK is not held for that: see
   Gains) are dropped at the calculation's next step, and the SDK's exit
   handler returns only once it has stopped, so that no thread of the
   SDK's reads what the static destructors after that handler destroy;
   should it not have stopped 2 s after that handler came, the process
   ends then with its status, its stdio streams flushed.

   Processes: the SDK runs in the process that started it (lumboInit).
   A child of fork() made while the SDK was started in the parent (from
   lumboInit until lumboShutdown returned there) has none of its threads:
   in it every export is refused ("the SDK runs in the process that
   started it"), lumboShutdown and lumboInit included, for the child's
   whole life, whatever the parent does later. A child forked before
   lumboInit or after lumboShutdown may start an SDK of its own. The
   refused child may exit() or return from main, with its own status,
   whatever state the parent's SDK is in; it then ends at once after
   flushing its stdio streams: its exit handlers registered before
   lumboInit, and its static destructors, are left out, as they would
   destroy copies of objects whose threads live in the parent only.

   Loading: a program that loads the SDK with dlopen() may dlclose() it,
   but once lumboInit has been called in the process the library stays
   loaded until the process ends, lumboShutdown or not: a handle closed
   without lumboShutdown leaves the SDK as it was (imaging on, if it
   imaged, its callbacks called), and a dlopen() of it again finds that
   same SDK, to shut down or go on with; the program's end shuts it down as
   ever. Before any lumboInit, dlclose() unloads it. */
#ifndef LUMBO_LUMBO_H
#define LUMBO_LUMBO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Imaging modes, as lumboInitMode and lumboGetCurrentMode number them. */
enum LumboMode {
    LUMBO_MODE_B = 0,
    LUMBO_MODE_M = 1,
    LUMBO_MODE_COLOR = 2,
    LUMBO_MODE_PW = 3,
    LUMBO_MODE_TRIPLEX = 4,
    LUMBO_MODE_PANORAMIC = 5,
    LUMBO_MODE_DUAL_B = 6,
    LUMBO_MODE_QUAD_B = 7,
    LUMBO_MODE_COMPOUND = 8,
    LUMBO_MODE_DUAL_COLOR = 9,
    LUMBO_MODE_DUAL_COMPOUND = 10,
    LUMBO_MODE_CW = 11,
    LUMBO_MODE_COLOR_SPLIT = 12,
    LUMBO_MODE_4D = 13,
    LUMBO_MODE_TRIPLEX_CW = 14,
    LUMBO_MODE_COLOR_M = 15,
    LUMBO_MODE_ELASTOGRAPHY = 16,
    LUMBO_MODE_ANATOMICAL_M = 17,
    LUMBO_MODE_ELASTOGRAPHY_COMPARATIVE = 18,
    LUMBO_MODE_VECTOR_DOPPLER = 19,
    LUMBO_MODE_BIPLANE = 20,
    LUMBO_MODE_FIBRO = 21,
    LUMBO_MODE_RESLICE_3D = 22,
    LUMBO_MODE_OA = 23,
    LUMBO_MODE_CONTRAST = 24,
    LUMBO_MODE_HEX_OA = 25,
    LUMBO_MODE_QUAD_OA = 26,
    LUMBO_MODE_GPS_VOLUME = 27,
    /* One past the last: lumboInitMode refuses this and above, and below 0. */
    LUMBO_MODE_COUNT = 28
};

/* Display kinds. A display index (the first argument of the display
   exports) counts the displays a mode has, 0 first, in the order of the
   configuration's displays.xml: with the shipped one, display 0 is the B
   (or, in the compound modes, the compound) picture, and M, PW and CW add
   their strip display after it. The compound modes make no B display,
   whatever displays.xml says of it: the compound picture takes the B data
   there. With the shipped configuration compound mode has display 0 alone,
   and a call naming display 1 in it is refused as for any display a mode
   lacks (lumboSetDisplayCallback too: it logs why and keeps the callback
   nowhere); a mode after it makes its B display anew (0 x 0, without a
   callback). */
enum LumboDisplayKind {
    LUMBO_DISPLAY_B = 0,
    LUMBO_DISPLAY_M = 1,
    LUMBO_DISPLAY_COMPOUND = 2,
    LUMBO_DISPLAY_SPECTRUM = 3,
    LUMBO_DISPLAY_LIVE_3D = 5
};

/* Each side of a display, in pixels, is 1 to this (lumboSetDisplayDimensions). */
#define LUMBO_MAX_DISPLAY_SIDE 8192

/* The probe code of a connector that holds no probe (lumboGetProbeID). */
#define LUMBO_EMPTY_CONNECTOR 31

/* Parameter types, as lumboGetParamType writes them (-1: no such parameter),
   with the getter and setter of each. */
enum LumboParamType {
    LUMBO_PARAM_INTEGER = 0,       /* lumboGetParamI, lumboSetParamI */
    LUMBO_PARAM_FLOAT = 1,         /* read as text: lumboGetParamS */
    LUMBO_PARAM_STRING = 2,        /* lumboGetParamS, lumboSetParamS */
    LUMBO_PARAM_GAIN_CURVE = 3,    /* lumboGetParamGC, lumboSetParamGC */
    LUMBO_PARAM_RECTANGLE = 4,     /* lumboGetParamR, lumboSetParamR */
    LUMBO_PARAM_CURVE = 5,         /* lumboGetParamC, lumboSetParamC */
    LUMBO_PARAM_COLOR = 6,         /* read as text: lumboGetParamS */
    LUMBO_PARAM_BOOLEAN = 7,       /* read as text: lumboGetParamS */
    LUMBO_PARAM_ARRAY = 8,         /* lumboGetParamA, lumboSetParamA */
    LUMBO_PARAM_POINT = 9,         /* lumboGetParamP, lumboSetParamP */
    LUMBO_PARAM_SCAN_CONVERSION = 10
};

/* Gains (lumboSetParamI), with the shipped configuration: "Gain V Offset"
   (0 by default, 0 to 65535) delays the hardware's B gain curve by that many
   points of its gain table, counted from the line's start: the gain of the
   face is held that much deeper, so B darkens as it rises. "Color Gain" is
   read by the colour sequencer and acted on by nothing in the system: the
   colour picture does not change with it, and a change of it loads nothing.
   While imaging, a change that reaches only the hardware's gain curve or
   amplifier gain ("Gain V Offset", "B Analog TGC", "B VCA Amplification")
   goes to the running board, the displays keep their layout, and pictures
   keep coming; a change that lays the acquisition out anew (depth, sector,
   pulse rates, focus) returns at once, without waiting for imaging to
   restart, its value read back at once, and imaging restarts with the
   newest values 40 ms after the last such change, or 80 ms after the
   first while they go on; while a slider moves, the SDK restarts again
   only once the last restart has shown its first picture (or 250 ms went
   by), right after a change rather than into the next one. (A restart
   calculates its new tables, a few milliseconds to some tens on a busy
   machine, without holding the SDK: a setter called meanwhile records its
   value and returns (a change of it that lays the acquisition out anew
   has the tables calculated again before imaging restarts; a gain
   follows on the running board); nor while it waits for imaging to stop
   (the frames being collected, the last picture being shown and told to
   its callback): it holds the SDK only to stop the board, and to load the
   tables and start imaging again, a millisecond or a few. A setter takes
   the SDK in turn, as any call does, for as long as it records its value:
   it waits for no restart and no layout, only for the calls that came
   before it (a call that waits for a restart or the displays' layout lets
   the SDK go meanwhile), and, when its change is the first of a new
   layout, for a picture or raw frame being told to its callback at that
   moment (none of the settings before is told once it has returned).
   Meanwhile lumboIsImaging gives 1, lumboGetFrameRate and
   lumboGetDataFrameRate give the rates of the layout that ran before, the
   parameter getters the values as set, and a call that reads the layout
   (geometry, frames, images, cine) or changes imaging waits for the
   calculation; the displays' layout after it holds no setter up either.)
   While imaging is stopped such a change returns at once too and lays
   nothing out: the layout is made when imaging needs it, by
   lumboRunImage, or first thing in any other export that is neither a
   reading one (see Reading below), a parameter setter nor lumboStopImage
   (lumboInitMode, the preset loads, lumboSetDisplayDimensions,
   lumboProcessCineImage, lumboClearCine, ...). lumboRunImage makes it
   first, unless a slider still moves (the last two setter calls set the
   same parameter less than 40 ms apart, the last less than 40 ms before):
   then it starts at once with the layout made last, and the change
   follows as one made while imaging. lumboStopImage leaves a
   change pending as it is: it stops imaging without restarting it first.
   From the
   moment such a setter returns 1 until the first picture of the new
   layout, no picture of the settings before reaches a display callback,
   an image getter or the cine, and no frame of the layout before reaches
   the raw-data callback (lumboGetFrameSize there gives the size of the
   frames it gets): the displays hold them back, and the image getters
   (lumboGetBwImage, lumboGetBwImagePrescan, lumboGetColorImage,
   lumboGetColorImageOnly, lumboGetColorData with copy, lumboGetColorVV)
   give 0 ("no image of the parameters as set yet") meanwhile. A change
   that takes the values back to those imaging runs with (a slider moved
   back and forth) lets that layout's pictures and frames through again at
   once, with no restart (a picture its processing made meanwhile, before
   the change held it back, is told then); a gain changed meanwhile goes
   to the running board. The same holds when imaging is stopped: after a
   change of layout
   the image getters give 0, and the cine holds no frame
   (lumboProcessCineImage refuses), until imaging shows the new layout.
   The image getters never restart imaging sooner: a program polling the
   picture gets the newest picture of the parameters as set. A program
   tells a new picture from one it already has by the display callback,
   called once for each new picture with that frame's hardware counter:
   count the calls, or compare the counter with the last one fetched.

   Reading: no export that reads restarts imaging or lays anything out,
   so a program may poll any of them while a slider moves. The parameter
   getters (lumboGetParam*, lumboGetParamType, lumboGetParamMinMax,
   lumboGetListParam, lumboGetNumParams), lumboGetCurrentMode,
   lumboGetDisplayDimensions (the size lumboSetDisplayDimensions gave) and
   the probe and preset getters answer for the values as set. The exports
   that read the acquisition's layout answer for the layout made last (the
   one imaging runs with, or, stopped, ran with or was set up with): the
   frame rates (lumboGetFrameRate, lumboGetDataFrameRate), the cine and
   its frames (lumboGetFrameCount, lumboGetFrameAddress, lumboGetFrameSize,
   lumboGetCineStart, lumboGetLostFrames, lumboGetDisplayFrameCount,
   lumboGetDisplayDroppedFrames) and a display's geometry
   (lumboGetMicronsPerPixel, lumboGetPixelCoordinates,
   lumboGetUltrasoundCoordinates, lumboGetROI, lumboGetHorizontalArcRect,
   lumboGetColorBox, lumboGetNewColorBox, lumboGetPrescanBDimensions,
   lumboGetLinePosition). After a change that lays the acquisition out anew
   they give the layout before until the restart for it has laid the
   displays out, at the latest with the first display callback of the new
   layout: read them there, or after the next picture, to have the
   geometry of the pictures coming. lumboIsImaging says whether the
   hardware runs. */

typedef struct LumboRect {
    int left;
    int top;
    int right;
    int bottom;
} LumboRect;

typedef struct LumboPoint {
    int x;
    int y;
} LumboPoint;

/* User data, the frame's data in the cine ring (after its tag), the block's
   index within its data type, the frame's full tag (counter low, extra word
   high). Called on the collector thread with the ring's lock held. Kept
   until lumboShutdown or the next lumboInit, which forget it. */
typedef void (*LumboRawDataCallback)(void* user, void* data, int blockIndex, unsigned int tag);
/* User data, the frame's hardware counter, its extra word. Called on the
   processing thread once a display has processed a frame (a time strip:
   once a pass of the sequence that drew columns, when the last of the
   pass's lines has been drawn, however many processing runs its lines
   came in, however many frames it took and wherever the columns lie on
   the strip, as it is one picture). Kept by the
   display across lumboInitMode and preset loads, as long as the mode has
   that display (made from the same description of displays.xml); a display
   new to the mode starts without one. lumboShutdown and lumboInit forget
   it. */
typedef void (*LumboDisplayCallback)(void* user, int frameCounter, int frameExtra);
/* The argument given with it; called on the caller's thread just before
   the hardware starts. Forgotten by lumboShutdown and lumboInit. */
typedef void (*LumboPreRunCallback)(int argument);

/* 1 when a driver exists and its card is open. */
int lumboIsConnected(void);
/* Starts the SDK; a second call releases the first (displays, callbacks
   and sizes included).
   cineSize: bytes of cine memory for the collected frames, shared among the
     mode's data blocks (0: none; a few MB hold a few seconds of B; a mode
     whose frames do not fit is refused by lumboInitMode); below 0 is
     refused.
   firmwarePath: folder of the hardware's firmware images (ending in a
     separator); settingsPath: the configuration folder (the installed
     share/lumbo/defaults/, or a copy: the SDK writes user presets into it),
     with or without its trailing separator.
   reservedText, reservedValue: not read. lutPath: folder of look-up tables
     ("" for none).
   usmVersion: hardware generation, 2, 3 or 4 (the simulated board's own
     generation wins where the driver factory knows it); pciVersion: the PCI
     card revision (selects its firmware image); systemFlag: generation 2
     only, non-zero for system type 3; channels: receive channels, 32 or
     64 (any other count is refused). A call refused for its arguments
     changes nothing: a start-up before it stays.
   The simulated board used when no card is present is the one the file
   named by the environment variable KVZ_SIMULATED_BOARD describes, read at
   each call. 1 when the hardware was reached and its firmware loaded. 0
   when the settings folder does not hold the configuration (nothing
   started), when no driver or hardware answers, or when the firmware did
   not load: then the parameters and presets still answer, and
   lumboRunImage refuses.
   Beside the settings folder the SDK keeps the system's profile, shared
   with the scanner's other programs: profile.sqlite in
   $KESTRAVA_PROFILE_DIR, else $XDG_CONFIG_HOME/kestrava, else
   ~/.config/kestrava (made when missing). It reads the TEE probe's
   temperature limit and the institution's name there, and writes the
   preset each probe loaded last (LastUsedPreset_<probe code>). */
int lumboInit(int cineSize, const char* firmwarePath, const char* settingsPath, const char* reservedText,
              const char* lutPath, int usmVersion, int pciVersion, int systemFlag, int reservedValue,
              int channels);
/* Stops imaging and releases everything; safe at any time. Every thread
   the SDK started has ended when it returns; called on the thread that
   called lumboInit, so has every thread of the Qt application lumboInit
   made for a program without one of its own (a program's own application
   and what Qt runs for it stay as they are). A program may
   also end without it, in any state (returning from main, exit(), or with
   lumboShutdown registered by atexit before or after lumboInit): the SDK
   shuts itself down at exit and the program's exit status stands. */
void lumboShutdown(void);

/* Imaging control. lumboInitMode builds the sequencer and displays of the
   mode (a LumboMode) for the selected probe (stopping and restarting
   imaging around it); a display made again keeps its size and callback, a
   display new to the mode is 0 x 0 until lumboSetDisplayDimensions sizes it
   (it makes no picture till then; lumboRunImage logs a warning naming it).
   Made again means made from the same description of displays.xml: a
   compound mode's display 0 is its compound display, new to the mode after
   B, and the B display after it is new again (LumboDisplayKind).
   lumboRunImage gives 0 before lumboInitMode, when the firmware did not
   load and when the hardware does not start (the selected probe not on the
   active connector, for one: lumboSelectProbe warns of that), and 1
   without starting anything when the card is closed.
   lumboStopImage returns once no callback runs any more. A mode refused
   (0, its reason logged: the configuration does not offer it, the probe
   cannot acquire it, or the SDK or displays.xml gives it no display of its
   own) changes nothing: the mode before goes on, imaging if it was, its
   displays keeping their sizes and callbacks. */
int lumboInitMode(int mode);
int lumboGetCurrentMode(void);
int lumboRunImage(void);
int lumboStopImage(void);
int lumboIsImaging(void);

/* The 3D probe motor. Angles are in degrees; a probe without motor, or no
   driver, gives 0. lumboStepMotor sends a move of more than 63 steps as
   several motor commands; a count of 0 or less moves nothing. A motor that
   stays busy for a second is taken as stuck: both then give the angle where
   it stopped (lumboStepMotor 0 when it never moved). */
int lumboSetMotorActive(int active);
double lumboGoToPosition(double angle);
double lumboStepMotor(int direction, int steps);
/* The extra steps homing without a sensor backs off; returns the value. */
int lumboSetMotorHomeParams(int value);

/* The hardware's auxiliary functions; each gives 0 without a driver. */
/* Pulses the BNC trigger output. */
int lumboSignalBnc(void);
/* 1 while the BNC trigger input is set, until acknowledged. */
int lumboPollBnc(void);
int lumboAckBnc(void);
/* Sweeps the 16 transmit power levels: measured positive and negative
   supply, their expected values (16 doubles each), then the settle delay in
   ms and the tolerance in percent. 0 when the card is not open. */
int lumboReadPowerValues(double* measuredPlus, double* measuredMinus, double* expectedPlus, double* expectedMinus,
                         int* settleMs, double* tolerance);
/* Returns the number of levels kept (at most 16); a count of levels with
   NULL for them is refused, changing nothing. */
int lumboSetPowerTestParams(int settleMs, int count, const int* levels);
/* 1 when the component passes its self test. */
int lumboTestElectronicComponent(int component);
/* Loads the watchdog timer and reads it back (0 only stores it). */
int lumboSetWatchdog(int value);
/* Sends the acquisition to one physical range instead of the cine memory,
   from the next sequence load (lumboInitMode) on; 0 before start-up. */
int lumboSetCustomDMA(int enable, int physicalAddress, int length);

void lumboSetRawDataCallback(LumboRawDataCallback callback, void* user);
void lumboSetDisplayCallback(int display, LumboDisplayCallback callback, void* user);
void lumboSetPreRunCallback(LumboPreRunCallback callback, int argument);
void lumboSetSleepDelay(int milliseconds);

/* Blocks count over every data type in ascending type order. */
int lumboGetFrameCount(int block);
void* lumboGetFrameAddress(int block, int frame);
/* Bytes of one frame slot: the frame's data plus its 4-byte tag. */
int lumboGetFrameSize(int block);
/* Frames of the block the hardware acquired that never reached its cine
   ring, since the block was laid out (lumboInitMode, or a change that lays
   the acquisition out anew): written over in the acquisition memory before
   the collector took them, as when a raw-data callback holds the collector
   up for longer than that memory lasts. The raw-data callback's counters
   skip exactly these; lumboGetFrameRate still gives the hardware's rate.
   -1 without that block. */
long lumboGetLostFrames(int block);
void* lumboGetCineStart(int block);
/* Zeroes the cine memory and empties every ring (frame counts become 0). */
int lumboClearCine(void);
/* The frames a second of the layout made last (see Reading above); -1
   without sequencer. */
double lumboGetFrameRate(void);
int lumboGetDataFrameRate(void);
/* The number of the newest frame of the display's cine (its first cine
   block): the frames it holds less one, so that frames 0 to this are there
   to process (lumboProcessCineImage), as in
       for (int f = 0; f <= lumboGetDisplayFrameCount(d); ++f) ...
   -1 while the cine is empty (after lumboClearCine, or a change that lays
   the acquisition out anew, until frames come): the loop then does
   nothing. 0 for a display that does not exist or has no cine block (there
   lumboProcessCineImage refuses frame 0 as well). */
int lumboGetDisplayFrameCount(int display);
/* Frames of the display's first cine block the display never showed,
   since it was made, told from the hardware counters of the frames it
   showed: those that came while it was busy and were stepped over, those
   written over in the cine before it came to them, and those lost at the
   source (lumboGetLostFrames). A frame counts once the display shows one
   after it: read in the display callback, it counts every frame before the
   one shown; read later, lumboGetLostFrames may count frames lost after
   the last one shown that this does not yet. -1 without that display. */
long lumboGetDisplayDroppedFrames(int display);
/* Processes the display's cine frame 0 to lumboGetDisplayFrameCount, 0
   being the oldest (-1: the frame the cine stands at); any other is
   refused, as is any frame of an empty cine or of a display without a cine
   block, -1 where the cine stands past its newest frame (at the place the
   next one goes, as in the pre-run callback), and a frame whose pass the
   display's other cine blocks do not hold (colour's frame of the newest
   pass may not have come in when imaging froze): its picture is of one
   pass. From a callback: see "No call waits for itself". */
int lumboProcessCineImage(int display, int frame);

/* Every export that writes through a pointer refuses a NULL one (0, with
   its reason). The image exports copy into the buffer *buffer points to,
   of the size each states, width and height being the display's
   (lumboGetDisplayDimensions); 0 for a display that does not exist or lacks
   that image in the current mode (the colour ones in a mode without
   colour), a NULL buffer, or before the display has processed its first
   frame. Sizes hold as long as no other call changes the display or the
   parameters in between.
   lumboGetBwImage: xrgb set, width x height 32-bit XRGB pixels of any
   display; clear, width x height bytes of grey of a B or compound display. */
int lumboGetBwImage(int display, void** buffer, int xrgb);
/* The hardware counter (as the display callback is given it) of the frame
   whose picture the calling thread's last image getter that gave 1 copied
   (lumboGetBwImage, lumboGetBwImagePrescan, lumboGetColorImage,
   lumboGetColorImageOnly, lumboGetColorData, lumboGetColorVV), read with
   the picture: the getter gave a new picture when this changed. -1 before
   any. */
int lumboGetCopiedFrameCounter(void);
/* The B picture before scan conversion: width x height bytes as
   lumboGetPrescanBDimensions gives them for the display (lines by samples;
   it too refuses before the display's first frame). */
int lumboGetBwImagePrescan(int display, unsigned char** buffer);
int lumboGetPrescanBDimensions(int display, int* width, int* height);
/* width x height 32-bit XRGB pixels: B with colour laid over it, or the
   colour alone. */
int lumboGetColorImage(int display, uint32_t** buffer);
int lumboGetColorImageOnly(int display, uint32_t** buffer);
/* The colour levels, width x height bytes: the velocity image (velocity
   set) or the other colour image (velocity clear). With copy set they are
   copied into *buffer. With copy clear the SDK lends its own image instead:
   *buffer is set to it, before the first frame as well. Lent memory stays the
   SDK's: each frame the display processes writes it over (read it in the
   display callback, or while imaging is stopped), and it goes when the
   display is sized or made again (lumboSetDisplayDimensions, lumboInitMode,
   a preset load, lumboShutdown); never free it. */
int lumboGetColorData(int display, unsigned char** buffer, int velocity, int unused, int copy);
/* width x height x 2 bytes: both colour images, width x height bytes
   each, as lumboGetColorData gives them with velocity clear, then set. */
int lumboGetColorVV(int display, unsigned char** buffer);
/* The colour box's corners in display pixels (top left, top right, bottom
   right, bottom left) as drawn: no deeper than the B picture (a box set
   deeper is coloured only down to it) and each inside the display. */
int lumboGetColorBox(int display, int x[4], int y[4]);
int lumboGetNewColorBox(int display, int x, int y, LumboRect* box, int fit);
/* map: 256 XRGB entries, one per colour level. */
int lumboImportColorMap(int display, const uint32_t* map);
/* The size lumboSetDisplayDimensions gave (0 x 0 before), whatever
   imaging or a change pending does. */
int lumboGetDisplayDimensions(int display, int* width, int* height);
/* Each side 1 to LUMBO_MAX_DISPLAY_SIDE pixels; kept across lumboInitMode
   as the display callback is. */
int lumboSetDisplayDimensions(int display, int width, int height);
/* This and the geometry exports after it answer for the layout the display
   was laid out for last (see Reading above). */
int lumboGetMicronsPerPixel(int display, int* x, int* y);
int lumboGetPixelCoordinates(int display, int line, int sample, int* x, int* y, int colourBox, int steer);
int lumboGetUltrasoundCoordinates(int display, int x, int y, int* line, int* sample, int colourBox, int steer);
int lumboGetROI(int display, int x[4], int y[4]);
int lumboGetHorizontalArcRect(int display, LumboRect* rect, int colourBox, int atTop, int depth);
/* The current line of an M or spectrum display, else -1. */
int lumboGetLinePosition(int display);

/* The current probe, as lumboGetProbeInfo fills it. */
typedef struct LumboProbeInfo {
    int elements;
    int pitch;
    int radius;
    unsigned char motorized;
    int motorFov;
    int motorRadius;
    int motorHalfSteps;
    unsigned char motorSensor;
    unsigned char temperatureSensor;
} LumboProbeInfo;

/* -1 while no probe is selected. Selecting a probe loads none of its
   settings: load its master preset (lumboLoadMasterPreset) right after
   selecting it, before imaging, or it images with the shared settings
   (Doppler at the shared 5 MHz, not the probe's own frequency). */
int lumboGetCurrentProbeID(void);
int lumboSelectProbe(int code);
int lumboGetProbeName(char* buffer, int size, int code);
int lumboGetProbeInfo(LumboProbeInfo* info);
int lumboIsMasterPreset(const char* path);
/* Writes the preset's probe codes, as far as it lists them (all three
   places are needed). */
int lumboGetPresetProbeID(const char* path, int* first, int* second, int* third);
/* The file name of the first master preset of the Imaging folder for the code. */
int lumboFindMasterPreset(char* buffer, int size, int code);
/* Reads the three connectors' probe codes into the system variables, then
   gives the code on the connector (31: empty); -1 for a connector outside
   0 to 2, or before start-up. */
int lumboGetProbeID(int connector);
/* Makes the connector the one the sequencer images on; 0 when the system
   variable refuses it (the shipped one takes 0 to 2) or before start-up. */
int lumboActivateProbeConnector(int connector);
/* A preset file's path, or a preset file name of the presets folders
   (".xml" may be left off); the preset must suit the selected probe. 0,
   with nothing changed, for anything else. Imaging stops around the load
   and restarts; frozen imaging stays frozen. The displays are made again,
   keeping their sizes and callbacks as lumboInitMode does. */
int lumboLoadPreset(const char* path);
/* The master preset of the selected probe, as lumboLoadPreset: load it
   after each lumboSelectProbe. The mode set up goes on as it was (colour
   stays colour, its box the mode's) with the preset's values. */
int lumboLoadMasterPreset(void);
/* Saves the current settings as the preset "name.xml" of the user presets
   folder (a plain name: no folder, no ".."), or, with useCurrent set, over
   the preset loaded last. */
int lumboSavePreset(const char* name, int useCurrent);

/* Parameters by name. -1 when no integer parameter has the name. */
int lumboGetParam(const char* name);
/* 0 (value -1) when no integer parameter has the name. */
int lumboGetParamI(const char* name, int* value);
/* The text is always terminated; 0 when it had to be cut. */
int lumboGetParamS(const char* name, char* buffer, int size);
/* Writes a LumboParamType, -1 when no parameter has the name (result 0);
   every name lumboGetListParam gives has one, in every mode. */
int lumboGetParamType(const char* name, int* type);
/* The allowed values of an integer parameter that has a range of its own
   (as "Power"); 0 (with the reason) for any other name. The pulse periods
   ("PW PRP", "Color PRP") have none: the sequencer refuses a period shorter
   than its lines take, which the depth sets. */
int lumboGetParamMinMax(const char* name, int* minimum, int* maximum);
int lumboGetParamR(const char* name, LumboRect* rect);
int lumboGetParamP(const char* name, LumboPoint* point);
/* Start level, knee level, end level, knee position. */
int lumboGetParamC(const char* name, int* values);
/* Eight points. */
int lumboGetParamGC(const char* name, int* values);
/* count: in, the buffer's capacity; out, the array's length (-1 without it). */
int lumboGetParamA(const char* name, int* values, int* count);
int lumboGetNumParams(void);
int lumboGetListParam(char* buffer, int size, int index);

/* Changing parameters by name: 1 when the parameter took the value, 0 (with
   the reason: no such parameter, one of another type, a value outside its
   range) when it refused it or no parameter of that name and type exists.
   An integer with a range (lumboGetParamMinMax) takes only values within
   it: "Power" 0 to 15 (the 16 transmit levels), "Gain V Offset" 0 to
   65535. Every point of a curve (lumboSetParamC) is a percentage, 0 to
   100. Each change
   runs the strategies, re-sequences the hardware when the sequencer reads a
   changed variable (stopping and restarting imaging around it) and updates
   the displays that read a changed variable or show a new layout (the same
   displays: sizes and callbacks stay). M-line and gate positions are kept on the probe, gate
   depths within the image depth; depth, sector and sampling frequency refit
   the image rectangle. */
int lumboSetParamI(const char* name, int value);
int lumboSetParamS(const char* name, const char* value);
int lumboSetParamR(const char* name, int left, int top, int right, int bottom);
int lumboSetParamP(const char* name, int x, int y);
int lumboSetParamC(const char* name, int startLevel, int kneeLevel, int endLevel, int kneePosition);
int lumboSetParamGC(const char* name, int p0, int p1, int p2, int p3, int p4, int p5, int p6, int p7);
int lumboSetParamA(const char* name, const int* values, int count);
/* The next (up) or previous allowed value; wrap lets it pass the ends (never
   for "b-sampl freq"). 0 when no such parameter exists. */
int lumboCycleParam(const char* name, int up, int wrap);

#ifdef __cplusplus
}
#endif

#endif
