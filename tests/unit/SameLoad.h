#pragma once

#include "CaptureReader.h"

#include <gtest/gtest.h>

namespace corvane {

// Two load results agree in everything they hand on to the window, the report and the next
// load. (Not in doubledLineEnds: that note on a table without rows looks at the line after an
// empty one, which a part of a capture may not hold yet.)
inline void expectSameLoad(const LoadResult& a, const LoadResult& b)
{
    EXPECT_EQ(a.outcome, b.outcome);
    EXPECT_EQ(a.headerLine, b.headerLine);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.opticalOffset, b.opticalOffset);
    EXPECT_EQ(a.opticalSource, b.opticalSource);
    EXPECT_EQ(a.opticalToken, b.opticalToken);
    EXPECT_EQ(a.opticalLine, b.opticalLine);
    EXPECT_EQ(a.scrollLines, b.scrollLines);
    EXPECT_EQ(a.error.has_value(), b.error.has_value());
    if (a.error && b.error) {
        EXPECT_EQ(a.error->message(), b.error->message());
    }
}

} // namespace corvane
