#pragma once

// The exported interface of the research streaming client. One object per
// process: it creates the client behind it and destroys it again.

#include "nestavor_old/nestavorTypes.h"

class streamClient;

class nestavor
{
public:
    nestavor();
    ~nestavor();
    nestavor(const nestavor&) = delete;
    // Assignment leaves the object as it is: the client is process-wide.
    nestavor& operator=(const nestavor&);

    // The process-wide client the members act on; null while no object lives.
    static streamClient* client();
};
