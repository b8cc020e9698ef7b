#pragma once

// Every wait and poll of the console's board links goes through here. At
// scale 1 (the default) the times are those the boards need; tests shrink
// them so that a time-out or a pacing rule takes a fraction of the time.
class ConsoleTiming {
public:
    ConsoleTiming() = delete;

    // The factor applied to every console time; above 0, at most 1.
    static void SetScale(double scale);
    static double Scale();
    // A time in milliseconds as the links use it now (at least 1 for a
    // non-zero time).
    static unsigned long Scaled(unsigned long milliseconds);
    // A time-out for a board's reply: scaled, but never shorter than the
    // given time or 500 ms, whichever is less, so that a board that does
    // answer is not given up on while the line carries its reply: the reply
    // code names no request, so one given up on answers the next.
    static unsigned long ScaledReplyTimeout(unsigned long milliseconds);
    // Sleeps for the scaled time.
    static void Sleep(unsigned long milliseconds);
};
