// Replaces the global operator new of the process: the refdll library resolves
// its allocations to these, so the switches reach its allocations too.

#include "support/allocation.h"

#include <cstdlib>
#include <new>

namespace support {

bool fail_nothrow_new = false;
bool fail_throwing_new = false;

}  // namespace support

void* operator new(std::size_t size) {
  void* memory = support::fail_throwing_new ? nullptr : std::malloc(size != 0 ? size : 1);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return support::fail_nothrow_new ? nullptr : std::malloc(size != 0 ? size : 1);
}

void* operator new[](std::size_t size) { return operator new(size); }

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return operator new(size, tag);
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete(void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, const std::nothrow_t&) noexcept { std::free(memory); }
