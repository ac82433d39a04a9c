#pragma once

// The productions' demo files recorded by the program itself: the first second of one of them
// records 30 frames (they run at 30 frames per second), exits with 0 and logs no ERROR line.

#include "support/ProductionFolder.h"
#include "support/RunProgram.h"
#include "support/TestAudio.h"

#include <gtest/gtest.h>

#include <string>

namespace Halix::TestAudio {

// `production` names demo/data/<production>.json.
inline void expectRecordsThirtyFrames(const std::string& production)
{
    ScratchFolder folder;
    const std::string recordDir = folder.file("rec");
    const RunResult run = recordProduction(production, 30, recordDir, folder);
    ASSERT_TRUE(run.exited) << run.err;
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(listFolder(recordDir).size(), 30u);
    EXPECT_EQ(run.out.find("ERROR"), std::string::npos) << run.out;
}

} // namespace Halix::TestAudio
