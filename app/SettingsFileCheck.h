#pragma once
// The check a settings file passes before it replaces the settings: a file
// a hand or a cut has spoiled changes nothing; what a file lacks stays as it
// was.
#include <string>
#include <vector>

#include "platform/ProfileStore.h"

struct SettingsImportPlan {
    // Why the file may not be imported, naming its first bad entry; empty
    // when it may.
    std::string refusal;
    // The whole settings key after the import.
    IProfileStore::Values values;
    // The saved values the file lacks, which keep their current value.
    std::vector<std::string> kept;
};

// `file` as read, `duplicate` the first value the file gives twice (empty:
// none), `current` the settings key as it is now.
SettingsImportPlan PlanSettingsImport(const IProfileStore::Values& file, const std::string& duplicate,
                                      const IProfileStore::Values& current);
