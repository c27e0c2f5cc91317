// Byte layout of a superfile and the names of the image set's fixed files.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t SuperfileHeaderSize = 8172;
constexpr size_t RecordCountOffset = 944;
constexpr size_t DescriptorTableOffset = 948;
constexpr size_t DescriptorSize = 28; // an empty block has the same size
constexpr size_t RecordHeaderSize = 17;
constexpr size_t RecordTrailerSize = 12;

// Text fields of the header: offset and content.
constexpr size_t LeadingTextOffset = 0;
constexpr size_t VersionTextOffset = 256;
constexpr size_t SecondVersionTextOffset = 288;
constexpr size_t CreationTimeOffset = 320;
constexpr size_t CreationTimeWidth = 128;
constexpr size_t GeneratorTextOffset = 448;
constexpr size_t FormatByteOffset = 718;
constexpr size_t ThirdVersionTextOffset = 784;

constexpr char SuperfileLeadingText[] = "P2K Superfile";
constexpr size_t SuperfileLeadingTextLength = sizeof SuperfileLeadingText - 1;

// Loader group table inside the RAM loader image: one 8-byte entry per CG1..CG18.
constexpr size_t LoaderGroupTableOffset = 256;
constexpr size_t LoaderGroupEntrySize = 8;
constexpr int LoaderGroupEntryCount = 18;
constexpr size_t LoaderMinimumSize =
    LoaderGroupTableOffset + LoaderGroupEntrySize * LoaderGroupEntryCount; // 400

constexpr uint32_t LoaderAddress = 0x08000000;
constexpr uint32_t LoaderLastAddress = 0x08018FFF;

// Files of the image set.
constexpr char ImageListName[] = "CodeGroups.dat";
constexpr char HeaderCopyName[] = "header.smg";
constexpr char LoaderFileName[] = "Default.ldr";
