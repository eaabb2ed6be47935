// Opened with dlopen by DynamicTlsProbe: its thread-local block is allocated on the heap on first use.
#include <cstddef>

thread_local char block[40];

extern "C" __attribute__((visibility("default"))) char* DynamicTlsBlock() { return block; }
extern "C" __attribute__((visibility("default"))) std::size_t DynamicTlsBlockSize() { return sizeof block; }
