// Zero-filled memory for every backend, counted so that tests can see every block come back, and
// the faults tests ask for: the k-th allocation or the k-th file operation fails as it would on a
// machine out of memory or with a full disk. Nothing fails until a test asks for it.
#include <cstdlib>
#include <unordered_set>

#include "backend.h"
#include "files.h"

namespace {

long allocation_calls = 0;
long allocations = 0;
long releases = 0;
long unknown_releases = 0;
long failing_allocation = -1;
std::unordered_set<void*> live_blocks;
long file_operations = 0;
long failing_file_operation = -1;

bool file_operation_fails() { return file_operations++ == failing_file_operation; }

}  // namespace

void faults_reset() {
  allocation_calls = allocations = releases = unknown_releases = 0;
  failing_allocation = -1;
  live_blocks.clear();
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

void* allocate_zeroed(size_t count, size_t size) {
  if (allocation_calls++ == failing_allocation) return nullptr;
  void* block = std::calloc(count, size);
  if (block == nullptr) return nullptr;
  ++allocations;
  live_blocks.insert(block);
  return block;
}

void release(void* block) {
  ++releases;
  if (live_blocks.erase(block) == 0) ++unknown_releases;
  std::free(block);
}
