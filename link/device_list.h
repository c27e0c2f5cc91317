// Every phone in flash mode on the buses, for a listing: where it sits, whether it can be
// opened, and the versions it reports.
#pragma once
#include <string>
#include <vector>

struct FlashDeviceInfo {
    int bus = 0;           // flash_busNumber of its bus
    int device = 0;        // its device number on that bus
    bool openable = false; // opened and claimed (only when asked)
    bool versionKnown = false;
    std::string firmware, flex; // the two halves of the RQSW answer
};

// Lists the phones now attached. With ask set, opens each in turn, claims it, asks RQSW
// and lets it go again. Call with appState.linkMutex held and no phone handle open (the
// monitor not running). 0, or -1 when the USB library is missing.
int flash_listDevices(std::vector<FlashDeviceInfo>* devices, bool ask);
