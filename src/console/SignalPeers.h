#pragma once

// A signal that every panel of the touch screen holds as a copy of its
// owner's: it takes over the peers the owner's signal has now.
template <typename Signal>
void CopySignalPeers(Signal& to, const Signal& from)
{
    for (auto* peer : from.peers())
        to.connect(peer);
}
