// The udev rule that gives the group plugdev the phone in flash mode; the packages
// install the same line as 70-vantrel.rules.
#pragma once

constexpr char UdevRuleFileName[] = "70-vantrel.rules";
constexpr char UdevRule[] = "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"22b8\", "
                            "ATTR{idProduct}==\"1801\", MODE=\"0660\", GROUP=\"plugdev\"";
