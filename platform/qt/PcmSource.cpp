/*
 * Serves the wave's PCM to the audio output as it reads, starting over at the end for a loop or,
 * once, padding with the silence byte until the tail is spent, after which reads give 0 bytes.
 */
#include "platform/qt/PcmSource.h"

#include <algorithm>
#include <cstring>

CPcmSource::CPcmSource(WaveImage image, std::size_t offset, std::size_t bytes, bool loop, std::size_t tailBytes,
                       uint8_t silence)
    : m_image(std::move(image)), m_pcm(m_image->data() + offset), m_bytes(bytes), m_loop(loop),
      m_tail(loop ? 0 : tailBytes), m_silence(silence)
{
}

qint64 CPcmSource::bytesAvailable() const
{
    // A loop never runs dry.
    const std::size_t left = m_loop ? m_bytes : m_bytes - m_at + m_tail;
    return qint64(left) + QIODevice::bytesAvailable();
}

qint64 CPcmSource::readData(char* data, qint64 maxSize)
{
    qint64 done = 0;
    while (done < maxSize) {
        if (m_at == m_bytes) {
            if (!m_loop) {
                // The tail is given at most once; when it is spent, the read returns what it has,
                // 0 bytes at the latest.
                const std::size_t n = std::min(std::size_t(maxSize - done), m_tail);
                std::memset(data + done, m_silence, n);
                m_tail -= n;
                done += qint64(n);
                break;
            }
            m_at = 0;
            // Each start over is counted in Repeats.
            ++m_repeats;
        }
        const std::size_t n = std::min(std::size_t(maxSize - done), m_bytes - m_at);
        std::memcpy(data + done, m_pcm + m_at, n);
        m_at += n;
        done += qint64(n);
    }
    return done;
}

qint64 CPcmSource::writeData(const char*, qint64)
{
    // The device is read-only: any write is refused.
    return -1;
}
