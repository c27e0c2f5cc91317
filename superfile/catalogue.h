// The fixed memory layout of the code groups, the selection of one backup,
// and the code-group map block that the update sends before the first group.
#pragma once
#include <cstdint>

struct CodeGroup {
    int number;        // 0 for the RAM loader, 1..18 for CG1..CG18
    uint32_t start;    // first address
    uint32_t size;     // bytes; start 0 and size 0 mark an undefined group
    const char* label; // list label of an offered group, else nullptr
};

constexpr int CodeGroupCount = 19; // RAM loader and CG1..CG18
constexpr int OfferedRowCount = 8;

// Indexed by group number.
extern const CodeGroup CodeGroupCatalogue[CodeGroupCount];

// Group numbers of the code-group list's rows, in row order.
extern const int OfferedGroups[OfferedRowCount];

// 0 on success with *out set; -1 for a number outside 0..18 or an undefined group.
int catalogue_lookup(int number, CodeGroup* out);
// The code group (1..18) whose image begins at address, or -1: the one look-up of which
// group an image or a read-out is.
int catalogue_groupAt(uint32_t address);
// Row of an offered group, or -1.
int catalogue_rowOfGroup(int number);
// Last address (start + size - 1) and list end (start + size) of a group.
uint32_t catalogue_lastAddress(const CodeGroup& group);
uint32_t catalogue_endAddress(const CodeGroup& group);

// Flags for groups 1..18; index 0 is unused.
struct CodeGroupSelection {
    bool flags[CodeGroupCount];
};

void selection_clear(CodeGroupSelection* selection);
// -1 for a number outside 1..18.
int selection_set(CodeGroupSelection* selection, int number);
bool selection_test(const CodeGroupSelection* selection, int number);
int selection_count(const CodeGroupSelection* selection);

constexpr int CodeGroupMapBlockSize = 195;
extern const uint8_t CodeGroupMapBlock[CodeGroupMapBlockSize];
