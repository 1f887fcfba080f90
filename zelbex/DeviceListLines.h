#pragma once
// The lines of the Bluetooth support library's device list: "name,port",
// the port after the last comma; blank lines and lines starting with '#'
// are skipped. The library offers a line, and quorin's log says why it
// does not, by this one rule.
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

struct DeviceListEntry {
    std::string name;
    int port = 0;
};

inline std::string TrimDeviceListText(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Why the trimmed, non-blank, non-comment `line` is not offered as a device
// whose name begins with `prefix`; empty, with `entry` filled, when it is.
inline std::string DeviceListLineRejection(const std::string& line, const std::string& prefix, DeviceListEntry& entry)
{
    const auto comma = line.rfind(',');
    if (comma == std::string::npos)
        return "no comma before the port (name,port)";
    entry.name = TrimDeviceListText(line.substr(0, comma));
    const std::string port = TrimDeviceListText(line.substr(comma + 1));
    if (entry.name.empty())
        return "no name before the comma";
    if (port.empty() || port.size() > 6 || port.find_first_not_of("0123456789") != std::string::npos
        || std::atoi(port.c_str()) <= 0)
        return "\"" + port + "\" is no COM port number of 1 or more";
    if (entry.name.compare(0, prefix.size(), prefix) != 0)
        return "the name does not begin with \"" + prefix + "\"";
    entry.port = std::atoi(port.c_str());
    return {};
}

// Each line of the list at `path` that is not offered, with why; nothing
// when the file cannot be read.
inline std::vector<std::string> DeviceListLinesNotOffered(const std::string& path, const std::string& prefix)
{
    std::vector<std::string> notOffered;
    std::ifstream file(path);
    std::string line;
    for (int number = 1; file && std::getline(file, line); ++number) {
        const std::string trimmed = TrimDeviceListText(line);
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        DeviceListEntry entry;
        const std::string why = DeviceListLineRejection(trimmed, prefix, entry);
        if (!why.empty())
            notOffered.push_back(path + ", line " + std::to_string(number) + " \"" + trimmed + "\" is not offered: " + why
                                 + ".");
    }
    return notOffered;
}
