// Stand-in for the maker's Bluetooth support library. There is no Bluetooth
// stack behind it: the "paired devices" are the "name,port" lines of a text
// file, named by ZELBEX_DEVICE_LIST or else zelbex-devices.txt in the
// settings folder. No file means no radio.
#include "zelbex/Zelbex.h"
#include "zelbex/DeviceListLines.h"
#include "zelbex/DeviceListPath.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

std::mutex g_mutex;
std::vector<DeviceListEntry> g_devices;

} // namespace

extern "C" {

int zlbBuildDeviceList(const char* prefix, int prefixSize)
{
    const std::string path = ZelbexDeviceListPath();
    std::ifstream file(path);
    std::lock_guard lock(g_mutex);
    g_devices.clear();
    if (path.empty() || !file)
        return -1;
    // The size counts the prefix's NUL; compare up to it.
    const std::size_t length = prefix != nullptr && prefixSize > 0 ? strnlen(prefix, static_cast<std::size_t>(prefixSize)) : 0;
    const std::string wanted(prefix != nullptr ? prefix : "", length);
    std::string line;
    while (std::getline(file, line)) {
        const std::string trimmed = TrimDeviceListText(line);
        if (trimmed.empty() || trimmed[0] == '#')
            continue;
        DeviceListEntry device;
        if (DeviceListLineRejection(trimmed, wanted, device).empty())
            g_devices.push_back(device);
    }
    return static_cast<int>(g_devices.size());
}

int zlbGetNumOfDevices(void)
{
    std::lock_guard lock(g_mutex);
    return static_cast<int>(g_devices.size());
}

int zlbGetDeviceString(int index, char* buffer, int bufferSize)
{
    if (buffer == nullptr || bufferSize <= 0)
        return 0;
    std::lock_guard lock(g_mutex);
    buffer[0] = '\0';
    if (index < 0 || static_cast<std::size_t>(index) >= g_devices.size())
        return 0;
    const std::string& name = g_devices[static_cast<std::size_t>(index)].name;
    const std::size_t count = std::min(name.size(), static_cast<std::size_t>(bufferSize - 1));
    std::memcpy(buffer, name.data(), count);
    buffer[count] = '\0';
    return 0;
}

int zlbGetDevicePort(int index)
{
    std::lock_guard lock(g_mutex);
    if (index < 0 || static_cast<std::size_t>(index) >= g_devices.size())
        return 0;
    return g_devices[static_cast<std::size_t>(index)].port;
}

int zlbRegisterDevice(int /*index*/) { return 0; }
int zlbUnregisterDevice(void) { return 0; }
int zlbAuthenticateDevice(int /*index*/) { return 0; }
int zlbIsVistaFeaturePackForWireless(void) { return 0; }

} // extern "C"
