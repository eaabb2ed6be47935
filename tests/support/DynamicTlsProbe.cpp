// The leak check at exit with a dlopen'ed module's TLS block on the heap at a page's 16th byte. There the
// leak checker of GCC 12 takes the sanitizer's own chunk header for the C library's header of a TLS block
// and scans the range it reads from it, which crashes the check ("Tracer caught signal 11"). The game's GL
// libraries put their blocks there now and then, so the sanitizer suite turns that guess off
// (intercept_tls_get_addr=0); the block is still scanned, reached from the thread's table of blocks.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s MODULE\n", argv[0]);
        return 2;
    }
    void* module = dlopen(argv[1], RTLD_NOW);
    if (!module) {
        std::fprintf(stderr, "dlopen: %s\n", dlerror());
        return 2;
    }
    auto block = reinterpret_cast<char* (*)()>(dlsym(module, "DynamicTlsBlock"));
    auto blockSize = reinterpret_cast<std::size_t (*)()>(dlsym(module, "DynamicTlsBlockSize"));
    if (!block || !blockSize) {
        std::fprintf(stderr, "dlsym: %s\n", dlerror());
        return 2;
    }
    // With the quarantine off (the test's ASAN_OPTIONS) a freed chunk is the next one of its size: free
    // one at a page's 16th byte and let the TLS block, of the same size, take it.
    const std::size_t size = blockSize();
    std::vector<void*> held;
    for (int i = 0; i < 1 << 16; ++i) {
        void* p = std::malloc(size);
        if (reinterpret_cast<std::uintptr_t>(p) % 4096 == 16) {
            std::free(p);
            break;
        }
        held.push_back(p);
    }
    char* tls = block();
    if (reinterpret_cast<std::uintptr_t>(tls) % 4096 != 16) {
        std::fprintf(stderr, "the TLS block is at %p, not at a page's 16th byte: nothing was checked\n",
                     static_cast<void*>(tls));
        return 2;
    }
    // A block reached only from the TLS block is not a leak.
    void* kept = std::malloc(77);
    std::memcpy(tls, &kept, sizeof kept);
    kept = nullptr;
    for (void* p : held) std::free(p);
    std::printf("TLS block at %p\n", static_cast<void*>(tls));
    return 0;
}
