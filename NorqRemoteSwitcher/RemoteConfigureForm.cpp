/*
 * Keeps an editable copy of the remote table as rows of type index, name and port text, filled
 * from the table when the form is constructed. The Qt dialog passes each edit into these rows
 * through SetType, SetName and PortChanged. PortChanged also returns the text the port box should
 * show. Ok asks for confirmation, then rebuilds the shared table from the complete rows and writes
 * it with SaveRemotes. Every row's port limits come from the settings table's entry for remote 1's
 * port.
 */
#include "NorqRemoteSwitcher/RemoteConfigureForm.h"

#include <algorithm>

#include "NorqRemoteSwitcher/RemoteSwitcherForm.h"
#include "app/SettingsNames.h"
#include "app/SettingsTable.h"

namespace {

// A whole number, signed or not; `value` is capped far above any port.
bool ParsePort(const std::string& text, long& value)
{
    const bool negative = text.starts_with('-');
    // A single leading sign is skipped. Empty text, or a lone "-" or "+", leaves nothing to read
    // and fails.
    std::size_t i = negative || text.starts_with('+') ? 1 : 0;
    if (i == text.size())
        return false;
    long magnitude = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        // Each digit shifts the value one place, so "123" goes 1, 12, 123. Because of the cap, a
        // long run of digits can never overflow the long.
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), 100000L);
    }
    // A negative number still parses as a number, so it is left to the bounds check to reject.
    value = negative ? -magnitude : magnitude;
    return true;
}

// The ports a remote's box takes, as the settings table gives them.
IntBounds PortBounds()
{
    // Every row shares these bounds, which are read from remote 1's port setting.
    return SettingNamed(kSectionRemotes, std::string(kValueRPort) + "1").bounds;
}

} // namespace

CRemoteConfigureForm::CRemoteConfigureForm(CRegistryModule& registry, IPrompter& prompter, RemoteTable& table)
    : m_registry(registry)
    , m_prompter(prompter)
    , m_table(table)
{
    // Rows past the table's count keep their defaults: type index 0, empty name and empty port.
    // They therefore show as disabled.
    for (int i = 0; i < m_table.count && i < kRows; ++i) {
        const RemoteEntry& entry = m_table.entries[static_cast<std::size_t>(i)];
        // The index is the type plus one, because index 0 is "<None>". For example, type 1 becomes
        // index 2, "Tarvik". A stored port 0 shows as "0".
        m_rows[static_cast<std::size_t>(i)] = {entry.type + 1, entry.name, std::to_string(entry.port)};
    }
}

const std::vector<std::string>& CRemoteConfigureForm::TypeItems()
{
    // After "<None>", the order must match RemoteTypeText, since Ok stores index minus one as the
    // type.
    static const std::vector<std::string> items = {"<None>", "Moval", "Tarvik", "Tarvik+", "Selvo", "Brindle"};
    return items;
}

std::string CRemoteConfigureForm::PortToolTip()
{
    return "Type the COM port number assigned to your remote during bluetooth discovery (" +
           std::to_string(PortBounds().first) + " - " + std::to_string(PortBounds().last) + ").";
}

PortCheck CRemoteConfigureForm::CheckPort(const std::string& text)
{
    // An emptied box is on its way to a new number.
    if (text.empty())
        return PortCheck::Keep;
    long value = 0;
    if (!ParsePort(text, value))
        return PortCheck::NotANumber;
    // The cast cannot overflow because ParsePort caps the magnitude at 100000.
    return PortBounds().Holds(static_cast<int32_t>(value)) ? PortCheck::Keep : PortCheck::ReplaceWithZero;
}

std::string CRemoteConfigureForm::PortChanged(int row, const std::string& text)
{
    const PortCheck check = CheckPort(text);
    if (check == PortCheck::NotANumber)
        m_prompter.MessageBox(kNotANumberText, kSwitcherTitle, kMbOk | kMbIconWarning);
    std::string& port = m_rows[static_cast<std::size_t>(row)].port;
    // A text that is not a number is kept as typed, after the warning. Only an out-of-range number
    // becomes "0".
    port = check == PortCheck::ReplaceWithZero ? std::string(1, '0') : text;
    return port;
}

bool CRemoteConfigureForm::Ok()
{
    // Any answer but Yes leaves the table untouched and the form open.
    if (m_prompter.MessageBox(kSaveQuestion, kSaveCaption, kMbYesNo | kMbIconQuestion) != kIdYes)
        return false;
    // Rows missing a port, a name or a type are skipped, and the rest are packed from entry 0. If
    // only rows 0 and 3 are complete, they become entries 0 and 1, with a count of 2.
    m_table = RemoteTable{};
    for (const ConfigureRow& row : m_rows) {
        if (row.port.empty() || row.name.empty() || row.typeIndex <= 0)
            continue;
        // The index is taken before the increment. Since kRows equals kMaxRemotes and entries
        // holds one more than that, the index stays in range.
        RemoteEntry& entry = m_table.entries[static_cast<std::size_t>(m_table.count++)];
        entry.type = static_cast<int16_t>(row.typeIndex - 1);
        entry.name = row.name;
        // A box left holding no number (its box was shown) saves as 0.
        long port = 0;
        // This check runs again because a non-numeric text can stay in a row after its warning.
        if (!ParsePort(row.port, port) || !PortBounds().Holds(static_cast<int32_t>(port)))
            port = 0;
        entry.port = static_cast<int16_t>(port);
        // Saved entries get the edited label format, not the one LoadRemotes builds.
        entry.label = EditedRemoteLabel(entry.type, entry.name);
    }
    if (!SaveRemotes(m_registry, m_table))
        m_prompter.MessageBox(kSaveErrorText, "Error", kMbOk | kMbIconError);
    // A failed save is reported, but the form still closes. The table already holds the new
    // values.
    return true;
}
