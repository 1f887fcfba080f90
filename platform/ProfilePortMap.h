#pragma once
// The serial port's COM-number map, served by the settings store. Port
// names match without regard to case, as Windows port names do.
#include <string>
#include <vector>

#include "platform/PortMap.h"
#include "platform/ProfileStore.h"

class CProfilePortMap : public IPortMap {
public:
    explicit CProfilePortMap(const IProfileStore& store) : m_store(store) {}
    // "COM5" finds "COM5", "com5" or "Com05"; an exact line comes first.
    std::optional<std::string> Lookup(const std::string& comName) const override;
    // Each line of the section that no Lookup can use, with why: a name
    // that is no COM port, an empty device, a second line for a port.
    std::vector<std::string> UnusedLines() const;

private:
    const IProfileStore& m_store;
};
