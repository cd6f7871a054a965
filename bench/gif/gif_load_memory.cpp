// Loads a GIF file with the block codec, or with --display the display
// class, and prints what it holds. Run it under /usr/bin/time -v to see the
// peak memory a file costs beside its size.
#include "gif/GIFImage.h"
#include "gif/KitGIFImage.h"

#include <cstdio>
#include <cstring>
#include <exception>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: gif_load_memory [--display] FILE.gif\n");
        return 2;
    }
    const bool display = argc > 2 && std::strcmp(argv[1], "--display") == 0;
    const char* file = argv[argc - 1];
    try {
        if (display) {
            cb::gif::TKitGIFImage img;
            img.LoadFromFile(file);
            std::size_t blocks = 0;
            for (int i = 0; i < img.FrameCount(); ++i) blocks += img.FrameAt(i).Extensions().size();
            std::printf("%d frames, %zu extension blocks, %zu comment lines\n", img.FrameCount(), blocks,
                        img.Comment().size());
        } else {
            cb::gif::TGIFImage img;
            img.LoadFromFile(file);
            std::size_t blocks = 0;
            for (int i = 0; i < img.FrameCount(); ++i) blocks += img.Frame(i).Extensions().size();
            std::printf("%d frames, %zu extension blocks\n", img.FrameCount(), blocks);
        }
    } catch (const std::exception& e) {
        std::printf("refused: %s\n", e.what());
    }
    return 0;
}
