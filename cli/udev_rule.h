// The udev rule that gives the phone in flash mode to the logged-in user (uaccess) and to
// the group plugdev; the packages install the same line as 70-vantrel.rules.
#pragma once
#include <string>
#include <vector>

constexpr char UdevRuleFileName[] = "70-vantrel.rules";
constexpr char UdevRule[] = "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"22b8\", "
                            "ATTR{idProduct}==\"1801\", MODE=\"0660\", GROUP=\"plugdev\", "
                            "TAG+=\"uaccess\"";

// The folders udev reads rules from, the administrator's first.
const std::vector<std::string>& udev_ruleFolders();
// The path of our rule in the first of the folders that holds it, or "".
std::string udev_findRule(const std::vector<std::string>& folders);
// The lines that tell a user how to get at a phone that cannot be opened: with the rule
// installed, join plugdev or replug; without it, the rule to create.
std::vector<std::string> udev_accessHint(const std::string& installedRule);
