/*
 * Runs the serial link to a remote on two threads. Serial events call OnEvent, which logs line
 * events and hands received bytes to ReceiveChunks. A packet-processor thread, started by the
 * constructor, waits on the packet event, takes filled buffers from the pool and decodes them with
 * ProcessBuffer. The decode state belongs to the processor while it runs, so resets and open-time
 * setup from other threads are raised as flags that ApplyRequests carries out between buffers.
 * Destruction closes the port, stops and joins the processor, then destroys the state machine
 * instance.
 */
#include "link/SerialMoval.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <utility>

#include "link/PacketStateMachine.h"
#include "link/ProcessBuffer.h"
#include "link/ProgrammingFeed.h"
#include "platform/Thread.h"

namespace {

constexpr char kEventTag[] = "CSerialMoval::OnEvent";
constexpr char kLinkTag[] = "CSerialMoval";

}  // namespace

CSerialMoval::CSerialMoval(IMessagePoster* poster, WindowHandle mainWindow, LinkLog log)
{
    m_decode.log = std::move(log);
    m_decode.poster = poster;
    m_decode.mainWindow = mainWindow;
    m_decode.defaultComMsg = RegisterWindowMessage("CSerialMoval_DefaultComMsg");
    m_decode.invalidateMsg = RegisterWindowMessage("CDispView_Invalidate");

    m_targets.pool = &m_pool;
    m_targets.packetEvent = &m_packetEvent;
    m_targets.decode = &m_decode;
    m_targets.programmingCompleteMessage = RegisterWindowMessage(kProgrammingCompleteMessage);

    AttachDecoders(m_decode);

    DoResetLinkState();  // no processor yet: done here

    // Both flags are set before the thread starts, so a ResetLinkState that arrives at once hands
    // the reset to the processor rather than running alongside it.
    m_run = true;
    m_processorRunning = true;
    m_processor = std::thread(&CSerialMoval::ProcessorMain, this);
}

CSerialMoval::~CSerialMoval()
{
    (void)Close();  // always succeeds; nobody is left to tell otherwise
    StopPacketProcessor();
    CPacketStateMachine::DestroyInstance();
}

void CSerialMoval::Log(const char* text)
{
    DecodeLog(m_decode, kLinkTag, text);
}

void CSerialMoval::StopPacketProcessor()
{
    std::lock_guard lock(m_stopLock);
    if (!m_processor.joinable())
        return;
    // A thread cannot join itself, so on the processor thread only m_run is cleared.
    if (std::this_thread::get_id() == m_processor.get_id()) {
        m_run = false;  // ends after the current buffer; joined later
        return;
    }
    m_run = false;
    // The event wakes the processor at once instead of after its wait time-out.
    m_packetEvent.Set();
    if (!m_exitEvent.Wait(kProcessorStopMs))
        Log("The Bluetooth packet processor has not ended within 2000 ms; waiting for it.");
    // Never leave it running over freed state.
    m_processor.join();
}

bool CSerialMoval::ResetLinkState()
{
    std::lock_guard lock(m_resetLock);
    // On the processor thread, or with no processor, the reset runs right here, since waiting for
    // itself would never end.
    if (!m_processorRunning.load() || std::this_thread::get_id() == m_processorId.load()) {
        DoResetLinkState();
        return true;
    }
    // The done event is cleared before the request is raised, so an earlier signal cannot be taken
    // for this reset.
    m_resetDone.ResetEvent();
    m_resetRequested = true;
    m_packetEvent.Set();
    if (m_resetDone.Wait(kResetWaitMs))
        return true;
    // exchange(false) claims the request, so the reset runs at most once, either here or in the
    // processor's final ApplyRequests.
    if (!m_processorRunning.load() && m_resetRequested.exchange(false)) {
        DoResetLinkState();  // the processor has ended meanwhile
        return true;
    }
    // Left to the processor: it applies the reset before its next buffer.
    Log("The link state was not reset within 2000 ms: the packet processor is busy.");
    return false;
}

void CSerialMoval::DoResetLinkState()
{
    ResetDecodeState(m_decode);
    m_pool.Reset();
    m_detector.Reset();
    m_decode.streamProtocol = kStreamUnknown;
}

void CSerialMoval::ApplyRequests()
{
    // Runs only on the processor thread; each flag is taken with exchange, so a request raised
    // twice before it runs is applied once.
    if (m_resetRequested.exchange(false)) {
        DoResetLinkState();
        m_resetDone.Set();
    }
    if (m_openRequested.exchange(false))
        m_decode.cycleMessageId = 16;
}

int32_t CSerialMoval::Open(const char* device, WindowHandle window, uint32_t message, uint32_t inQueue,
                           uint32_t outQueue)
{
    if (IsOpen())
        return RefuseOpen(device);
    // The open-time setup is handed to the processor, which takes it on its next wake.
    m_openRequested = true;
    m_packetEvent.Set();
    // Done before the port opens, so before any byte of the new line arrives.
    CPacketStateMachine::Instance()->Resync();
    const int32_t opened = CSerialEx::Open(device, inQueue, outQueue, false);
    if (opened != kSerialOk)
        return opened;
    m_decode.targetWindow = window;
    m_decode.defaultComMsg = message != 0 ? message : RegisterWindowMessage("CSerialMoval_DefaultComMsg");
    m_targets.loggedReadError = kSerialOk;  // a new line: its first failed read is logged
    const int32_t started = StartListener();
    if (started != kSerialOk) {
        (void)CSerialEx::Close();  // the failed start is the error returned
        // The port is closed again, and the listener's error is returned rather than the close
        // result.
        return SetLastError(started);
    }
    return kSerialOk;
}

int32_t CSerialMoval::Close()
{
    // With the target cleared first, later completion posts go to the main window.
    m_decode.targetWindow = 0;
    m_decode.defaultComMsg = 0;
    return CSerialEx::Close();
}

int32_t CSerialMovalMFC::Open(const char* device, const IWindowObject* window, uint32_t message, uint32_t inQueue,
                              uint32_t outQueue)
{
    // A null window becomes handle 0, so posts go to the main window.
    return CSerialMoval::Open(device, window != nullptr ? window->GetSafeHwnd() : WindowHandle {0}, message,
                              inQueue, outQueue);
}

int32_t CSerialMoval::ReadChunk(uint8_t* buffer, uint32_t capacity, uint32_t& read)
{
    return Read(buffer, capacity, &read);
}

int32_t CSerialMoval::WriteBytes(const void* data, std::size_t length)
{
    return Write(data, length);
}

void CSerialMoval::OnEvent(uint32_t events, uint32_t errors)
{
    if (errors != 0)
        DecodeLog(m_decode, kEventTag, "An internal error occurred.");
    if (events & kEventBreak)
        DecodeLog(m_decode, kEventTag, "Break detected on input.");
    if (events & kEventError)
        DecodeLog(m_decode, kEventTag, "A line-status error occurred.");
    if (events & kEventRxFlag)
        DecodeLog(m_decode, kEventTag, "Event character has been received.");
    if (events & kEventRing)
        DecodeLog(m_decode, kEventTag, "Ring detected.");
    if (events & kEventTxEmpty)
        DecodeLog(m_decode, kEventTag, "All data is send.");
    if (events & (kEventCts | kEventDsr | kEventRlsd)) {
        uint32_t status = 0;
        (void)GetModemStatus(status);  // unreadable: status stays 0, every line "Off"
        const struct {
            uint32_t event;
            uint32_t line;
            const char* format;
        } lines[] = {
            {kEventCts, kModemCts, "CTS signal change: %s."},
            {kEventDsr, kModemDsr, "DSR signal change: %s."},
            {kEventRlsd, kModemRlsd, "RLSD signal change: %s."},
        };
        for (const auto& l : lines)
            if (events & l.event)
                DecodeLogFormat(m_decode, kEventTag, l.format, (status & l.line) ? "On" : "Off");
    }
    // Bytes are read on the thread that delivered the event; decoding happens later on the
    // processor.
    if (events & kEventRxChar)
        ReceiveChunks(*this, m_targets);
}

void CSerialMoval::OutputToTerminal(std::size_t length, const char* text)
{
    ::OutputToTerminal(m_decode, text, length);
}

void CSerialMoval::PostInvalidateToView()
{
    ::PostInvalidateToView(m_decode);
}

void CSerialMoval::ProcessorMain()
{
    // Stored so ResetLinkState can tell when it is called from this thread.
    m_processorId = std::this_thread::get_id();
    SetThreadName("Bluetooth Packet Processor");
    try {
        while (m_run.load()) {
            // Woken by a buffer or by the time-out: the queue is looked at either way.
            (void)m_packetEvent.Wait(kProcessorWakeMs);
            ApplyRequests();
            while (m_pool.HasFilledBuffer() > 0) {
                if (!m_run.load())
                    break;
                // Requests are checked again before each buffer, so a reset lands between two
                // buffers, never inside one.
                ApplyRequests();
                BthPacket* buffer = m_pool.GetFilledBuffer();
                if (buffer == nullptr)
                    break;
                // Empty buffers are skipped but still released.
                if (buffer->length != 0)
                    ProcessBuffer(m_decode, m_detector, buffer->data, buffer->length);
                m_pool.ReleaseBuffer(buffer);
            }
        }
    } catch (const std::exception& error) {
        DecodeLog(m_decode, "CSerialMoval::PacketProcessor", std::string("Packet processor ended: ") + error.what());
    }
    ApplyRequests();  // a reset asked for meanwhile is not left waiting
    // m_processorRunning goes false before the exit event is set, so a stopper woken by that event
    // finds the processor ended.
    m_processorRunning = false;
    m_exitEvent.Set();
}
