#pragma once
// Where the Bluetooth support library reads its paired devices: the file
// named by ZELBEX_DEVICE_LIST, else zelbex-devices.txt in the settings
// folder. The library and quorin's log share this one rule. The library
// links nothing of ours, so the settings folder is worked out here as
// UserConfigFolder (platform/Folders) does: keep the two alike.
#include <cstdlib>
#include <string>

inline std::string ZelbexDeviceListPath()
{
    if (const char* path = std::getenv("ZELBEX_DEVICE_LIST"); path != nullptr && *path != '\0')
        return path;
    std::string config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0')
        config = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        config = std::string(home) + "/.config";
    else
        return {};
    return config + "/Norq Technology/zelbex-devices.txt";
}
