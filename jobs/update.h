#pragma once
// Worker thread routine of an update; the parameter is not used.
void update_thread();
// Writes the image set of the working folder into the phone; 0 or -1.
int update_flash();
