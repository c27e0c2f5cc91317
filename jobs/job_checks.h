// Checks a job makes before it waits for the phone, each with its message.
#pragma once
#include <string>

// The block size must be one the Options offer (BlockSizeChoices), as --block-size is.
// 0, or -1 after the message.
int job_checkBlockSize(int blockSize);
// Paths the job uses must fit what the system takes (path_maxLength). 0, or -1 after the
// message naming the path.
int job_checkPath(const std::string& path);
