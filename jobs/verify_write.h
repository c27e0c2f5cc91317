// Reading back what an update wrote, before the phone is restarted: every code-group image
// is read through the running RAM loader in 1024-byte steps and compared with its image
// file. A step that differs is written once more and read again; one that still differs
// fails the update.
#pragma once
#include <cstdint>
#include <vector>

// addresses: the update's image list, the RAM loader first; the loader is not read back
// (it runs in the RAM it was loaded into). Logs each group verified. 0, or -1 after the
// message (the caller then keeps the image set and sends no RESTART).
int verify_writtenImages(const std::vector<uint32_t>& addresses);
