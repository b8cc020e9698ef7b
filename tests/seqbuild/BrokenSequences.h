#pragma once

#include "ecg/EcgTestBench.h"
#include "seqbuild/SeqRLPrms.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace seqbuild_test {

// A good sequence broken by hand, and the one log line its check must give.
struct BrokenSequence {
    const char* what;
    std::function<void(std::vector<SeqRLPrms>&)> breakIt;
    std::wstring error;
};

// Each broken copy of good is refused by check with its own line, once.
template <typename Check>
void expectEachFaultNamed(const std::vector<SeqRLPrms>& good, const std::vector<BrokenSequence>& cases, Check check)
{
    for (const BrokenSequence& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SeqRLPrms> broken = good;
        c.breakIt(broken);
        LogCapture log;
        EXPECT_FALSE(check(broken));
        EXPECT_EQ(countLines(log.stop(), c.error), 1);
    }
}

} // namespace seqbuild_test
