#pragma once

class Sequencer;

// Turns an imaging-mode number into a new sequencer of the class that
// acquires that mode. The sequencer belongs to the caller, who deletes it
// through its virtual destructor.
class SequencerFactory {
public:
    virtual ~SequencerFactory();

    // Null for a number that names no mode.
    static Sequencer* createSequencer(int mode);

private:
    SequencerFactory();
};
