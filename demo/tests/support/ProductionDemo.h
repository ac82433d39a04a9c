#pragma once

// The productions' demo files recorded by the program itself: the first second of one of them
// records 30 frames (they run at 30 frames per second), exits with 0 and logs no ERROR line; the
// first and the last frame can be checked for what they show.

#include "support/ProductionFolder.h"
#include "support/RunProgram.h"
#include "support/TestAudio.h"

#include <Halix/Image/Image.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace Halix::TestAudio {

// `production` names demo/data/<production>.json. `checkFrame`, when given, runs on frames 1 and
// 30 with the frame's number.
inline void expectRecordsThirtyFrames(const std::string& production,
                                      const std::function<void(const Image&, int)>& checkFrame = {})
{
    ScratchFolder folder;
    const std::string recordDir = folder.file("rec");
    const RunResult run = recordProduction(production, 30, recordDir, folder);
    ASSERT_TRUE(run.exited) << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(listFolder(recordDir).size(), 30u);
    EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
    if (!checkFrame) {
        return;
    }
    for (const int frame : {1, 30}) {
        char name[32];
        std::snprintf(name, sizeof(name), "/frame-%08d.png", frame);
        Image image;
        ASSERT_TRUE(image.createFromFile((recordDir + name).c_str(), false, AspectRatio())) << name;
        SCOPED_TRACE(production + " frame " + std::to_string(frame));
        checkFrame(image, frame);
    }
}

} // namespace Halix::TestAudio
