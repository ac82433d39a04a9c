// A test build of the player with one more effect, "test.slow", whose steps take as long as its
// params say: "createMs" in its create (which first makes the file "creating" in the working
// folder, so that a test knows the demo is being made), "frameMs" in each frame it draws after
// the first (each first writes its number, from 1, to the file "drawing", so that a test knows
// which frame is in hand). It stands for the parts and the frame sizes that take seconds on a
// software rasteriser or a busy machine.
//
//   halixdemo-slow-probe [player options]

#include <Halix/Tavorin/Player/DemoPart.h>
#include <Halix/Tavorin/Player/DemoPartFactory.h>
#include <Halix/Tavorin/TavorinMain.h>

#include <chrono>
#include <fstream>
#include <thread>

namespace Halix {

class SlowPart : public DemoPart {
public:
    SlowPart(const DemoPaths* paths, const JsonPath& partJson, int jsonOrder, double startOffset, int priorityOffset)
        : DemoPart(paths, partJson, jsonOrder, startOffset, priorityOffset)
    {
        const JsonPath params = partJson.getAttribute("params", false);
        createTime = std::chrono::milliseconds(params.readInt("createMs", false, 0));
        frameTime = std::chrono::milliseconds(params.readInt("frameMs", false, 0));
    }

    ~SlowPart() override { SlowPart::destroy(); }

    void create(IWindowOpengl&) override
    {
        std::ofstream("creating") << "creating\n";
        std::this_thread::sleep_for(createTime);
        created = true;
    }

    void reset(IWindowOpengl&) override {}

    void destroy() override { created = false; }

    bool isCreated() const override { return created; }

    void render(IWindowOpengl&, const FrameTimestamp&) override
    {
        ++drawn;
        if (drawn > 1) {
            std::ofstream("drawing") << drawn << "\n";
            std::this_thread::sleep_for(frameTime);
        }
    }

private:
    std::chrono::milliseconds createTime{0};
    std::chrono::milliseconds frameTime{0};
    bool created = false;
    int drawn = 0;
};

} // namespace Halix

int main(int argc, char** argv)
{
    Halix::DemoPartFactory::instance().creators["test.slow"] =
        [](const Halix::DemoPaths* paths, const Halix::JsonPath& partJson, int jsonOrder, double startOffset,
           int priorityOffset) -> Halix::DemoPart* {
        return new Halix::SlowPart(paths, partJson, jsonOrder, startOffset, priorityOffset);
    };
    return Halix::tavorin_main(argc, argv, "data/tavorin.json", "Tavorin", "Tessul Tavorin");
}
