#include "nestavor_old/nestavor.h"

#include "nestavor_old/streamClient.h"

#include <memory>

namespace
{
std::unique_ptr<streamClient>& theClient()
{
    static std::unique_ptr<streamClient> client;
    return client;
}
}

nestavor::nestavor()
{
    theClient() = std::make_unique<streamClient>();
}

nestavor::~nestavor()
{
    theClient().reset();
}

nestavor& nestavor::operator=(const nestavor&)
{
    return *this;
}

streamClient* nestavor::client()
{
    return theClient().get();
}
