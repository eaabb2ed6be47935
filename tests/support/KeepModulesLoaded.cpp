// Preloaded into the GL tests of the sanitizer build: dlclose does nothing, so every shared library stays
// mapped until the leak check. The GL driver (Mesa's swrast_dri.so) is unloaded at exit while blocks it
// allocated are still held by its globals; once it is gone those blocks show as leaks of an unknown
// module that no suppression can name. Kept loaded, the driver's globals still reach them, and anything
// else it leaks carries its library's name.
extern "C" __attribute__((visibility("default"))) int dlclose(void*) { return 0; }
