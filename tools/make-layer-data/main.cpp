// Writes the graphics layer's generated data files below the data folder given as the only
// argument: textures/fallback.png (64 x 64, magenta and black squares of 8 pixels), shown for
// every texture that fails to load.

#include <Halix/Image/Image.h>
#include <Halix/System/ExceptionInterface.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace {

bool makeFolder(const std::string& path)
{
    return mkdir(path.c_str(), 0777) == 0 || errno == EEXIST;
}

void writeFallback(const std::string& dataFolder)
{
    Halix::Image image;
    image.create(64, 64, true, Halix::AspectRatio(), Halix::RgbaColorf(0.0f, 0.0f, 0.0f, 1.0f));
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (((x / 8) + (y / 8)) % 2 == 0) {
                image.setPixel(x, y, Halix::RgbaColorf(1.0f, 0.0f, 1.0f, 1.0f));
            }
        }
    }
    image.saveToFile((dataFolder + "/textures/fallback.png").c_str(), Halix::ImageSaveFormat::Png, false);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-layer-data <data folder>\n");
        return 2;
    }
    const std::string dataFolder = argv[1];
    if (!makeFolder(dataFolder) || !makeFolder(dataFolder + "/textures")) {
        std::fprintf(stderr, "make-layer-data: cannot create folders below \"%s\"\n", dataFolder.c_str());
        return 1;
    }
    try {
        writeFallback(dataFolder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-layer-data: %s\n", e.what());
        return 1;
    }
    return 0;
}
