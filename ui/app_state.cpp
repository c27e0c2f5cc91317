/*
 * Defines the one AppState object that app_state.h declares extern.
 */
#include "ui/app_state.h"

AppState appState;
