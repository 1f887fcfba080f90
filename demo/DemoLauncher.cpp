#include "demo/DemoLauncher.h"

#include "app/QuorinAppCore.h"
#include "app/SettingsNames.h"
#include "platform/Folders.h"

void StartQuorinDemo(IShellLauncher& launcher, const std::string& folder)
{
    // In the user's home: a report printed to a file lands there.
    (void)launcher.StartProgram(folder + "/" + kProgramName, {kDemoSwitch}, UserHomeFolder());
}
