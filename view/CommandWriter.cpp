/*
 * Sends queued remote commands over a serial port from a writer thread, at most one per period,
 * with keep-alives when a countdown runs out. Each wake calls Step with the current tick, and Step
 * returns how long to wait. When two commands are queued, the second is held and sent half a
 * period later; from then on the writer waits half periods. EndCommandCycle sends a pending
 * version request and counts the keep-alive countdown down. WriteThread loops while the port is
 * open and the handover flag is set, until stop fires, and Finish logs any held command that never
 * went out.
 */
#include "view/CommandWriter.h"

#include "link/LiveData.h"
#include "link/OutgoingMessages.h"
#include "link/RemoteCommands.h"
#include "link/WriteQueue.h"
#include "platform/Serial.h"
#include "view/WriterThread.h"

Relaxed<uint8_t> g_versionPending;

namespace {

constexpr char kTag[] = "WriteThread";
constexpr int kFramed = 2;

bool IsLoneKeepAlive(const std::string& command)
{
    return command == kCmdKeepAlive;
}

// A command as a log line shows it: control characters as escapes.
std::string Printable(const std::string& command)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : command) {
        const auto byte = static_cast<unsigned char>(c);
        // A carriage return becomes \r, and other bytes below 0x20 and 0x7F become two hex digits,
        // so 0x06 prints as \x06.
        if (c == '\r') {
            out += "\\r";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

CCommandWriter::CCommandWriter(ICommandPort& port, CWriteQueue& queue, LinkLog log)
    : m_port(port),
      m_queue(queue),
      m_log(std::move(log)),
      m_periodMs(g_liveData.deviceKind == kDeviceMoval ? kMovalPeriodMs : kPeriodMs),
      m_sleepMs(m_periodMs)
{
}

bool CCommandWriter::ShouldRun()
{
    return m_port.PortOpen() && g_liveData.writerHandover != 0;
}

uint32_t CCommandWriter::Step(uint32_t nowMs)
{
    const bool programming = g_linkMode.load() == kLinkProgramming;
    if (m_second && programming)
        return m_sleepMs;  // held until the firmware lines are done
    if (m_second) {
        Send(*m_second, true);
        m_second.reset();
        // Once a second command went out, the writer looks sooner.
        m_sleepMs = m_periodMs / 2;
        EndCommandCycle();
        return EndCycle(nowMs);
    }
    // The unsigned subtraction stays right when the tick wraps: now 5 after a last send at
    // 0xFFFFFFF0 gives 21.
    const uint32_t since = nowMs - m_lastSendMs;
    // Before the first cycle there is no wait; otherwise the rest of the period is returned, e.g.
    // period 100 and since 30 wait 70.
    if (m_sentOnce && since < m_periodMs)
        return m_periodMs - since;
    if (programming)
        return EndCycle(nowMs);  // the firmware lines own the port

    // At zero or below, a keep-alive takes this cycle's place and the queue is not popped.
    if (m_countdown <= 0) {
        SendKeepAlive();
        return EndCycle(nowMs);
    }
    std::string command;
    if (m_queue.Pop(command)) {
        Send(command, false);
        std::string next;
        if (m_queue.Pop(next)) {
            m_second = std::move(next);
            // The next Step, half a period on, sends the held command unless programming mode
            // holds it.
            return m_periodMs / 2;
        }
    }
    EndCommandCycle();
    return EndCycle(nowMs);
}

void CCommandWriter::SendKeepAlive()
{
    CSerial& port = m_port.Port();
    int32_t result;
    // Each branch reloads the countdown with the cycle count for the keep-alive it sent.
    if (m_port.StreamProtocol() == kFramed) {
        result = SendRawToRemote(port, kCmdKeepAlive);
        m_countdown = kKeepAliveCycles;
    } else if (g_liveData.deviceKind == kDeviceMoval) {
        result = SendRawToRemote(port, kCmdMovalKeepAlive);
        m_countdown = kMovalKeepAliveCycles;
    } else {
        result = SendRawToRemote(port, kCmdKeepAlive);
        m_countdown = kKeepAliveCycles;
    }
    if (result != kSerialOk)
        Log(std::string("Keep-alive not sent: ") + SerialErrorText(result));
}

void CCommandWriter::Send(const std::string& command, bool second)
{
    CSerial& port = m_port.Port();
    const int protocol = m_port.StreamProtocol();
    int32_t result;
    // On a framed link a held second command goes out as text lines, not as a text command.
    if (protocol == kFramed && second) {
        result = SendTextLines(command, port);  // even a lone 0x06
    } else {
        result = SendTextCommand(command, port, protocol);
        // A queued keep-alive of a framed remote counts as one.
        if (protocol == kFramed && IsLoneKeepAlive(command))
            m_countdown = kKeepAliveCycles;
    }
    if (result != kSerialOk)
        Log(std::string("Command not sent: ") + SerialErrorText(result) + " \"" + Printable(command) + "\".");
}

void CCommandWriter::EndCommandCycle()
{
    if (g_versionPending != 0) {
        g_versionPending = 0;
        const int32_t result = SendRequestMessage(m_port.Port());
        if (result != kSerialOk)
            Log(std::string("Version request not sent: ") + SerialErrorText(result));
    }
    if (m_countdown > 0)
        --m_countdown;
}

uint32_t CCommandWriter::EndCycle(uint32_t nowMs)
{
    m_sentOnce = true;
    m_lastSendMs = nowMs;
    return m_sleepMs;
}

void CCommandWriter::Finish()
{
    if (m_second) {
        Log("Command not sent, the writer ended: \"" + Printable(*m_second) + "\".");
        m_second.reset();
    }
}

void CCommandWriter::Log(const std::string& text)
{
    if (m_log)
        m_log(kTag, text);
}

void WriteThread(CCommandWriter& writer, CEvent& stop, const std::function<uint32_t()>& tick)
{
    while (writer.ShouldRun()) {
        const uint32_t waitMs = writer.Step(tick());
        // A true return means stop was signalled; otherwise the wait simply timed out.
        if (stop.Wait(waitMs))
            break;
    }
    writer.Finish();
}

bool StartCommandWriter(CWriterThread& thread, ICommandPort& port, CWriteQueue& queue,
                        std::function<uint32_t()> tick, LinkLog log)
{
    // Port and queue are captured by reference and must outlive the thread; the writer is built on
    // the thread, so the device kind is read there.
    return thread.Start([&port, &queue, tick = std::move(tick), log = std::move(log)](CEvent& stop) {
        CCommandWriter writer(port, queue, log);
        WriteThread(writer, stop, tick);
    });
}
