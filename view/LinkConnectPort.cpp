/*
 * Presents the serial link object as the connection thread's port, passing most calls straight to
 * the referenced link and returning its result unchanged. The programming and terminal checks also
 * read the atomic link mode and the terminal pointer from SetTerminal, which may be null and is
 * tested before each use.
 */
#include "view/LinkConnectPort.h"

#include "link/LiveData.h"
#include "link/SerialMoval.h"
#include "link/TermDlg.h"
#include "platform/SerialErrors.h"

int32_t CLinkConnectPort::Open(const std::string& device, const IWindowObject* window, uint32_t message,
                               uint32_t inQueue, uint32_t outQueue)
{
    return m_link.Open(device.c_str(), window, message, inQueue, outQueue);
}

int32_t CLinkConnectPort::Setup(int32_t baudRate, int32_t dataBits, int32_t parity, int32_t stopBits)
{
    return m_link.Setup(baudRate, dataBits, parity, stopBits);
}

int32_t CLinkConnectPort::SetupHandshaking(int32_t mode)
{
    return m_link.SetupHandshaking(mode);
}

int32_t CLinkConnectPort::SetDTR(bool on)
{
    return m_link.SetDTR(on);
}

int32_t CLinkConnectPort::SetMask(uint32_t mask)
{
    return m_link.SetMask(mask);
}

int32_t CLinkConnectPort::Close()
{
    return m_link.Close();
}

bool CLinkConnectPort::IsOpen() const
{
    return m_link.IsOpen();
}

std::string CLinkConnectPort::ErrorText(int32_t code) const
{
    return SerialErrorText(code);
}

bool CLinkConnectPort::IsHungUp() const
{
    // A closed link never counts as hung up; the hang-up state is asked of an open link only.
    return m_link.IsOpen() && m_link.IsHungUp();
}

std::string CLinkConnectPort::OpenFailure() const
{
    return m_link.OpenFailure();
}

bool CLinkConnectPort::ResetLinkState()
{
    return m_link.ResetLinkState();
}

void CLinkConnectPort::SetFirstBuffer()
{
    // Writes the shared live data, not the link object.
    g_liveData.firstBuffer = 1;
}

int CLinkConnectPort::StreamProtocol() const
{
    return m_link.StreamProtocol();
}

bool CLinkConnectPort::IsProgramming() const
{
    return g_linkMode.load() == kLinkProgramming || (m_terminal != nullptr && m_terminal->IsProgramming());
}

bool CLinkConnectPort::TerminalHoldsLink() const
{
    // A shown terminal gives the link back while the link mode is the decode mode.
    return m_terminal != nullptr && m_terminal->IsShown() && g_linkMode.load() != kLinkDecode;
}
