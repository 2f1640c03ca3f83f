// The boot loader's byte protocol against the simulated module: sync and
// open, reply checks, waits, close.

#include <gtest/gtest.h>

#include "bootldrmodels.h"
#include "fakes.h"
#include "uimessages.h"

namespace {

// Reaches the frame senders that the flash operations use.
class ProbeLoader : public TBootLdrQA100
{
public:
    using TBootLdrAtmel91::SendQuery;
};

// Each test gets its own Rig and ProbeLoader. The Rig's flash is 16 sectors of 0x1000 from address
// 0, and its module answers to the QA100 platform id. The rig is declared first, so it is built
// before the loader and destroyed after it.
struct ProtocolTest : ::testing::Test
{
    Rig rig{ 0, 0x1000, 16, PLATFORMID_QA100 };
    ProbeLoader ldr;
};

TEST_F(ProtocolTest, OpenSynchronisesAndShowsTheLoaderVersion)
{
    // The version the module reports shows up verbatim in the sync message and in VersionMajor and
    // VersionMinor.
    rig.Module.SetVersion(3, 7);
    ASSERT_EQ(ldr.Open(), 0);
    EXPECT_TRUE(rig.Ui.Has("Synchonised with device (Bootloader Version 3.7 or newer)"));
    EXPECT_EQ(FrameSummary(rig.Module.Frames()), "s a");
    EXPECT_EQ(ldr.VersionMajor, 3);
    EXPECT_EQ(ldr.VersionMinor, 7);
    // The only text ever sent outside frames is the loader request.
    EXPECT_EQ(std::vector<UI8>(rig.Host.Wire.begin(), rig.Host.Wire.end()), (std::vector<UI8>{ 0x80, 'a' }));
}

// A sync that goes wrong fails each of the three tries the same way.
struct SyncCase
{
    const char *Name;
    std::vector<uint8_t> Reply;
    UI16 Result;
    // Null means that case prints no reason line of its own, only the retry lines.
    const char *Message;   // printed by each try, or null
};

TEST_F(ProtocolTest, SyncRepliesThatFailTheOpen)
{
    // Either a lone ACK or no reply at all leaves the sync waiting until its timeout. Fourteen
    // bytes starting with ACK or DATA instead fail at once with ZUF_NOT_ATS and name the letter
    // that came.
    const SyncCase aCases[] = {
        { "one ACK byte", { 'a' }, ZUF_RESP_TIMEOUT, nullptr },
        { "14 bytes beginning with ACK", std::vector<uint8_t>(14, 'a'), ZUF_NOT_ATS, "Unexpected ACK" },
        { "14 bytes of DATA", std::vector<uint8_t>(14, 'd'), ZUF_NOT_ATS, "Unexpected DATA" },
        { "nothing", {}, ZUF_RESP_TIMEOUT, nullptr },
    };
    for (const SyncCase &c : aCases)
    {
        SCOPED_TRACE(c.Name);
        // Each case builds its own rig and loader, so its fault, UI lines and clock start fresh;
        // the fixture's rig is not used here.
        Rig r{ 0, 0x1000, 16, PLATFORMID_QA100 };
        r.Module.SetFault(SimFault::Raw, 0x80, 0, 0, -1, c.Reply);
        TBootLdrQA100 l;
        UI32 nStart = r.Host.Now;
        EXPECT_EQ(l.Open(), c.Result);
        EXPECT_EQ(r.Ui.CountOf("Failed to synchronise with the device, retrying..."), 3);
        if (c.Message)
        {
            EXPECT_EQ(r.Ui.CountOf(c.Message), 3);
        }
        EXPECT_TRUE(r.Ui.Has("Failed to initiate flash program mode"));
        EXPECT_EQ(r.Ui.Lines.back().Text, "Module failed to enter program flash mode");
        if (c.Result == ZUF_RESP_TIMEOUT)
        {
            // A timeout costs at least one full 2000 ms reply wait per try, so three tries take at
            // least 6000 ms.
            EXPECT_GE(r.Host.Now - nStart, 3u * 2000u);
        }
        // Every wait blocked between looks: a spinning one would pump
        // thousands of times in a row without blocking.
        EXPECT_LE(r.Host.MaxUnblockedPumps, 3);
    }
}

TEST_F(ProtocolTest, UnexpectedRepliesAreReportedAndFailTheCommand)
{
    struct Case
    {
        SimFault Fault;
        uint8_t Code;
        UI16 Result;
        const char *Message;
        std::vector<uint8_t> Raw = {};
    };
    // Fail codes 1 to 5 map to named loader errors, while 0 and 9 fall back to "Unknown error". A
    // raw 'b' is read as ATS and 'd' as DATA. An unknown 'x' fails with no reason line, just as
    // silence does.
    const Case aCases[] = {
        { SimFault::Fail, 3, ZUF_NOT_ACK, "BOOT LOADER ERROR: Flash Erase Sector Error" },
        { SimFault::Fail, 1, ZUF_NOT_ACK, "BOOT LOADER ERROR: Flash Write Error" },
        { SimFault::Fail, 2, ZUF_NOT_ACK, "BOOT LOADER ERROR: Flash Read Error" },
        { SimFault::Fail, 4, ZUF_NOT_ACK, "BOOT LOADER ERROR: Unrecognised command" },
        { SimFault::Fail, 5, ZUF_NOT_ACK, "BOOT LOADER ERROR: Platform ID mismatch" },
        { SimFault::Fail, 9, ZUF_NOT_ACK, "BOOT LOADER ERROR: Unknown error" },
        { SimFault::Fail, 0, ZUF_NOT_ACK, "BOOT LOADER ERROR: Unknown error" },
        { SimFault::Nack, 0, ZUF_NOT_ACK, "Unexpected NACK" },
        { SimFault::Silent, 0, ZUF_RESP_TIMEOUT, nullptr },
        { SimFault::Raw, 0, ZUF_NOT_ACK, "Unexpected ATS", { 'b' } },
        { SimFault::Raw, 0, ZUF_NOT_ACK, "Unexpected DATA", { 'd' } },
        { SimFault::Raw, 0, ZUF_NOT_ACK, nullptr, { 'x' } },
    };
    ASSERT_EQ(ldr.Open(), 0);
    // Erase needs a registered bank and a sector map, here one bank of 0x10000 bytes in 16 sectors
    // of 0x1000.
    ASSERT_EQ(ldr.RegisterBank(0, 0, 1, 0x10000, 0), 0);
    const TSectorMapItem map[] = { { 16, 0x1000 } };
    ASSERT_EQ(ldr.SetSectorMap(map, 1), 0);
    for (const Case &c : aCases)
    {
        SCOPED_TRACE(c.Message ? c.Message : "silent");
        // The fault hits the next erase command ('e'), and each case installs a new one.
        rig.Module.SetFault(c.Fault, 'e', c.Code, 0, 1, c.Raw);
        size_t nLines = rig.Ui.Lines.size();
        EXPECT_EQ(ldr.Erase(0, 1), c.Result);
        // "Erasing..." always comes first. A reason adds a second line, while the silent and
        // unknown-letter cases add nothing more.
        ASSERT_EQ(rig.Ui.Lines.size(), nLines + (c.Message ? 2 : 1));
        EXPECT_EQ(rig.Ui.Lines[nLines].Text, "Erasing...");
        if (c.Message)
        {
            EXPECT_EQ(rig.Ui.Lines.back().Text, c.Message);
            EXPECT_EQ(rig.Ui.Lines.back().Class, UICLASS_RED);
        }
        // Bar 1 is hidden again even after a failed erase.
        EXPECT_FALSE(rig.Ui.Bar1Visible);
    }
}

TEST_F(ProtocolTest, ReadReplySumIsChecked)
{
    ASSERT_EQ(ldr.Open(), 0);
    ASSERT_EQ(ldr.RegisterBank(0, 0, 1, 0x10000, 0), 0);
    const UI8 data[1] = { 0x42 };
    // One byte at an even offset: write setup, 2-byte read, packet.
    rig.Module.SetFault(SimFault::Raw, 'r', 0, 0, 1, { 'd', 0x10, 0xF5, 0x05 });
    EXPECT_EQ(ldr.WriteData(data, 0x20, 1), 0);
    EXPECT_EQ(rig.Module.Flash()[0x21], 0xF5);   // the byte the read gave back
    rig.Module.SetFault(SimFault::Raw, 'r', 0, 0, 1, { 'd', 0x10, 0xF5, 0x06 });
    EXPECT_EQ(ldr.WriteData(data, 0x40, 1), ZUF_CHECKSUM_ERROR);
    rig.Module.SetFault(SimFault::BadReadSum, 'r');
    EXPECT_EQ(ldr.WriteData(data, 0x60, 1), ZUF_CHECKSUM_ERROR);
    rig.Module.SetFault(SimFault::Raw, 'r', 0, 0, 1, { 'a', 0, 0, 0 });
    // An ACK where DATA is expected fails with ZUF_NOT_DATA rather than a checksum error.
    EXPECT_EQ(ldr.WriteData(data, 0x80, 1), ZUF_NOT_DATA);
    EXPECT_EQ(rig.Ui.Lines.back().Text, "Unexpected ACK");
}

TEST_F(ProtocolTest, QueryFrameAndReply)
{
    ASSERT_EQ(ldr.Open(), 0);
    rig.Module.SetQueryText("abc");
    rig.Module.ClearFrames();
    const UI32 values[2] = { 1, 2 };
    EXPECT_EQ(ldr.Query(0x10, values, 2), 0);
    EXPECT_TRUE(rig.Ui.Has("Query: id=0x10 [0]=0x1 [1]=0x2 "));
    EXPECT_TRUE(rig.Ui.Has("QueryResp:= abc"));
    ASSERT_EQ(rig.Module.Frames().size(), 1u);
    // The frame is 'q', the id as 4 little-endian bytes, a count byte, then each value as 4
    // little-endian bytes.
    EXPECT_EQ(rig.Module.Frames()[0].Bytes,
              (std::vector<uint8_t>{ 'q', 0x10, 0, 0, 0, 2, 1, 0, 0, 0, 2, 0, 0, 0 }));

    // More than 62 values: 62 go out.
    std::vector<UI32> many(70, 7);
    rig.Module.ClearFrames();
    EXPECT_EQ(ldr.SendQuery(ldr.Banks[0], 0x20, many.data(), 70), 0);
    ASSERT_EQ(rig.Module.Frames().size(), 1u);
    // 6 header bytes plus 4 bytes for each of the 62 values sent: 6 + 248 = 254.
    EXPECT_EQ(rig.Module.Frames()[0].Bytes.size(), 6u + 4u * 62u);
    EXPECT_EQ(rig.Module.Frames()[0].Bytes[5], 62);

    // A failed query shows no answer and lets the upgrade go on.
    rig.Module.SetFault(SimFault::Raw, 'q', 0, 0, 1, { 'x', 0 });
    size_t nLines = rig.Ui.Lines.size();
    EXPECT_EQ(ldr.Query(0x10, values, 2), 0);
    // One line is added, where a successful query printed both a request line and an answer line.
    EXPECT_EQ(rig.Ui.Lines.size(), nLines + 1);
}

TEST_F(ProtocolTest, RepliesLongerThanTheReceiveBufferAreClamped)
{
    ASSERT_EQ(ldr.Open(), 0);
    // The reply is 40000 bytes: 'q', a length of 3, then 'z's. Only the three announced bytes
    // become the answer text, and RxCount stays within the buffer size.
    std::vector<uint8_t> huge(40000, 'z');
    huge[0] = 'q';
    huge[1] = 3;
    rig.Module.SetFault(SimFault::Raw, 'q', 0, 0, 1, huge);
    const UI32 values[2] = { 0, 0 };
    EXPECT_EQ(ldr.Query(1, values, 2), 0);
    EXPECT_TRUE(rig.Ui.Has("QueryResp:= zzz"));
    EXPECT_LE(ldr.RxCount, BOOTLDR_BUFFER_SIZE);
}

TEST_F(ProtocolTest, StrayBytesBeforeACommandAreDiscarded)
{
    // The sync's ACK comes with two bytes too many.
    rig.Module.SetFault(SimFault::Raw, 'a', 0, 0, 1, { 'a', 'n', 'n' });
    ASSERT_EQ(ldr.Open(), 0);
    // This succeeds only if the two stray 'n' bytes were dropped before the 'p' frame, instead of
    // being read as its reply.
    EXPECT_TRUE(ldr.CheckPlatform(PLATFORMID_QA100));
}

TEST_F(ProtocolTest, ClosingTheWindowEndsAReplyWaitButNotTheFixedWaits)
{
    ASSERT_EQ(ldr.Open(), 0);
    rig.Module.SetFault(SimFault::Silent, 'p');
    // Closing the window 10 ms in cuts the platform wait short, well inside its usual 2000 ms.
    rig.Host.CloseAt = rig.Host.Now + 10;
    UI32 nStart = rig.Host.Now;
    EXPECT_FALSE(ldr.CheckPlatform(PLATFORMID_QA100));
    EXPECT_LT(rig.Host.Now - nStart, 100u);

    // Close holds the line break for its full time all the same.
    rig.Host.Events.clear();
    nStart = rig.Host.Now;
    ldr.Close();
    EXPECT_GE(rig.Host.Now - nStart, 1500u);
    EXPECT_EQ(rig.Host.EventText(), "break;unbreak;close;");
    // After Close the loader holds no port.
    EXPECT_FALSE(ldr.Port);
}

TEST_F(ProtocolTest, PortThatCannotBeOpenedFailsAtOnce)
{
    // Only the very first opening fails. Open returns ZUF_COMPORT_OPENFAIL without sending a
    // single frame.
    rig.Host.OpenFailures = 1;
    EXPECT_EQ(ldr.Open(), ZUF_COMPORT_OPENFAIL);
    EXPECT_TRUE(rig.Module.Frames().empty());
}

} // namespace
