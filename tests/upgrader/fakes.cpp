/*
 * Installs a test's host and recording UI for the scope's lifetime, resetting the configuration on
 * entry and exit, and turns the frames the simulated module received into short words for
 * comparison.
 */
#include "fakes.h"

#include "atconfig.h"

// The port is set after Reset, and the previous UI is kept so the destructor can put it back.
FakeScope::FakeScope(FakeHost &host, AtUpgradeUI &ui) : mPlatform(&host), mpOldUi(gUpgradeUI)
{
    gAtConfig.Reset();
    gAtConfig.SetComPort(1);
    gUpgradeUI = &ui;
}

FakeScope::~FakeScope()
{
    gUpgradeUI = mpOldUi;
    gAtConfig.Reset();
}

namespace {

// Reads the four bytes from i on as a little-endian 32-bit value; the caller must make sure they
// exist.
uint32_t U32At(const std::vector<uint8_t> &a, size_t i)
{
    return (uint32_t)a[i] | ((uint32_t)a[i + 1] << 8) | ((uint32_t)a[i + 2] << 16) | ((uint32_t)a[i + 3] << 24);
}

} // namespace

std::string FrameSummary(const std::vector<SimFrame> &aFrames)
{
    std::string s;
    char a[64];
    for (const SimFrame &f : aFrames)
    {
        const std::vector<uint8_t> &b = f.Bytes;
        switch (b[0])
        {
        case 'w': snprintf(a, sizeof a, "w%x/%u", U32At(b, 1), b[5]); break;
        case 'r': snprintf(a, sizeof a, "r%x/%u", U32At(b, 1), b[5]); break;
        case 'v': snprintf(a, sizeof a, "v%x/%u", U32At(b, 1), U32At(b, 5)); break;
        case 'e': snprintf(a, sizeof a, "e%x", U32At(b, 1)); break;
        case 'd': snprintf(a, sizeof a, "d%zu", b.size() - 2); break;
        case 0x80: snprintf(a, sizeof a, "s"); break;
        default: snprintf(a, sizeof a, "%c", b[0]); break;
        }
        if (!s.empty())
            s += ' ';
        s += a;
    }
    return s;
}
