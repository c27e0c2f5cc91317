// The Options dialog (template 102): language file and write speed, stored in the settings.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/block_sizes.h"
#include "platform/platform.h"
#include "ui/buttons/buttons.h"
#include "ui/main_window.h"
#include "ui/resource_ids.h"

namespace {

// File names and entry texts are handled up to this many characters.
constexpr size_t EntryLimit = 127;

const char* slot(TextSlot n) {
    return appState.texts.slots[n];
}

std::string readSetting(const char* name) {
    std::string value;
    if (settings_read(name, &value) != 0)
        return std::string();
    return value.substr(0, 255);
}

// The text of the selected entry of a list, up to the entry limit; false when none is.
bool selectedText(HWND dialog, int list, std::string* text) {
    LRESULT index = SendDlgItemMessageA(dialog, list, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR)
        return false;
    LRESULT length = SendDlgItemMessageA(dialog, list, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR)
        return false;
    std::string buffer(static_cast<size_t>(length) + 1, '\0');
    SendDlgItemMessageA(dialog, list, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(buffer.data()));
    buffer.resize(std::strlen(buffer.c_str()));
    *text = buffer.substr(0, EntryLimit);
    return true;
}

void selectLanguage(HWND dialog) {
    std::string language = readSetting("Language");
    // Nothing stored: the program runs with the default file, so that is what is in use.
    if (language.empty())
        language = DefaultLanguageFile;
    HWND list = GetDlgItem(dialog, IDC_OPT_LANGUAGE_LIST);
    // The exact name first; otherwise the first entry that begins with the stored text,
    // searched from the second entry round to the first, as the list's own search does.
    LRESULT index = SendMessageA(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                 reinterpret_cast<LPARAM>(language.c_str()));
    if (index == CB_ERR)
        index = SendMessageA(list, CB_FINDSTRING, 0, reinterpret_cast<LPARAM>(language.c_str()));
    if (index != CB_ERR)
        SendMessageA(list, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void selectWriteSpeed(HWND dialog) {
    std::string value;
    if (settings_read("WriteSpeed", &value) != 0)
        return; // nothing stored: keep the block size in use and select nothing
    int number = std::atoi(value.substr(0, 255).c_str());
    // The write-speed entries are BlockSizeChoices, in its order.
    for (int entry = 0; entry < BlockSizeChoiceCount; ++entry)
        if (number == BlockSizeChoices[entry].bytes)
            SendDlgItemMessageA(dialog, IDC_OPT_SPEED_LIST, CB_SETCURSEL, entry, 0);
    // Opening the dialog makes the stored write speed the one in use, even on cancel.
    appState.writeSpeed = number;
}

void initDialog(HWND dialog) {
    btn_enableThemes();
    SetDlgItemTextA(dialog, IDC_OPT_LANGUAGE_LABEL, slot(SlotLanguage));
    SetDlgItemTextA(dialog, IDC_OPT_SPEED_LABEL, slot(SlotWriteSpeed));
    btn_subclassDlgItem(dialog, IDC_OPT_CANCEL, slot(SlotCancel));
    btn_setIcons(GetDlgItem(dialog, IDC_OPT_CANCEL), IDI_CANCEL, 0, 24, 24);
    btn_subclassDlgItem(dialog, IDC_OPT_APPLY, slot(SlotApply));
    btn_setIcons(GetDlgItem(dialog, IDC_OPT_APPLY), IDI_APPLY, 0, 24, 24);
    for (const BlockSizeChoice& choice : BlockSizeChoices) {
        std::string text = std::string(slot(choice.label)).substr(0, EntryLimit);
        SendDlgItemMessageA(dialog, IDC_OPT_SPEED_LIST, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(text.c_str()));
    }
    opt_listLanguages(dialog);
    selectLanguage(dialog);
    selectWriteSpeed(dialog);
    // Reading back is on unless stored as "0".
    SetDlgItemTextA(dialog, IDC_OPT_VERIFY, slot(SlotVerifyOption));
    CheckDlgButton(dialog, IDC_OPT_VERIFY,
                   readSetting("Verify") == "0" ? BST_UNCHECKED : BST_CHECKED);
    // Enter applies; Escape cancels (below).
    SendMessageA(dialog, DM_SETDEFID, IDC_OPT_APPLY, 0);
}

void apply(HWND dialog) {
    std::string text;
    // A list without a selection stores nothing for its value.
    if (selectedText(dialog, IDC_OPT_LANGUAGE_LIST, &text))
        settings_write("Language", text.c_str());
    if (selectedText(dialog, IDC_OPT_SPEED_LIST, &text)) {
        for (const BlockSizeChoice& choice : BlockSizeChoices) {
            if (text == std::string(slot(choice.label)).substr(0, EntryLimit)) {
                settings_write("WriteSpeed", std::to_string(choice.bytes).c_str());
                break;
            }
        }
    }
    bool verify = IsDlgButtonChecked(dialog, IDC_OPT_VERIFY) == BST_CHECKED;
    settings_write("Verify", verify ? "1" : "0");
    appState.verifyAfterWrite = verify;
    MessageBoxA(dialog, slot(SlotOptionsSaved), slot(SlotOptionsCaption),
                MB_OK | MB_ICONINFORMATION);
    EndDialog(dialog, IDOK);
}

} // namespace

void opt_listLanguages(HWND dialog) {
    std::vector<std::string> names;
    if (dir_list(appState.installPath, ".lng", &names) != 0)
        return;
    for (const std::string& name : names) {
        // A longer name could not be stored back whole; leave it out of the offer.
        if (name.size() > EntryLimit)
            continue;
        SendDlgItemMessageA(dialog, IDC_OPT_LANGUAGE_LIST, CB_ADDSTRING, 0,
                            reinterpret_cast<LPARAM>(name.c_str()));
    }
}

INT_PTR CALLBACK opt_dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        initDialog(dialog);
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDC_OPT_APPLY:
            apply(dialog);
            return TRUE;
        case IDC_OPT_CANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IDCANCEL:
            // Escape arrives as IDCANCEL, which is also the language list's id; only the
            // key's command has no notification code.
            if (HIWORD(wParam) == 0)
                EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return TRUE;
    default:
        return FALSE;
    }
}
