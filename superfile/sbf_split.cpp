#include <cstdio>
#include <memory>
#include <vector>

#include "platform/file.h"
#include "platform/file_view.h"
#include "platform/platform.h"
#include "superfile/imageset.h"
#include "superfile/layout.h"
#include "superfile/records.h"
#include "superfile/split.h"

namespace {

int fail(SplitFailure* failure, SplitFailure why) {
    if (failure)
        *failure = why;
    return -1;
}

} // namespace

int sbf_split(const std::string& path, const std::string& workDir, SplitFailure* failure) {
    if (failure)
        *failure = SplitOk;
    if (imageset_clearList(workDir) != 0)
        return fail(failure, SplitWriteFailed);

    // Mapped, not populated: the images go file to file inside the system, so only the
    // pages between them are ever touched here.
    FileView view;
    if (fileview_open(path, &view, false) != 0)
        return fail(failure, SplitCannotOpen);
    const uint8_t* data = view.data;
    size_t size = view.size;

    // The header copy is made before any test, so it shows what was rejected.
    size_t headerBytes = size < SuperfileHeaderSize ? size : SuperfileHeaderSize;
    if (file_writeWhole(path_join(workDir, HeaderCopyName), data, headerBytes) != 0)
        return fail(failure, SplitWriteFailed);
    if (!sbf_leadingTextAccepted(data, size))
        return fail(failure, SplitNotSuperfile);

    // The whole file is checked before the first image is written, so nothing of a
    // damaged file reaches the image set.
    std::vector<SbfRecord> records;
    if (sbf_findRecords(data, size, &records) != 0)
        return fail(failure, SplitDamaged);

    std::vector<uint32_t> addresses;
    addresses.reserve(records.size());
    for (const SbfRecord& record : records) {
        if (fileview_writeRange(view, record.offset, record.length,
                                imageset_imagePath(workDir, record.address)) != 0)
            return fail(failure, SplitWriteFailed);
        addresses.push_back(record.address);
    }
    if (imageset_writeList(workDir, addresses) != 0)
        return fail(failure, SplitWriteFailed);
    return 0;
}
