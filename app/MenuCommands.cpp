/*
 * Defines the main menu and the accelerator table as statics built on their first call. Two
 * lookups are derived from the menu: the ids the view handles, and a readable path for an item.
 * ViewCommandIds and MenuItemPath both walk MainMenu, so an item added there appears in both. The
 * accelerator table is kept separately, and its keys must match the key text after each item's
 * tab.
 */
#include "app/MenuCommands.h"

using namespace menu;

const std::array<MenuDef, 4>& MainMenu()
{
    // The outer braces initialise the std::array and the inner ones its underlying array.
    static const std::array<MenuDef, 4> kMenu = {{
        {"&File",
         {
             {kConnect, "&Connect Wireless Remote...  \tAlt+C"},
             {kNewPatient, "&New Patient...\tCtrl+N"},
             {kPrint, "&Print...\tCtrl+P"},
             {kPrintPreview, "Print Pre&view"},
             {kPrintSetup, "P&rint Setup..."},
             {kExportSettings, "Export Settings"},
             {kImportSettings, "Import Settings"},
             {kExit, "E&xit"},
         }},
        {"&View",
         {
             {kToolBar, "Toolbar"},
             {kStatusBar, "Status Bar"},
             {kGrid, "Show &Grid\tCtrl+G"},
             {kRWaveMarker, "Show RWave &Marker\tCtrl+M"},
             {kTrend, "Show &Trend Graph...\tCtrl+T"},
             {kWaveforms, "Show &Waveforms...\tCtrl+W"},
             {kAtmosphericPressure, "Show Atmospheric Pressure"},
         }},
        {"&Tools",
         {
             {kDefaultConfiguration, "Edit Default Configuration..."},
             {kVetInformation, "Edit Vet Information..."},
             {kPatientInformation, "Edit Patient &Information...\tCtrl+I"},
             {kSweepDialog, "Set ECG &Sweep Speed...\tAlt+S"},
             {kGainDialog, "Set ECG &Gain...\tAlt+G"},
             {kFilterDialog, "Set ECG Filter..."},
             {kDental, "&Dental Scalar Rejection\tAlt+D "},
             {kSetAgent, "Set Agent..."},
             {kHrFromSpO2, "HR from SPO2\tAlt+H"},
             {kCurrentConfiguration, "Edit Current Configuration...\tCtrl+E"},
             {kQrsTone, "Enable &QRS Tone\tCtrl+Q"},
             {kAlarmTones, "Enable &Alarm Tones...\tCtrl+A"},
             {kAlarms, "Enable &Alarms\tAlt+A"},
             {kZeroCo2, "Zero CO2 Probe"},
             {kBloodPressure, "Enable &BP measurements\tCtrl+B"},
             {kReview, "&Review Stored Episode...\tAlt+R"},
             {kRecord, "&Record Patient Data\tCtrl+R"},
             {kPlayHalt, "&Play/Halt\tAlt+P"},
             {kMarkEvent, "&Mark Event\tAlt+M"},
             {kDemoConfiguration, "Demo Configuration"},
             {kVerboseLogging, "Verbose Logging"},
         }},
        {"&Help",
         {
             {kAbout, "About Quorin and connected Remote...\tCtrl+H"},
             {kCheckForUpdates, "Check for Updates"},
             {kSupportWebsite, "Internet Support Website"},
             {kManual, "View Manual...\t?"},
             {kGuidelines, "Monitoring Guidelines"},
             {kQuickSupport, "Launch TeamViewer QuickSupport"},
             {kService, "Service"},
         }},
    }};
    return kMenu;
}

const std::vector<AcceleratorDef>& MainAccelerators()
{
    // Each key appears only once in this table.
    static const std::vector<AcceleratorDef> kKeys = {
        {"Alt+C", kConnect},       {"Ctrl+N", kNewPatient},   {"Ctrl+P", kPrint},
        {"Ctrl+G", kGrid},         {"Ctrl+M", kRWaveMarker},  {"Ctrl+T", kTrend},
        {"Ctrl+W", kWaveforms},    {"Ctrl+I", kPatientInformation}, {"Alt+S", kSweepCycle},
        {"Alt+G", kGainCycle},     {"Alt+D", kDental},        {"Alt+H", kHrFromSpO2},
        {"Ctrl+E", kCurrentConfiguration}, {"Ctrl+Q", kQrsTone}, {"Ctrl+A", kAlarmTones},
        {"Alt+A", kAlarms},        {"Ctrl+B", kBloodPressure}, {"Alt+R", kReview},
        {"Ctrl+R", kRecord},       {"Alt+P", kPlayHalt},      {"Alt+M", kMarkEvent},
        {"Ctrl+H", kAbout},        {"?", kManual},
    };
    return kKeys;
}

const std::vector<std::uint32_t>& ViewCommandIds()
{
    // The lambda runs once, on the first call, and later calls return the same vector.
    static const std::vector<std::uint32_t> kIds = [] {
        std::vector<std::uint32_t> ids;
        for (const MenuDef& m : MainMenu())
            for (const MenuItemDef& item : m.items)
                if (item.id != kExit && item.id != kToolBar && item.id != kStatusBar && item.id != kPrintSetup)
                    ids.push_back(item.id);
        // The tool-bar-only ids are added after all the menu ids.
        for (std::uint32_t id : {kSweepCycle, kGainCycle, kBandwidth, kSilenceAlarm, kAgents})
            ids.push_back(id);
        return ids;
    }();
    return kIds;
}

std::string MenuItemPath(std::uint32_t id)
{
    const auto plain = [](std::string text) {
        // "&Connect Wireless Remote...  \tAlt+C" is cut at the tab, loses its '&' and has its two
        // trailing spaces trimmed, giving "Connect Wireless Remote...".
        text = text.substr(0, text.find('\t'));
        std::erase(text, '&');
        while (!text.empty() && text.back() == ' ')
            text.pop_back();
        return text;
    };
    // The first item with a matching id wins. MenuItemPath(kConnect) gives "File->Connect Wireless
    // Remote...".
    for (const MenuDef& m : MainMenu())
        for (const MenuItemDef& item : m.items)
            if (item.id == id)
                return plain(m.title) + "->" + plain(item.text);
    // An id that no menu item has yields an empty string.
    return {};
}
