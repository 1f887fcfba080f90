/*
 * Moves bytes from the serial port to wherever the current link mode sends them. ReceiveChunks
 * reads chunks into pool buffers. In decode mode each filled buffer is queued and the packet event
 * wakes the processor. In terminal mode the bytes are shown in the terminal, and in programming
 * mode each received chunk makes FeedProgrammingLine send the next firmware line. Any buffer that
 * is not queued goes straight back to the pool.
 */
#include "link/ReceiveChunks.h"

#include <string>

#include "link/BthPacketMan.h"
#include "link/DecodeState.h"
#include "link/LiveData.h"
#include "link/ProgrammingFeed.h"
#include "link/TermTextModel.h"
#include "platform/Event.h"
#include "platform/SerialErrors.h"

namespace {

constexpr char kTag[] = "CSerialMoval::OnEvent";

void PostProgrammingComplete(const ReceiveTargets& targets)
{
    DecodeState& decode = *targets.decode;
    // A window given to Open takes precedence; with none, or after Close, the main window gets the
    // message.
    const WindowHandle target = decode.targetWindow != 0 ? WindowHandle(decode.targetWindow) : decode.mainWindow;
    bool posted = false;
    if (decode.poster != nullptr && target != 0 && targets.programmingCompleteMessage != 0) {
        PostedMessage message;
        message.target = target;
        message.message = targets.programmingCompleteMessage;
        posted = decode.poster->Post(message);
    }
    // With no poster, no window, no registered message or a failed post, the completion is still
    // reported, in the log.
    if (!posted)
        DecodeLog(decode, kTag, std::string(kProgrammingCompleteCaption) + ": " + kProgrammingCompleteText);
}

}  // namespace

void FeedProgrammingLine(IReceivePort& port, const ReceiveTargets& targets)
{
    DecodeState& decode = *targets.decode;
    if (decode.terminal == nullptr || !decode.terminal->IsShown()) {
        g_linkMode = kLinkDecode;  // the terminal was closed: feeding stops
        return;
    }
    IProgrammingFeed* feed = targets.programming;
    const std::string_view line = feed != nullptr ? feed->CurrentLine() : std::string_view {};
    if (line.empty()) {
        // The table ran out before its final line: stop rather than read
        // past its end.
        DecodeLog(decode, kTag, "Programming stopped: no firmware line left to send.");
        g_linkMode = kLinkDrop;
        return;
    }
    const int32_t written = port.WriteBytes(line.data(), line.size());
    if (written != kSerialOk) {
        // The remote did not get this line: going on would program it with
        // a gap, so programming stops here.
        DecodeLogFormat(decode, kTag, "Programming stopped: the firmware line could not be sent (%s)",
                        SerialErrorText(written));
        g_linkMode = kLinkDrop;
        return;
    }
    // A line starting with 'q' is the last one. It is sent, then feeding ends and completion is
    // reported; the feed still advances past it.
    if (line.front() == 'q') {
        g_linkMode = kLinkDrop;
        PostProgrammingComplete(targets);
    }
    feed->AdvanceLine();
}

void ReceiveChunks(IReceivePort& port, ReceiveTargets& targets)
{
    uint8_t scratch[BthPacket::kCapacity];
    while (port.PortOpen()) {
        BthPacket* buffer = targets.pool->GetFreeBuffer();
        // With the pool empty, the chunk is still read into scratch so the port is drained; those
        // bytes can reach the terminal but are never queued for decoding.
        if (buffer == nullptr)
            DecodeLog(*targets.decode, kTag, kPoolExhaustedText);
        uint8_t* into = buffer != nullptr ? buffer->data : scratch;

        uint32_t read = 0;
        const int32_t readResult = port.ReadChunk(into, BthPacket::kCapacity, read);
        bool queued = false;
        if (read > 0) {
            // Programming mode ignores the bytes themselves: each chunk from the remote acts as
            // the cue for the next line.
            switch (g_linkMode.load()) {
            case kLinkDrop:
                break;
            case kLinkProgramming:
                FeedProgrammingLine(port, targets);
                break;
            case kLinkTerminal:
                if (targets.decode->terminal != nullptr)
                    targets.decode->terminal->AppendOutput(reinterpret_cast<const char*>(into), read);
                break;
            default:
                if (buffer != nullptr) {
                    buffer->length = read;
                    targets.pool->QueueFilledBuffer(buffer);
                    targets.packetEvent->Set();
                    queued = true;
                }
                break;
            }
        }
        if (buffer != nullptr && !queued) {
            targets.pool->ReleaseBuffer(buffer);
            targets.packetEvent->Set();
        }
        if (readResult != kSerialOk) {
            // Bytes read before the failure went their way above. A read cut
            // short by Close is no fault.
            if (readResult != targets.loggedReadError && port.PortOpen()) {
                DecodeLogFormat(*targets.decode, kTag, "Reading the port failed (%s)",
                                SerialErrorText(readResult));
                targets.loggedReadError = readResult;
            }
            break;
        }
        targets.loggedReadError = kSerialOk;
        // An empty but successful read ends the loop; the next receive event starts it again.
        if (read == 0)
            break;
    }
}
