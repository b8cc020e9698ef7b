#pragma once

// The system error code that the client's messages carry: the Winsock number
// of the errno where the texts expect one, else the errno itself.
int wsaErrorCode(int error);
