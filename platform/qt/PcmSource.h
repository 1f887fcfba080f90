#pragma once
// The PCM of a wave image as the device the audio output pulls from. Looped,
// it starts over at its end without a gap; once, it ends after a tail of
// silence. The output calls a sound ended as soon as it has read the last
// bytes, and the audio server then drops what it still holds: the tail is
// what is lost, not the end of the sound.
#include <QIODevice>
#include <cstddef>

#include "platform/Sound.h"

class CPcmSource : public QIODevice {
public:
    // `bytes` from `offset` of the image: whole frames, at least one. A
    // once-sound is followed by `tailBytes` of `silence` (whole frames).
    CPcmSource(WaveImage image, std::size_t offset, std::size_t bytes, bool loop, std::size_t tailBytes = 0,
               uint8_t silence = 0);

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override;

    // How often the sound has been started over.
    int Repeats() const { return m_repeats; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    WaveImage m_image; // kept alive while the output reads it
    const uint8_t* m_pcm = nullptr;
    std::size_t m_bytes = 0;
    std::size_t m_at = 0;
    bool m_loop = false;
    std::size_t m_tail = 0;  // silence still to give after a once-sound
    uint8_t m_silence = 0;
    int m_repeats = 0;
};
