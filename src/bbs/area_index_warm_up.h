#pragma once

#include "bbs/file_areas.h"
#include "format/heap.h"
#include "pc/machine.h"

namespace bbs {

// While the door waits for the caller, reads ahead the directory index of
// every loaded area, a slice at a time in the machine's idle work. The first
// download by name, duplicate check or name search must know that no name of
// any area matches, whatever its case: with the indexes read ahead it costs
// what a later one costs, instead of a read of every area directory while the
// caller waits. Each directory once, in area order; areas sharing a directory
// read it once.
void WarmAreaIndexesWhileIdle(pc::Machine& machine, format::Heap& heap, const FileAreaTable& table);

}  // namespace bbs
