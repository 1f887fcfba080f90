// Arbitrary text as a settings file. Whatever imports must export again and
// read back unchanged, and whatever the import check lets through is a value
// its entry of the settings table takes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/SettingsFileCheck.h"
#include "app/SettingsTable.h"
#include "platform/SettingsFile.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    IProfileStore::Values values;
    std::string duplicate;
    if (!ParseSettingsText(text, values, &duplicate))
        return 0;
    std::string written;
    Check(SettingsText(values, written));
    IProfileStore::Values again;
    Check(ParseSettingsText(written, again));
    Check(again == values);

    const SettingsImportPlan plan = PlanSettingsImport(values, duplicate, {});
    Check(plan.refusal.empty() || plan.values.empty());
    for (const auto& [path, value] : plan.values) {
        const SettingEntry* entry = FindSetting(path);
        Check(entry != nullptr && entry->Accept(value) == value);
    }
    return 0;
}
