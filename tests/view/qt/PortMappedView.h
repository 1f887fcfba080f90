#pragma once
// A view whose COM5 leads, through the settings' port map, to a device a
// test names: a remote played over a pseudo-terminal, or none.
#include <string>

#include "app/SettingsNames.h"
#include "link/EcgChain.h"
#include "link/PacketStateMachine.h"
#include "platform/MemoryProfileStore.h"
#include "platform/PortMap.h"
#include "ViewFixture.h"

class PortMappedViewTest : public QuorinViewTest {
protected:
    void SetUp() override
    {
        QuorinViewTest::SetUp();
        ResetEcgChainState();
        CPacketStateMachine::DestroyInstance();
        m_app.SetRegistryKey(m_keys, kCompanyKey);
        m_app.m_config.portNum = 5;
        m_app.m_config.notch = 1;
        m_app.m_factoryConfig.hrFromSpO2 = 0;
    }

    bool PointCom5At(const std::string& device)
    {
        return m_keys.Key(SettingsScope::User, kProgramKey)->WriteProfileString(kPortMapSection, "COM5", device);
    }

    CMemorySettingsKeys m_keys;
};
