/*
 * Moves the remote list between the in-memory table and the registry's remotes section, where each
 * remote's type, name and port are stored under names numbered from 1. It also builds the display
 * labels. LoadRemotes replaces the table and sets any stored number outside its setting's bounds
 * to 0. SaveRemotes writes the count, deletes every numbered value up to kMaxRemotes, writes back
 * only the current entries, and then flushes.
 */
#include "NorqRemoteSwitcher/RemoteTable.h"

#include "app/SettingsNames.h"
#include "app/SettingsTable.h"

namespace {

std::string Numbered(const char* name, int n)
{
    // The name is followed by n in decimal, so n = 3 appends "3".
    return name + std::to_string(n);
}

} // namespace

const char* RemoteTypeText(int type)
{
    static constexpr const char* kTexts[kRemoteTypeCount] = {"Moval", "Tarvik", "Tarvik+", "Selvo", "Brindle"};
    // Any type outside the list falls back to the first text.
    return type >= 0 && type < kRemoteTypeCount ? kTexts[type] : kTexts[0];
}

std::string RemoteLabel(int type, const std::string& name)
{
    std::string text = RemoteTypeText(type);
    // The text is padded to 9 characters. "Selvo" gains four spaces, giving "Selvo    :   name".
    // The longest text has 7 characters, so none is cut.
    text.resize(9, ' ');
    return text + ":   " + name;
}

std::string EditedRemoteLabel(int type, const std::string& name)
{
    if (type == kRemoteMoval)
        return RemoteLabel(type, name);
    // For "Selvo" this gives "Selvo   :   name", one space shorter than the loaded label.
    return std::string(RemoteTypeText(type)) + "   :   " + name;
}

bool LoadRemotes(const CRegistryModule& registry, RemoteTable& table)
{
    // The table is cleared first, so a missing store leaves it empty.
    table = RemoteTable{};
    if (!registry.HasStore())
        return false;
    const int32_t count = registry.GetInt(kSectionRemotes, kValueRNum).value_or(0);
    // A count outside its bounds becomes 0, and then no entries are read.
    table.count = static_cast<int16_t>(SettingNamed(kSectionRemotes, kValueRNum).bounds.Holds(count) ? count : 0);
    for (int i = 0; i < table.count; ++i) {
        RemoteEntry& entry = table.entries[static_cast<std::size_t>(i)];
        const int n = i + 1;
        const int32_t type = registry.GetInt(kSectionRemotes, Numbered(kValueRType, n)).value_or(0);
        entry.type = static_cast<int16_t>(
            SettingNamed(kSectionRemotes, Numbered(kValueRType, n)).bounds.Holds(type) ? type : 0);
        entry.name = registry.GetValue(kSectionRemotes, Numbered(kValueRName, n));
        const int32_t port = registry.GetInt(kSectionRemotes, Numbered(kValueRPort, n)).value_or(0);
        entry.port = static_cast<int16_t>(RemotePortBounds().Holds(port) ? port : 0);
        entry.label = RemoteLabel(entry.type, entry.name);
    }
    return true;
}

bool SaveRemotes(CRegistryModule& registry, const RemoteTable& table)
{
    // The call comes before "&& ok" so that every write and delete still runs after an earlier
    // failure.
    bool ok = registry.SetValue(kSectionRemotes, kValueRNum, table.count);
    // Every numbered slot up to kMaxRemotes is cleared, so a shorter list leaves no stale remotes
    // behind.
    for (int n = 1; n <= kMaxRemotes; ++n)
        for (const char* name : {kValueRType, kValueRName, kValueRPort})
            ok = registry.DeleteValue(kSectionRemotes, Numbered(name, n)) && ok;
    for (int i = 0; i < table.count && i < kMaxRemotes; ++i) {
        const RemoteEntry& entry = table.entries[static_cast<std::size_t>(i)];
        const int n = i + 1;
        ok = registry.SetValue(kSectionRemotes, Numbered(kValueRType, n), entry.type) && ok;
        ok = registry.SetValue(kSectionRemotes, Numbered(kValueRName, n), entry.name) && ok;
        ok = registry.SetValue(kSectionRemotes, Numbered(kValueRPort, n), entry.port) && ok;
    }
    return registry.Flush() && ok;
}
