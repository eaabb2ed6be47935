// Writes the game's sound clips into assets/sounds/ (run after changing the synthesiser):
//   make_sounds [assets folder]   (default: $CP_SOURCE_DIR/assets or the source tree's)
#include <cstdio>
#include <fstream>
#include <string>

#include "content/AssetPath.h"
#include "content/sounds/SoundClips.h"
#include "content/sounds/SoundSynth.h"

// Synthesises, encodes and writes each clip of the table, then the button click, which has an id
// outside the table. With the argument "out", id 5 goes to out/sounds/throw_spear.wav. The stream
// creates files but no folders, so the sounds folder must exist. A failed write is reported and
// counted without stopping the rest, and makes the exit code 1.
int main(int argc, char** argv) {
    auto path = [&](std::string_view file) {
        return argc > 1 ? std::string(argv[1]) + "/" + std::string(file) : content::AssetPath(file);
    };
    int failures = 0;
    auto write = [&](int id, std::string_view file) {
        const auto bytes = content::EncodeWav(content::SynthesizeSound(id));
        std::ofstream out(path(file), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path(file).c_str());
            ++failures;
        }
    };
    for (int id = 0; id < static_cast<int>(content::kSoundClips.size()); ++id)
        write(id, content::kSoundClips[static_cast<size_t>(id)].file);
    write(content::kButtonClickId, content::kButtonClickFile);
    return failures == 0 ? 0 : 1;
}
