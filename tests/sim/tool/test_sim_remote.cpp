// sim_remote's core: its command line, its reading of what the PC sends, and
// a run played against a PC side that opens the link, sets the remote up
// and times the drop by what arrives.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

#include "sim/tool/PcCommands.h"
#include "sim/tool/RemoteScript.h"
#include "sim/tool/RemoteSession.h"

namespace {

// Splits on single spaces; two spaces in a row would give an empty word, and an empty line gives
// no words.
std::vector<std::string> Words(const std::string& line)
{
    std::vector<std::string> words;
    for (std::size_t at = 0; at < line.size();) {
        const std::size_t end = std::min(line.find(' ', at), line.size());
        words.push_back(line.substr(at, end - at));
        at = end + 1;
    }
    return words;
}

// Little-endian: the byte at `at` is the low half.
uint16_t U16(const std::vector<uint8_t>& b, std::size_t at)
{
    return uint16_t(b[at] | (b[at + 1] << 8));
}

void PutU16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

void PutU32(std::vector<uint8_t>& b, uint32_t v)
{
    // The low 16 bits go first, so the whole value is little-endian.
    PutU16(b, uint16_t(v));
    PutU16(b, uint16_t(v >> 16));
}

// The PC's framing: one container of sub-messages, stuffed, between C0 and C1.
std::vector<uint8_t> PcFrame(const std::vector<std::pair<uint16_t, std::vector<uint8_t>>>& subs)
{
    // Each sub-message gets a 12-byte header (id, data length, a zero word, the byte sum of its
    // data) followed by its data.
    std::vector<uint8_t> payload;
    for (const auto& [id, data] : subs) {
        uint32_t sum = 0;
        for (uint8_t b : data)
            sum += b;
        PutU16(payload, id);
        PutU16(payload, uint16_t(data.size()));
        PutU32(payload, 0);
        PutU32(payload, sum);
        payload.insert(payload.end(), data.begin(), data.end());
    }
    // The container header carries the sub-message count, the payload length, a zero word and the
    // byte sum of the whole payload.
    uint32_t sum = 0;
    for (uint8_t b : payload)
        sum += b;
    std::vector<uint8_t> container;
    PutU16(container, uint16_t(subs.size()));
    PutU16(container, uint16_t(payload.size()));
    PutU32(container, 0);
    PutU32(container, sum);
    container.insert(container.end(), payload.begin(), payload.end());
    std::vector<uint8_t> frame{0xC0};
    for (uint8_t b : container) {
        // Each of these six byte values becomes 7D and the value XOR 0x20, e.g. C0 becomes 7D E0,
        // so C0 and C1 appear only as the frame's ends.
        if (b == 0x06 || b == 0x0A || b == 0x0D || b == 0x7D || b == 0xC0 || b == 0xC1)
            frame.insert(frame.end(), {0x7D, uint8_t(b ^ 0x20)});
        else
            frame.push_back(b);
    }
    frame.insert(frame.end(), {0x00, 0x00, 0xC1});
    return frame;
}

// A text's length, a zero word, then the text padded with 0xA5 to an even length; "bp 1" (4 bytes)
// needs no pad.
std::vector<uint8_t> TextData(const std::string& text)
{
    std::vector<uint8_t> data;
    PutU16(data, uint16_t(text.size()));
    PutU16(data, 0);
    data.insert(data.end(), text.begin(), text.end());
    if (text.size() % 2 != 0)
        data.push_back(0xA5);
    return data;
}

// The id-tagged messages of the remote's 0xAA frames, in order.
struct InMessage {
    uint16_t id;
    std::vector<uint8_t> data;
};

// Bytes before the first 0xAA are dropped, and each 0xAA starts a new frame; after an A0, a 0x0A
// stands for 0xAA and any other byte is kept as it is.
std::vector<InMessage> RemoteMessages(const std::vector<uint8_t>& stream)
{
    std::vector<std::vector<uint8_t>> frames;
    bool escaped = false;
    for (uint8_t b : stream) {
        if (b == 0xAA) {
            frames.emplace_back();
            escaped = false;
        } else if (frames.empty()) {
            continue;
        } else if (escaped) {
            frames.back().push_back(b == 0x0A ? 0xAA : b);
            escaped = false;
        } else if (b == 0xA0) {
            escaped = true;
        } else {
            frames.back().push_back(b);
        }
    }
    std::vector<InMessage> messages;
    for (const auto& f : frames) {
        // Frames under 14 bytes, or with a nonzero first word, are skipped; the message count is
        // the word at offset 2.
        if (f.size() < 14 || U16(f, 0) != 0)
            continue;
        // Messages start at offset 14, each with a 12-byte header holding its length at +2; the
        // loop stops when a header would pass the frame's end.
        for (std::size_t at = 14, n = 0; n < U16(f, 2) && at + 12 <= f.size(); ++n) {
            const std::size_t length = U16(f, at + 2);
            // A length that runs past the frame is clipped to the bytes there are.
            messages.push_back({U16(f, at), std::vector<uint8_t>(f.begin() + long(at + 12),
                                                                 f.begin() + long(std::min(f.size(), at + 12 + length)))});
            at += 12 + length;
        }
    }
    return messages;
}

// The printed lines, for a test to wait on.
class Transcript {
public:
    void Add(const std::string& line)
    {
        std::lock_guard lock(m_mutex);
        m_lines.push_back(line);
        // Wakes every waiter so each one counts the lines again.
        m_changed.notify_all();
    }
    // Waits until at least `count` lines contain the text, and returns false if the time runs out.
    bool WaitFor(const std::string& text, int count = 1, int timeoutMs = 30000)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return Count(text) >= count; });
    }
    int Count(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : m_lines)
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_lines;
};

}  // namespace

// Each case gives a whole command line and either an empty error (it must be accepted) or a part
// of the refusal message.
TEST(SimRemoteScript, TakesWhatTheModelSendsAndRefusesTheRestWithAReason)
{
    struct Case {
        const char* line;
        const char* error;  // a part of the refusal; empty: accepted
    } const cases[] = {
        {"--model selvo --temp 104.5 --drop-at 30:12 --press 5:print --notch-retry 1 --link ./remote", ""},
        {"--model tarvikplus --co2 4.8 --agent iso:1.2 --hr 80 --press 2:7 --drop-at 1:2:hangup", ""},
        {"--model selvo --selvo spo2 --spo2 95", ""},
        {"--model selvo --spo2 95", "a Selvo with the ECG module (--selvo ecg|spo2|co2) sends no SpO2"},
        {"--model selvo --press 5:mark", "a Selvo has no \"mark\" button (its buttons: freeze, print, review"},
        {"--model moval --sys 120", "--sys: a Moval sends no blood pressure"},
        {"--model brindle --temp 99", "--temp: a BP-Brindle sends no temperature"},
        {"--model tarvikplus --o2 50", "--o2 needs --co2"},
        {"--model selvo --drop-at 3", "\"3\" is not T:D"},
        {"--model selvo --drop-at 1:5 --drop-at 4:1", "begins before the one before it has ended"},
        {"--model selvo --hr 5", "--hr: \"5\" is not a number from 10 to 400"},
        {"--model tarvik --spo2 97.5", "is not a whole number from 1 to 100"},
        {"--model moval --press 1:64", "or a state code from 1 to 63"},
        {"--temp 101", "--model is needed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const ParsedScript parsed = ParseRemoteScript(Words(c.line));
        if (*c.error == '\0') {
            EXPECT_TRUE(parsed.script.has_value()) << parsed.error;
        } else {
            EXPECT_FALSE(parsed.script.has_value());
            EXPECT_NE(parsed.error.find(c.error), std::string::npos) << parsed.error;
        }
    }

    // The accepted values are scaled: 104.5 degrees becomes 10450 and a 30:12 drop becomes at 30
    // with span 12; print is a named button, given as its state code.
    const RemoteScript selvo = *ParseRemoteScript(Words(cases[0].line)).script;
    EXPECT_EQ(selvo.report.temperature, 10450);
    EXPECT_EQ(selvo.report.pulse, 120) << "the pulse follows the default heart rate";
    ASSERT_EQ(selvo.drops.size(), 1u);
    EXPECT_EQ(selvo.drops[0].at, 30.0);
    EXPECT_EQ(selvo.drops[0].span, 12.0);
    EXPECT_FALSE(selvo.drops[0].hangUp);
    ASSERT_EQ(selvo.presses.size(), 1u);
    EXPECT_EQ(selvo.presses[0].stateCode, 9) << "a Selvo's print button";
    EXPECT_EQ(selvo.notchRetries, 1);

    // A CO2 of 4.8 becomes 48, and iso:1.2 becomes agent 3 at level 12; the third part of
    // 1:2:hangup sets hangUp.
    const RemoteScript plus = *ParseRemoteScript(Words(cases[1].line)).script;
    EXPECT_EQ(plus.report.co2, 48);
    EXPECT_EQ(plus.report.agent, 3);
    EXPECT_EQ(plus.report.agentLevel, 12);
    EXPECT_EQ(plus.report.bpPulse, 80);
    EXPECT_EQ(plus.presses[0].stateCode, 7) << "a raw code passes as it is";
    EXPECT_TRUE(plus.drops[0].hangUp);
}

TEST(SimRemoteScript, ReadsThePcsPlainAndFramedCommandsAcrossChunks)
{
    // A plain command between carriage returns, then the 0x06 keep-alive byte, then framed
    // commands follow in the same stream.
    std::vector<uint8_t> bytes{'\r', 's', 'l', ' ', '6', '0', '\r', 0x06};
    const std::vector<uint8_t> framed =
        PcFrame({{0x8010, TextData("bp 1")}, {0x8010, TextData("sp 5 300 160")}, {0x8012, {}}, {0x8013, {3, 0}}});
    bytes.insert(bytes.end(), framed.begin(), framed.end());
    std::vector<uint8_t> damaged = PcFrame({{0x8010, TextData("sb 1")}});
    // Counting back past C1 and the two zeros and "1" and " ", size - 6 is the 'b' of "sb 1",
    // which is never stuffed.
    damaged[damaged.size() - 6] ^= 0x01;  // a data byte: the sums no longer hold
    bytes.insert(bytes.end(), damaged.begin(), damaged.end());

    // One byte at a time: nothing is lost or doubled at a chunk's edge.
    PcCommandReader reader;
    std::vector<std::string> seen;
    // Each byte is handed over as its own chunk, so every frame is split at every possible place.
    for (uint8_t b : bytes)
        for (const PcCommand& command : reader.Read({b}))
            seen.push_back(Describe(command));
    const std::vector<std::string> expected = {
        "\"sl 60\"", "keep-alive 0x06", "\"bp 1\" [framed]", "\"sp 5 300 160\" [framed]",
        "request (0x8012) [framed]", "set value 3 (0x8013) [framed]",
        "unreadable: a frame whose payload sum is wrong [framed]",
    };
    EXPECT_EQ(seen, expected);
}

TEST(SimRemoteSession, PlaysTheSetUpAPressAndASilentDropToThePcOnItsLink)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("sim_remote_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string link = (folder / "remote").string();

    // One notch retry means the first "sl 60" is ignored; the record press comes at 0.3 s, the
    // drop at 1.2 s for 0.8 s, and the run lasts 3 s.
    RemoteScript script = *ParseRemoteScript({"--model", "selvo", "--link", link, "--notch-retry", "1",
                                              "--press", "0.3:record", "--drop-at", "1.2:0.8", "--duration", "3"})
                               .script;
    Transcript transcript;
    RemoteSession session(script, [&](const std::string& line) { transcript.Add(line); });
    // Run blocks until the PC opens the link, so it runs on its own thread while the test plays
    // the PC.
    std::thread run([&] { EXPECT_TRUE(session.Run()) << session.Error(); });
    ASSERT_TRUE(transcript.WaitFor("waiting for the PC to open the port"));

    // The PC's side: what arrives and when, until the remote hangs up.
    const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    using Clock = std::chrono::steady_clock;
    std::vector<uint8_t> received;
    std::vector<Clock::time_point> arrivals;
    std::vector<std::size_t> arrivalAt;  // where each arrival starts in `received`
    // Reads until 5 s pass with nothing to read or a read returns nothing, and notes the time and
    // offset of each arrival.
    std::thread reader([&] {
        uint8_t buffer[4096];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 5000) <= 0)
                return;
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                return;
            arrivals.push_back(Clock::now());
            arrivalAt.push_back(received.size());
            received.insert(received.end(), buffer, buffer + n);
        }
    });
    // The mains filter takes the second time, as the script says.
    ASSERT_TRUE(transcript.WaitFor("link up: sent the product message"));
    // The first "sl 60" uses up the one ignored retry; the second is taken.
    ASSERT_EQ(::write(fd, "sl 60\r", 6), 6);
    EXPECT_TRUE(transcript.WaitFor("notch set-up ignored (1 of 1)"));
    ASSERT_EQ(::write(fd, "sl 60\r", 6), 6);
    EXPECT_TRUE(transcript.WaitFor("mains filter at 60 Hz"));
    EXPECT_TRUE(transcript.WaitFor("pc> \"sl 60\"", 2));

    // The reader ends on the remote's hang-up or on a silence, and only then is the session's
    // thread joined.
    reader.join();
    run.join();
    ::close(fd);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link))) << "the link goes with the run";
    std::filesystem::remove_all(folder);

    // The drop: the longest silence on the line, then the remote opens again.
    double longest = 0.0;
    std::size_t after = 0;
    // `after` is the index of the first arrival after the longest gap.
    for (std::size_t i = 1; i < arrivals.size(); ++i) {
        const double gap = std::chrono::duration<double>(arrivals[i] - arrivals[i - 1]).count();
        if (gap > longest) {
            longest = gap;
            after = i;
        }
    }
    // The 0.8 s drop must show as a gap of at least 0.7 s between reads.
    EXPECT_GE(longest, 0.7);
    // What ends the silence is the remote opening again, however long a
    // busy machine made it.
    ASSERT_GT(after, 0u);
    // Only the bytes from that arrival on are parsed, so the first message is the first one after
    // the silence.
    const std::vector<InMessage> back =
        RemoteMessages(std::vector<uint8_t>(received.begin() + std::ptrdiff_t(arrivalAt[after]), received.end()));
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back.front().id, 0x10) << "the product message first";

    int products = 0, records = 0, otherCodes = 0;
    std::vector<bool> notch;
    for (const InMessage& m : RemoteMessages(received)) {
        products += m.id == 0x10 ? 1 : 0;
        // Only id 0x17 messages of exactly 16 bytes are counted; their state code is the word at
        // offset 2, and bit 0x80 of byte 4 is the notch bit.
        if (m.id != 0x17 || m.data.size() != 16)
            continue;
        const uint16_t code = U16(m.data, 2);
        if (code == 3)
            ++records;
        else if (code != 0)
            ++otherCodes;
        notch.push_back((m.data[4] & 0x80) != 0);
    }
    EXPECT_EQ(products, 2) << "at the PC's open and after the drop";
    EXPECT_EQ(records, 1) << "a Selvo's record button, in one cycle";
    EXPECT_EQ(otherCodes, 0);
    // At least 20 of these messages, so the first one comes before the filter was set and the last
    // one after the drop.
    ASSERT_GE(notch.size(), 20u);
    EXPECT_FALSE(notch.front());
    EXPECT_TRUE(notch.back()) << "kept through the drop";
}
