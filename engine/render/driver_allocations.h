#pragma once
// The GL driver (and its shader compiler) keeps allocations until the process ends. In
// sanitizer builds, allocations made inside a DriverAllocations scope are left out of the
// leak report, so the leak checker judges only our own code.

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
namespace engine {
struct DriverAllocations {
  DriverAllocations() { __lsan_disable(); }
  ~DriverAllocations() { __lsan_enable(); }
  DriverAllocations(const DriverAllocations&) = delete;
  DriverAllocations& operator=(const DriverAllocations&) = delete;
};
}  // namespace engine
#else
namespace engine {
struct DriverAllocations {
  DriverAllocations() {}
};
}  // namespace engine
#endif
