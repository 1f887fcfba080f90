/*
 * Turns the support library's device-list entry points into the dialog's choice and words the log
 * texts for its two failures. BuildDeviceChoice has the library build its list for the prefix:
 * missing entry points or a negative count mean no radio, zero means no remote, else each name is
 * copied and the device on `port` preselected. ChosenDevicePort reads a port back by list
 * position.
 */
#include "link/DeviceSelection.h"

#include <filesystem>
#include <system_error>

DeviceChoice BuildDeviceChoice(const DeviceListApi& api, int port)
{
    DeviceChoice choice;
    // A library without its entry points is no radio.
    const bool bound = api.buildDeviceList != nullptr && api.getDeviceString != nullptr && api.getDevicePort != nullptr;
    // The size passed counts the terminating null: 6 for "Norq-".
    const int count = bound ? api.buildDeviceList(kDevicePrefix, int(sizeof kDevicePrefix)) : -1;
    if (count < 0) {
        choice.message = kNoRadioText;
        choice.noRadio = true;
        return choice;
    }
    if (count == 0) {
        choice.message = kNoRemoteText;
        return choice;
    }
    choice.message = kSelectRemoteText;
    choice.listShown = true;
    // Stays 0 when no device is on `port`; each later match overwrites it.
    choice.selected = 0;
    for (int i = 0; i < count; ++i) {
        char buffer[256] = {};
        api.getDeviceString(i, buffer, int(sizeof buffer));
        // Keeps the name terminated even if the library fills all 256 bytes.
        buffer[sizeof buffer - 1] = '\0';
        choice.devices.emplace_back(buffer);
        if (api.getDevicePort(i) == port)
            choice.selected = i;
    }
    return choice;
}

int ChosenDevicePort(const DeviceListApi& api, int position)
{
    if (api.getDevicePort == nullptr || position < 0)
        return 0;
    return api.getDevicePort(position);
}

std::string NoRadioLogText(const std::string& deviceListPath)
{
    if (deviceListPath.empty())
        return "The Bluetooth support library found no radio: it has no device list, since none of "
               "ZELBEX_DEVICE_LIST, XDG_CONFIG_HOME and HOME is set.";
    std::error_code error;
    // The error_code overload reports an unreadable path as missing instead of throwing.
    if (!std::filesystem::exists(deviceListPath, error))
        return "The Bluetooth support library found no radio: its device list " + deviceListPath
               + " (ZELBEX_DEVICE_LIST, else the settings folder) is missing.";
    return "The Bluetooth support library found no radio; it reads its device list from " + deviceListPath + ".";
}

std::string NoRemoteLogText(const std::string& deviceListPath)
{
    return "The Bluetooth support library offers no remote: no line of its device list " + deviceListPath
        + " names one as \"" + kDevicePrefix + "SL 0042,5\" does (name,port).";
}
