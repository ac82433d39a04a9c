// Loading the generated glTF cube (JSON + external buffer) and GLB head through the model loaders.

#include "loaders/model_data.h"

#include <ModelFiles.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Owns a fresh temporary folder that holds the three generated model files for one benchmark run,
// and deletes the folder with all its contents on destruction.
struct Folder {
    Folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "halix-model-bench-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so pattern becomes the created folder's name.
        // Without that folder nothing can be loaded.
        if (mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        path = pattern + "/";
        // The cube's JSON is given the buffer name Cube.bin, which is written beside it in the
        // same folder.
        write("Cube.glt", Halix::LayerData::makeCubeGltf("Cube.bin"));
        write("Cube.bin", Halix::LayerData::makeCubeBin());
        write("head.glb", Halix::LayerData::makeHeadGlb());
    }
    ~Folder() { std::filesystem::remove_all(path); }
    void write(const std::string& name, const Halix::LayerData::Bytes& bytes)
    {
        std::ofstream(path + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                           std::streamsize(bytes.size()));
    }
    std::string path;
};

void loadFile(benchmark::State& state, const char* name)
{
    // Built before the loop so that writing the files is not timed; only loadModelFile runs in
    // each iteration.
    const Folder folder;
    const Halix::UString file((folder.path + name).c_str());
    for (auto _ : state) {
        Halix::loaders::ModelData model = Halix::loaders::loadModelFile(file);
        benchmark::DoNotOptimize(model.meshes.data());
    }
}

void BM_LoadGeneratedGltfCube(benchmark::State& state)
{
    loadFile(state, "Cube.glt");
}
BENCHMARK(BM_LoadGeneratedGltfCube);

void BM_LoadGeneratedGlbHead(benchmark::State& state)
{
    loadFile(state, "head.glb");
}
BENCHMARK(BM_LoadGeneratedGlbHead);

} // namespace
