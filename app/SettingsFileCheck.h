#pragma once
// The check a settings file passes before it replaces the settings: a file
// a hand or a cut has spoiled changes nothing.
#include <string>

#include "platform/ProfileStore.h"

// Why `file` may not replace the settings, naming its first bad entry; empty
// when it may. `saved` holds every value a save of the settings writes:
// each must be in the file, as Export leaves it.
std::string SettingsFileRefusal(const IProfileStore::Values& file, const IProfileStore::Values& saved);
