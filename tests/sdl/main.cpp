// The window's tests draw offscreen unless told otherwise (SDL_VIDEODRIVER=x11 shows them), and
// their sound goes to a wave file (wave_output.h), never to the machine's speakers.
#include <cstdlib>

#include <gtest/gtest.h>

#include "wave_output.h"

int main(int argc, char** argv) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    WaveOutput::Shared();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
