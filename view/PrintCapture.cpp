/*
 * Copies the newest sample frames of the live ring into a print snapshot, oldest first, and keeps
 * the settings the print is drawn with. Capture must run before PageStretch: it sets the frame
 * count and page size that PageStretch divides, marks the capture valid and clears the stored
 * flag.
 */
#include "view/PrintCapture.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "app/SettingsNames.h"
#include "app/SettingsTable.h"

int32_t PrintSweep(int32_t ecgSweep)
{
    const std::vector<int32_t> sweeps = AllowedValues(kSectionValues, kValueEcgSweep);
    return std::find(sweeps.begin(), sweeps.end(), ecgSweep) != sweeps.end() ? ecgSweep : sweeps.front();
}

void CPrintCapture::Capture(Ring ring, Snapshot snapshot, const PrintCaptureInput& in, const CEcgEvent& printEvent)
{
    m_printSweep = PrintSweep(in.ecgSweep);
    m_printGainIndex = in.gainIndex;
    m_printRMarker = in.rMarker;
    m_printSampleRate = in.sampleRate;
    m_printFeatureBits = in.featureBits;

    // Frames for two pages: a sample rate of 500 and a sweep of 25 give 960, halved to 480 for a
    // one-page report, then capped by the snapshot's size.
    int64_t count = int64_t(in.sampleRate) * 48 / m_printSweep;
    if (!in.twoPageReport)
        count /= 2;
    count = std::min<int64_t>(count, kPrintFrameCount);

    // The newest frame copied is the one at the read index when the link
    // has published it; the one the link is filling is never read.
    const int32_t read = in.readIndex & kSampleRingMask;
    const int32_t write = in.writeIndex & kSampleRingMask;
    const int32_t newest = read != write ? read : (read - 1) & kSampleRingMask;
    int64_t available = 0;
    // Once the ring has wrapped, every frame from the one after the write index up to newest is
    // available; before that, frames 0 through newest, and none while read and write are both
    // still 0.
    if (in.wrapped)
        available = (newest - write) & kSampleRingMask;  // back to the frame after the one being filled
    else if (read != write || read > 0)
        available = newest + 1;
    count = std::min(count, available);

    m_printTime = in.now;
    for (int64_t k = 0; k < count; ++k) {
        const SampleFrame& from = ring[std::size_t((newest - k) & kSampleRingMask)];
        // The newest frame lands in the last slot, so the snapshot runs oldest first.
        SampleFrame& to = snapshot[std::size_t(count - 1 - k)];
        to.ecg = from.ecg;
        to.resp = from.resp;
        to.pleth = from.pleth;
        to.co2 = from.co2;
        to.co2Valid = from.co2Valid;
        to.o2 = from.o2;
        // The link may still set a beat mark on a published frame.
        to.flags = std::atomic_ref<uint8_t>(const_cast<uint8_t&>(from.flags)).load(std::memory_order_relaxed);
        to.event = from.event;
    }
    // The print event goes on the newest copied frame whose event code is 0; if every frame has
    // one, none gets it.
    for (int64_t i = count - 1; i >= 0; --i) {
        if (snapshot[std::size_t(i)].event.code == 0) {
            snapshot[std::size_t(i)].event = printEvent;
            break;
        }
    }
    m_printCount = uint32_t(count);
    m_printFramesPerPage = uint32_t(int64_t(in.sampleRate) * 48 / (2 * m_printSweep));
    m_printCaptureValid = true;
    m_printStored = false;
}

CPrintCapture::Stretch CPrintCapture::PageStretch(int page) const
{
    Stretch s;
    // In a two-page print, page 2 takes the frames after the first page and any other page takes
    // the first page's frames; otherwise one stretch holds them all.
    if (page == 2 && PageCount() == 2) {
        s.first = m_printFramesPerPage;
        s.count = m_printCount - m_printFramesPerPage;
    } else if (PageCount() == 2) {
        s.count = m_printFramesPerPage;
    } else {
        s.count = m_printCount;
    }
    return s;
}
