#pragma once
// Worker thread routine of a backup.
void backup_thread();
// Reads the ticked groups, builds the superfile, powers the phone down; 0 or -1.
int backup_readGroups();
