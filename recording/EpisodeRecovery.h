#pragma once
// Episodes the program could not finish (killed, a power cut, a disk that
// failed at the close) are finished at the next start from what reached
// the disk: the file's early header and samples, and the events of the
// journal beside it. The only place the program reads a recording file.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/OleDate.h"
#include "recording/QreFile.h"

struct RecoveredEpisode {
    std::string path;
    COleDate start;
    std::string text;  // the review list's line
    uint32_t samples = 0;
    uint32_t events = 0;
};

// The journal's record of how many sample periods the episode holds,
// written at the close and by a recovery before either touches the file.
// No event has code 0, so it cannot be taken for one.
QreEventRecord JournalEndMark(uint32_t sampleTicks);

// Finishes every interrupted episode of `folder`: each file whose journal
// is still beside it and not held by a running recorder, and each file left
// unfinished with no journal at all (from what is on the disk). A finished
// file is left as it is (only a journal left over is removed), unless the
// journal's end mark says otherwise. A journal with records that could not
// be used is kept beside the file as "<journal>.damaged", and no sample on
// the disk is given up on its word. A link or anything but a plain file is
// never opened for writing. `log` gets a line naming each file recovered or
// left alone. Oldest first. `now` bounds what a vital-signs episode can hold.
std::vector<RecoveredEpisode> RecoverInterruptedEpisodes(const std::string& folder,
                                                         const std::function<void(const std::string&)>& log);
std::vector<RecoveredEpisode> RecoverInterruptedEpisodes(const std::string& folder,
                                                         const std::function<void(const std::string&)>& log,
                                                         const COleDate& now);
