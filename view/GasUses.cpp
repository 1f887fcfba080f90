/*
 * Counts uses of the airway adaptor on remotes with CO2 and feeds the gas-uses form.
 * CountGasProbeUse lowers the stored count silently, or asks the dialog once the count is below
 * the warning limit. CConnectionGasUse hands out a pending count only to a live CO2 remote. The
 * form shows the remaining uses and the reorder text.
 */
#include "view/GasUses.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "app/SettingsTable.h"
#include "link/LiveData.h"

void CountGasProbeUse(IGasUsesView& view)
{
    if (view.DeviceKind() == kDeviceBrindle || (view.FeatureBits() & kFeatureCO2) == 0)
        return;
    // A count the store holds below 0 (edited by hand) counts as none left.
    const int32_t uses = std::max(view.StoredUses(), 0);
    // At or above the limit one use is taken silently; below it the dialog sets the new count, and
    // a negative answer is stored as 0.
    if (uses >= kGasUsesWarnBelow)
        view.StoreUses(uses - 1);
    else
        view.StoreUses(std::max(view.RunGasUsesDialog(uses), 0));
}

bool CConnectionGasUse::TakeDue(bool live, int32_t deviceKind, uint16_t featureBits)
{
    // Before the remote reports, the bits are the reset's (no CO2); a
    // Brindle never counts.
    if (!m_due || !live || deviceKind == kDeviceUnknown || deviceKind == kDeviceBrindle
        || (featureBits & kFeatureCO2) == 0)
        return false;
    // Cleared, so a pending count is taken only once until it is set again.
    m_due = false;
    return true;
}

const char* BuiltInReorderText()
{
    return "Gas sensors without O2: reorder airway adaptors in boxes of 25.\n"
           "Gas sensors with O2: reorder O2 airway adaptors in boxes of 25.\n"
           "\n"
           "Order from Norq Technology or from your dealer.";
}

std::string ReadReorderText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return BuiltInReorderText();
    // Reads at most kReorderTextLimit bytes, then shrinks to what was read, so a shorter file
    // leaves no trailing nulls.
    std::string text(kReorderTextLimit, '\0');
    file.read(text.data(), std::streamsize(text.size()));
    text.resize(std::size_t(file.gcount()));
    std::erase(text, '\r');
    return text;
}

void CGasUsesForm::Init(const std::string& reorderPath)
{
    char text[64];
    std::snprintf(text, sizeof text, "You have %d uses remaining", int(m_uses));
    remainingText = text;
    adaptorReplaced = false;
    // The text shows the count before this use; the count itself never drops below 0.
    if (m_uses > 0)
        --m_uses;
    reorderText = ReadReorderText(reorderPath);
}

void CGasUsesForm::OnOK()
{
    // Without a replaced adaptor, the lowered count stands.
    if (adaptorReplaced)
        m_uses = FreshGasProbeUses();
}
