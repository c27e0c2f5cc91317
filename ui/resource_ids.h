// Resource ids of the program: one name for each. Included by the C++ code and the
// resource script, so it holds nothing but #define lines.
#pragma once

// Dialog templates.
#define IDD_MAIN 101
#define IDD_OPTIONS 102
#define IDD_ABOUT 103

// Controls of the main window (template 101).
#define IDC_MAIN_FRAME 0
#define IDC_MAIN_FILE_LABEL 1
#define IDC_MAIN_FILE_FIELD 2
#define IDC_MAIN_BROWSE 3
#define IDC_MAIN_LOG 4
#define IDC_MAIN_START 5
#define IDC_MAIN_STATE_LABEL 6
#define IDC_MAIN_PROGRESS 7
#define IDC_MAIN_PERCENT 8
#define IDC_MAIN_STATUS 9
#define IDC_MAIN_BACK 10
#define IDC_MAIN_FORWARD 11
#define IDC_MAIN_OPTIONS 12
#define IDC_MAIN_ABOUT 13
// The code-group list is made at run time, not by the template.
#define IDC_MAIN_GROUP_LIST 14

// Controls of the Options dialog (template 102).
#define IDC_OPT_FRAME 0
#define IDC_OPT_LANGUAGE_LABEL 1
#define IDC_OPT_LANGUAGE_LIST 2
#define IDC_OPT_APPLY 3
#define IDC_OPT_CANCEL 4
#define IDC_OPT_SPEED_LABEL 5
#define IDC_OPT_SPEED_LIST 6
#define IDC_OPT_VERIFY 7

// Control of the About dialog (template 103).
#define IDC_ABOUT_PICTURE 2

// Icons.
#define IDI_APP 1001
#define IDI_FORWARD 1002
#define IDI_BACK 1003
#define IDI_UPDATE 1004
#define IDI_BACKUP 1005
#define IDI_BACKUP_HOT 1008
#define IDI_OPTIONS 1009
#define IDI_CANCEL 1010
#define IDI_APPLY 1011
#define IDI_ABOUT 1012

// Bitmap of the About dialog.
#define IDB_ABOUT 2001
