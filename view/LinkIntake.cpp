/*
 * Computes the view's answers to link news from plain values and small held states, leaving every
 * window action to the caller.
 */
#include "view/LinkIntake.h"

#include <algorithm>
#include <limits>

int32_t FramesToConsume(int32_t writeIndex, int32_t readIndex, int32_t lastBeatOffset)
{
    // At least one frame is always held back. With 10 unread and an offset of 3, 7 are consumed;
    // with an offset of 0, 9. When no more than the held frames are unread, none are, never a
    // negative count.
    const int32_t held = std::max(lastBeatOffset, 1);
    const int32_t available = RingUnreadCount(writeIndex, readIndex);
    return available - held >= 1 ? available - held : 0;
}

std::array<int32_t, kParameterCount> ReadNumerics(const LiveData& live)
{
    std::array<int32_t, kParameterCount> values{};
    for (int slot = 0; slot < kParameterCount; ++slot)
        values[slot] = live.numerics[slot];
    return values;
}

CNumericsIntake::Pass CNumericsIntake::Take(const std::array<int32_t, kParameterCount>& numerics,
                                            uint8_t heartRateSource)
{
    Pass pass;
    // The first call compares the source with 0; saving it here makes the next pass compare with
    // this one.
    const bool sourceChanged = heartRateSource != m_lastHeartRateSource;
    m_lastHeartRateSource = heartRateSource;
    for (int slot = 0; slot < kParameterCount; ++slot) {
        const bool rewrite = m_forceNumerics || numerics[slot] != m_lastShown[slot]
            || (slot == kParamHeartRate && sourceChanged);
        if (!rewrite)
            continue;
        m_lastShown[slot] = numerics[slot];
        pass.rewrites.push_back(slot);
    }
    // A forced rewrite lasts one pass, even one where nothing differed.
    m_forceNumerics = false;
    return pass;
}

int32_t CNumericsIntake::LastShown(int slot) const
{
    return slot >= 0 && slot < kParameterCount ? m_lastShown[slot] : 0;
}

bool CMarkStamp::TakeForBlock(int32_t consumedFrames)
{
    // A block of no frames leaves the mark pending for the next block.
    if (consumedFrames < 1 || !m_markPending)
        return false;
    m_markPending = false;
    return true;
}

bool CPrintThrottle::Request(Clock::time_point now)
{
    const Clock::duration sincePrevious = now - m_lastPrintRequest;
    // Rejected requests also restart the wait; a gap of exactly 2000 ms does not print.
    m_lastPrintRequest = now;
    return sincePrevious > std::chrono::milliseconds(2000);
}

SilenceAction AlarmSilenceAction(bool alarmsOn, bool alarmTonesOn, bool snoozing)
{
    SilenceAction action;
    if (!alarmsOn)
        return action;
    action.redraw = true;
    // With tones on, a press while snoozing only redraws; with tones off it always silences, and
    // the banner follows the snooze state from before the press.
    if (alarmTonesOn) {
        if (!snoozing) {
            action.silence = true;
            action.banner = " Alarm Silenced ";
        }
    } else {
        action.silence = true;
        action.banner = snoozing ? " Alarm Tone Disabled  " : " Alarm Tone Enabled  ";
    }
    return action;
}
