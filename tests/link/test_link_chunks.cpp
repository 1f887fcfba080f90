/*
 * Runs ReceiveChunks against a scripted port and a firmware line table, and checks what each link
 * mode does with the chunks it reads. In decode mode chunks become filled pool buffers and the
 * packet event is set. In drop mode the buffers go back to the pool, and in terminal mode the text
 * reaches the terminal model. In programming mode each chunk sends one firmware line, up to the q
 * line. The ChunkLoop fixture wires one DecodeState, pool, event and LineTable into a
 * ReceiveTargets, and clears the shared live state, including g_linkMode, before and after every
 * test.
 */
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "link/BthPacketMan.h"
#include "link/DecodeState.h"
#include "link/ProgrammingFeed.h"
#include "link/ReceiveChunks.h"
#include "link/SerialMoval.h"
#include "link/TermTextModel.h"
#include "platform/Event.h"
#include "tests/link/LinkHarness.h"

namespace {

// The decode state's target window; the programming test checks that the completion post names it.
constexpr WindowHandle kView = 0x77;

// Scripted chunks in, written lines out. Once the chunks are used up a read
// gives nothing, with `readError` (and closes the port first when
// `closedByFailedRead`); every write gives `writeError`.
class ScriptedPort : public IReceivePort {
public:
    bool PortOpen() override { return open; }
    // Takes the whole front chunk off the queue but copies at most `capacity` bytes of it, so any
    // excess is discarded with the popped string.
    int32_t ReadChunk(uint8_t* buffer, uint32_t capacity, uint32_t& read) override
    {
        // Zeroed first so an empty or failed read reports no bytes to the caller.
        read = 0;
        if (chunks.empty()) {
            if (readError != kSerialOk && closedByFailedRead)
                open = false;
            return readError;
        }
        const std::string chunk = chunks.front();
        chunks.pop_front();
        read = static_cast<uint32_t>(std::min<std::size_t>(chunk.size(), capacity));
        std::copy(chunk.begin(), chunk.begin() + read, buffer);
        // Counts only reads that delivered a chunk, so three scripted chunks give reads == 3 even
        // though a fourth, empty read ends the loop.
        ++reads;
        // With closeAfterReads == 1 the port reports closed right after the first chunk, which is
        // what StopsWhenThePortCloses relies on; 0 never closes it this way.
        if (closeAfterReads > 0 && reads == closeAfterReads)
            open = false;
        return 0;
    }
    // Each successful write is kept as one string, so tests compare the sent firmware lines one
    // for one.
    int32_t WriteBytes(const void* data, std::size_t length) override
    {
        if (writeError != kSerialOk)
            return writeError;
        written.emplace_back(static_cast<const char*>(data), length);
        return kSerialOk;
    }

    int32_t readError = kSerialOk;
    bool closedByFailedRead = false;
    int32_t writeError = kSerialOk;
    bool open = true;
    int reads = 0;
    int closeAfterReads = 0;
    std::deque<std::string> chunks;
    std::vector<std::string> written;
};

// A firmware table with a cursor: CurrentLine gives an empty view once the cursor reaches the end,
// and AdvanceLine stops there, so `index` never exceeds `lines.size()`.
class LineTable : public IProgrammingFeed {
public:
    std::string_view CurrentLine() const override
    {
        return index < lines.size() ? std::string_view(lines[index]) : std::string_view {};
    }
    void AdvanceLine() override
    {
        if (index < lines.size())
            ++index;
    }
    std::vector<std::string> lines;
    std::size_t index = 0;
};

class ChunkLoop : public ::testing::Test {
protected:
    // Resetting the live state first keeps a mode left by an earlier test from changing what
    // ReceiveChunks does here.
    void SetUp() override
    {
        FreshLiveState();
        decode.poster = &poster;
        decode.targetWindow = kView;
        decode.terminal = &terminal;
        sink.Attach(decode);
        targets.pool = &pool;
        targets.packetEvent = &packetEvent;
        targets.decode = &decode;
        targets.programming = &table;
        // Registered from the same name the receive code uses, so the programming test can compare
        // the posted message with it.
        targets.programmingCompleteMessage = RegisterWindowMessage(kProgrammingCompleteMessage);
    }
    void TearDown() override { FreshLiveState(); }

    // Drains the filled buffers in queue order and releases each one, so afterwards FreeCount
    // shows whether the receive loop still holds any buffer.
    std::vector<std::string> Queued()
    {
        std::vector<std::string> out;
        while (BthPacket* b = pool.GetFilledBuffer()) {
            out.emplace_back(reinterpret_cast<char*>(b->data), b->length);
            pool.ReleaseBuffer(b);
        }
        return out;
    }

    QueuePoster poster;
    CTermTextModel terminal;
    DecodeState decode;
    CBthPacketMan pool;
    CEvent packetEvent;
    LineTable table;
    ReceiveTargets targets;
    LogSink sink;
    ScriptedPort port;
};

// The prefix of every log line checked in this file; lines are compared whole, so it must match
// exactly.
const std::string kTag = "CSerialMoval::OnEvent|";

}  // namespace

TEST_F(ChunkLoop, DecodeModeQueuesEachChunkUntilAReadGivesNothing)
{
    // The 1024-byte chunk checks that a long chunk is queued intact; the read after the third
    // chunk returns nothing and ends the loop.
    port.chunks = {"first", "second", std::string(1024, 'x')};
    ReceiveChunks(port, targets);
    EXPECT_EQ(Queued(), (std::vector<std::string> {"first", "second", std::string(1024, 'x')}));
    EXPECT_TRUE(packetEvent.Wait(0));
    EXPECT_EQ(port.reads, 3);
    EXPECT_EQ(pool.FreeCount(), CBthPacketMan::kBufferCount) << "the empty read's buffer went back";
}

TEST_F(ChunkLoop, WithEveryBufferQueuedTheNextChunkIsLoggedAndDropped)
{
    // Fills every pool buffer; the test then expects "chunk19" last and 21 reads, which fixes
    // kBufferCount at 20: 20 queued chunks plus one read with no buffer left for it.
    for (std::size_t i = 0; i < CBthPacketMan::kBufferCount; ++i)
        port.chunks.push_back("chunk" + std::to_string(i));
    port.chunks.push_back("one too many");
    ReceiveChunks(port, targets);
    const std::vector<std::string> queued = Queued();
    ASSERT_EQ(queued.size(), CBthPacketMan::kBufferCount);
    EXPECT_EQ(queued.back(), "chunk19");
    EXPECT_EQ(port.reads, 21) << "the extra chunk was still read out of the driver";
    // The text a technician searches the log for, exactly as it has always read.
    const std::string exhausted =
        "All Bluetooth Input Packet Buffers in use.  Dump incoming data.  (data processing has slowed - if "
        "prolonged, this can cause a disconnect)";
    EXPECT_GE(sink.Count(kTag + exhausted), 1u);
}

TEST_F(ChunkLoop, DropModeReturnsTheBuffers)
{
    // Set after SetUp, so it holds only for this test.
    g_linkMode = kLinkDrop;
    port.chunks = {"ignored", "also ignored"};
    ReceiveChunks(port, targets);
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(pool.FreeCount(), CBthPacketMan::kBufferCount);
}

TEST_F(ChunkLoop, TerminalModeShowsTheTextInTheTerminal)
{
    g_linkMode = kLinkTerminal;
    port.chunks = {"HR=80\n", "ok"};
    ReceiveChunks(port, targets);
    std::string shown;
    for (const auto& chunk : terminal.Chunks())
        shown += chunk;
    // The chunk's line feed is shown as CR LF, and nothing reaches the pool in this mode.
    EXPECT_EQ(shown, "HR=80\r\nok");
    EXPECT_TRUE(Queued().empty());
}

TEST_F(ChunkLoop, ProgrammingFeedsOneLinePerChunkAndEndsAtTheQLine)
{
    // Programming goes ahead only while the terminal is shown; the next test checks the case where
    // it is not.
    terminal.SetShown(true);
    g_linkMode = kLinkProgramming;
    // Four chunks against a table whose third line is "q\r": chunks one to three each send a line,
    // the q line switches the mode to drop, and the fourth chunk is dropped, so "never\r" is not
    // written.
    table.lines = {"4000\r", "0A1B\r", "q\r", "never\r"};
    port.chunks = {".", ".", ".", "."};
    port.closeAfterReads = 0;
    ReceiveChunks(port, targets);
    EXPECT_EQ(port.written, (std::vector<std::string> {"4000\r", "0A1B\r", "q\r"}));
    EXPECT_EQ(g_linkMode.load(), kLinkDrop) << "after the q line received bytes are dropped";
    // The box is the UI thread's: only a post went out.
    const auto post = poster.Take(0);
    ASSERT_TRUE(post.has_value());
    EXPECT_EQ(post->target, kView);
    EXPECT_EQ(post->message, targets.programmingCompleteMessage);
    EXPECT_FALSE(poster.Take(0).has_value());
}

TEST_F(ChunkLoop, ProgrammingStopsWhenTheTerminalIsClosedOrTheTableEnds)
{
    // The terminal is not shown here, so the first chunk sends nothing, leaves the cursor at 0 and
    // puts the mode back to decode.
    g_linkMode = kLinkProgramming;
    table.lines = {"4000\r"};
    port.chunks = {"."};
    ReceiveChunks(port, targets);
    EXPECT_TRUE(port.written.empty()) << "no line goes out once the terminal is gone";
    EXPECT_EQ(g_linkMode.load(), kLinkDecode);

    terminal.SetShown(true);
    g_linkMode = kLinkProgramming;
    // Three chunks: the first sends "4000\r" and moves the cursor to 1, the second finds no line,
    // logs that once and switches to drop, and the third is dropped.
    port.chunks = {".", ".", "."};
    ReceiveChunks(port, targets);
    EXPECT_EQ(port.written, (std::vector<std::string> {"4000\r"}));
    EXPECT_EQ(table.index, 1u) << "the index never passes the table's end";
    EXPECT_EQ(g_linkMode.load(), kLinkDrop);
    EXPECT_EQ(sink.Count(kTag + "Programming stopped: no firmware line left to send."), 1u);
}

TEST_F(ChunkLoop, AFailedReadOrFirmwareLineStopsAndIsLoggedOnce)
{
    const std::string readFailed = kTag + "Reading the port failed (The serial device is not working.)";
    const std::string lineFailed =
        kTag + "Programming stopped: the firmware line could not be sent (The operation timed out.)";
    struct Case {
        const char* name;
        int mode;
        std::vector<std::string> lines;               // the firmware table
        std::vector<std::deque<std::string>> calls;   // the chunks of each listener call
        int32_t readError;                            // of the read after the chunks
        bool closedByFailedRead;
        int32_t writeError;
        std::vector<std::string> queued;
        int modeAfter;
        std::size_t lineIndex;
        std::vector<std::string> logged;
    };
    // Each case runs one ReceiveChunks per entry of `calls`, and readError applies to the read
    // after that call's chunks run out. Worked through "read fails": call one queues "a" and logs
    // the failure, call two fails again with the error already logged, and call three's good read
    // of "b" makes the next failure loggable, so it is logged twice in all.
    const Case cases[] = {
        // Logged once while it lasts; after a good read a failure is news again.
        {"read fails", kLinkDecode, {}, {{"a"}, {}, {"b"}}, kSerialDeviceFailure, false, kSerialOk,
         {"a", "b"}, kLinkDecode, 0, {readFailed, readFailed}},
        {"read cut short by Close", kLinkDecode, {}, {{"a"}}, kSerialAborted, true, kSerialOk,
         {"a"}, kLinkDecode, 0, {}},
        {"firmware line refused", kLinkProgramming, {"4000\r", "q\r"}, {{".", "."}}, kSerialOk, false,
         kSerialTimeout, {}, kLinkDrop, 0, {lineFailed}},
        {"last firmware line refused", kLinkProgramming, {"q\r"}, {{"."}}, kSerialOk, false, kSerialTimeout,
         {}, kLinkDrop, 0, {lineFailed}},
    };
    // Shown for every case so the programming cases reach the write; the case with no post checks
    // that a refused line gives no completion post.
    terminal.SetShown(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPort scripted;
        scripted.readError = c.readError;
        scripted.closedByFailedRead = c.closedByFailedRead;
        scripted.writeError = c.writeError;
        LineTable lines;
        lines.lines = c.lines;
        // Each case has its own table and port, while the pool, poster and sink are shared, so
        // they are drained or cleared per case.
        targets.programming = &lines;
        // Clears the remembered read error so an earlier case cannot suppress this case's first
        // log line.
        targets.loggedReadError = kSerialOk;
        sink.Clear();
        g_linkMode = c.mode;
        for (const auto& chunks : c.calls) {
            scripted.chunks = chunks;
            ReceiveChunks(scripted, targets);
        }
        EXPECT_EQ(Queued(), c.queued);
        EXPECT_EQ(pool.FreeCount(), CBthPacketMan::kBufferCount);
        EXPECT_TRUE(scripted.written.empty());
        EXPECT_EQ(g_linkMode.load(), c.modeAfter);
        EXPECT_EQ(lines.index, c.lineIndex) << "a line not sent is not passed over";
        EXPECT_EQ(sink.Lines(), c.logged);
        EXPECT_FALSE(poster.Take(0).has_value()) << "no programming-complete post";
    }
}

TEST_F(ChunkLoop, StopsWhenThePortCloses)
{
    port.chunks = {"a", "b", "c"};
    // The port reports closed after "a", so the loop stops before reading "b" and "c".
    port.closeAfterReads = 1;
    ReceiveChunks(port, targets);
    EXPECT_EQ(port.reads, 1);
    EXPECT_EQ(Queued(), std::vector<std::string> {"a"});
}

// Raises every event bit at once with a frame error and expects nine log lines in a fixed order.
// That order is the order OnEvent writes them, not the order the bits are or-ed.
TEST(LinkEvents, EveryEventBitHasItsLogLine)
{
    FreshLiveState();
    QueuePoster poster;
    LogSink sink;
    {
        CSerialMoval link(&poster, 0, sink.Function());
        link.OnEvent(CSerial::kEventBreak | CSerial::kEventError | CSerial::kEventRxFlag | CSerial::kEventRing |
                         CSerial::kEventTxEmpty | CSerial::kEventCts | CSerial::kEventDsr | CSerial::kEventRlsd |
                         CSerial::kEventRxChar,
                     CSerial::kCommErrorFrame);
        link.StopPacketProcessor();
    }
    EXPECT_EQ(sink.Lines(), (std::vector<std::string> {
                                kTag + "An internal error occurred.",
                                kTag + "Break detected on input.",
                                kTag + "A line-status error occurred.",
                                kTag + "Event character has been received.",
                                kTag + "Ring detected.",
                                kTag + "All data is send.",
                                kTag + "CTS signal change: Off.",
                                kTag + "DSR signal change: Off.",
                                kTag + "RLSD signal change: Off.",
                            }));
    // Clears the shared state the link used so later tests start fresh.
    FreshLiveState();
}
