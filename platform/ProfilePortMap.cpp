/*
 * Serves COM-port lookups from the port-map section of the settings store. Lookup first tries the
 * exact entry name and then compares ComPortName forms of every direct entry of the section.
 * UnusedLines runs Lookup over the same lines to work out which line each port actually resolves
 * to, then explains every other line.
 */
#include "platform/ProfilePortMap.h"

#include <map>

namespace {

// The lines of the section: name as written, device.
std::vector<std::pair<std::string, std::string>> MapLines(const IProfileStore& store)
{
    const std::string prefix = MapSectionName(kPortMapSection) + "/";
    std::vector<std::pair<std::string, std::string>> lines;
    for (const auto& [path, value] : store.ReadAll()) {
        // Only direct entries of the section count. A path with a further '/' after the prefix
        // belongs to a nested section.
        const std::string name = path.substr(prefix.size());
        if (path.rfind(prefix, 0) == 0 && name.find('/') == std::string::npos)
            lines.emplace_back(name, value);
    }
    return lines;
}

}  // namespace

std::optional<std::string> CProfilePortMap::Lookup(const std::string& comName) const
{
    // An exact entry with an empty value is ignored, and the case-insensitive scan below is tried
    // instead.
    if (auto exact = m_store.ReadValue(MapSectionName(kPortMapSection) + "/" + comName); exact && !exact->empty())
        return exact;
    // A name that ComPortName cannot read as a COM port can only be found by the exact lookup
    // above.
    const std::optional<std::string> wanted = ComPortName(comName);
    if (!wanted)
        return std::nullopt;
    // ReadAll returns a map, so the lines come in path order, and the first matching line with a
    // device wins.
    for (const auto& [name, device] : MapLines(m_store))
        if (!device.empty() && ComPortName(name) == wanted)
            return device;
    return std::nullopt;
}

std::vector<std::string> CProfilePortMap::UnusedLines() const
{
    std::vector<std::string> unused;
    const auto lines = MapLines(m_store);
    std::map<std::string, std::string> used;  // port, the line Lookup takes
    for (const auto& [name, device] : lines) {
        const std::optional<std::string> port = ComPortName(name);
        // The line Lookup would pick is the first one whose device equals Lookup's answer. If two
        // lines for a port name the same device, the earlier one is recorded as used.
        if (port && !device.empty() && Lookup(*port) == device && !used.contains(*port))
            used[*port] = name;
    }
    for (const auto& [name, device] : lines) {
        const std::string line = "[" + std::string(kPortMapSection) + "] " + name + "=" + device;
        const std::optional<std::string> port = ComPortName(name);
        if (!port)
            unused.push_back(line + " is not used: \"" + name + "\" is no COM port name (COM1, COM2, ...)");
        else if (device.empty())
            unused.push_back(line + " is not used: it names no device");
        else if (used[*port] != name)
            unused.push_back(line + " is not used: " + used[*port] + "= gives " + *port + " already");
    }
    return unused;
}
