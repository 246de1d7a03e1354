#include "SignalHandlers.h"

#include <gtest/gtest.h>

// As the programs do at their start: captures are mapped wherever a read lease allows.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    corvane::installCaptureSignalHandlers();
    return RUN_ALL_TESTS();
}
