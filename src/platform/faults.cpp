// SPDX-License-Identifier: MIT
// Zero-filled memory for every backend, counted so that tests can see every block come back, and
// the faults tests ask for: the k-th allocation or the k-th file operation fails as it would on a
// machine out of memory or with a full disk. Nothing fails until a test asks for it.
#include <algorithm>
#include <cstdlib>

#include "backend.h"
#include "glyph13/files.h"

namespace {

long allocation_calls = 0;
long allocations = 0;
long releases = 0;
long unknown_releases = 0;
long failing_allocation = -1;
// The blocks handed out and not given back, kept without allocating, so that a machine short of
// memory fails the editor's own allocation and nothing else. The editor holds 259 at most.
constexpr size_t most_live_blocks = 1024;
void* live_blocks[most_live_blocks];
size_t live_count = 0;
long file_operations = 0;
long failing_file_operation = -1;

bool file_operation_fails() { return file_operations++ == failing_file_operation; }

}  // namespace

void faults_reset() {
  allocation_calls = allocations = releases = unknown_releases = 0;
  failing_allocation = -1;
  live_count = 0;
  file_operations = 0;
  failing_file_operation = -1;
  set_file_fault_check(file_operation_fails);
}

void faults_fail_allocation(long index) { failing_allocation = allocation_calls + index; }
long faults_allocations() { return allocations; }
long faults_releases() { return releases; }
long faults_unknown_releases() { return unknown_releases; }
void faults_fail_file_operation(long index) { failing_file_operation = file_operations + index; }
long faults_file_operations() { return file_operations; }

// Null when the memory is used up, and also when most_live_blocks blocks are out, as a full heap would.
void* allocate_zeroed(size_t count, size_t size) {
  if (allocation_calls++ == failing_allocation || live_count == most_live_blocks) return nullptr;
  void* block = std::calloc(count, size);
  if (block == nullptr) return nullptr;
  ++allocations;
  live_blocks[live_count++] = block;
  return block;
}

void release(void* block) {
  ++releases;
  void** end = live_blocks + live_count;
  void** found = std::find(live_blocks, end, block);
  if (found == end) {
    ++unknown_releases;
  } else {
    *found = live_blocks[--live_count];
  }
  std::free(block);
}
