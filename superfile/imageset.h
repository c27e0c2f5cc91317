// The image set in a work folder: one raw image per load address and CodeGroups.dat,
// the list of load addresses in writing order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Path of the image file of a load address in workDir.
std::string imageset_imagePath(const std::string& workDir, uint32_t address);
std::string imageset_listPath(const std::string& workDir);

// Creates CodeGroups.dat anew and empty; 0 or -1.
int imageset_clearList(const std::string& workDir);
// Writes CodeGroups.dat with one "%08x" CR LF line per address; 0 or -1 (the list is
// then left empty, so nothing half-listed can be written into a phone).
int imageset_writeList(const std::string& workDir, const std::vector<uint32_t>& addresses);
// Reads the load addresses of CodeGroups.dat in order; -1 when it cannot be read or a
// line is not eight hexadecimal digits (letters of either case).
int imageset_readList(const std::string& workDir, std::vector<uint32_t>* addresses);
// Removes every listed image and then CodeGroups.dat; -1 when something listed could
// not be removed (the rest is still removed).
int imageset_remove(const std::string& workDir);
