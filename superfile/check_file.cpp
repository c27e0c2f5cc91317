#include "superfile/check.h"

#include "platform/file_view.h"
#include "platform/platform.h"
#include "superfile/check_internal.h"
#include "superfile/split.h"

int check_flashFile(const std::string& path, CheckReport* report) {
    bool shx = split_isShxName(path);
    FileView view;
    if (!file_isRegular(path.c_str()) || fileview_open(path, &view, true) != 0) {
        *report = CheckReport{};
        report->shx = shx;
        check_add(report, 0, false, 0, CheckError, "the file cannot be read");
        return -1;
    }
    if (shx)
        return check_shx(reinterpret_cast<const char*>(view.data), view.size, report);
    return check_superfile(view.data, view.size, report);
}
