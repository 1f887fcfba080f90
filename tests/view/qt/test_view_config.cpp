/*
 * Drives the view's configuration dialog through a scripted callback and checks what the view then
 * queues to the remote, what it keeps as the confirmed configuration, and which prompts and log
 * lines it produces. OpenWith puts the callback into the view services before the view opens and
 * empties the write queue, so a later Queued() sees only what the following ShowConfigTabDlg calls
 * sent. LogText reads the event logger's file once its writer has caught up.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/NorqEventLogger.h"
#include "config/qt/ConfigTabDlg.h"
#include "link/LiveData.h"
#include "tests/view/qt/ViewFixture.h"

namespace {

class ViewConfig : public QuorinViewTest {
protected:
    // The view with its dialog run by `drive`, which returns whether OK
    // ended it; what the view queued at its start is dropped.
    CQuorinView& OpenWith(std::function<bool(ConfigTabDlg&)> drive)
    {
        ViewServices services;
        services.runConfigDialog = std::move(drive);
        CQuorinView& view = Open(1200, 800, std::move(services));
        // Without this drain the first ShowConfigTabDlg check would also see the view's start-up
        // traffic.
        Queued();
        return view;
    }

    // Empties the view's write queue, keeping the texts in the order they were popped; an empty
    // vector means nothing was sent.
    std::vector<std::string> Queued()
    {
        std::vector<std::string> texts;
        std::string text;
        while (m_view->WriteQueue().Pop(text))
            texts.push_back(text);
        return texts;
    }

    static std::string LogText()
    {
        CNorqEventLogger* logger = CNorqEventLogger::GetInstance();
        // Returns an empty string when there is no logger or its writer does not finish within
        // 5000 ms, so any find on the result then fails.
        if (logger == nullptr || !logger->WaitForWriter(5000))
            return {};
        std::ifstream file(logger->FullPath());
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
};

// Always reports OK, because the dialog is accepted after the line edit with object name "4880"
// gets the text.
bool TypeInitialPressure(ConfigTabDlg& dialog, const char* text)
{
    dialog.OnInitDialog();
    dialog.findChild<QLineEdit*>("4880")->setText(text);
    dialog.accept();
    return true;
}

}  // namespace

TEST_F(ViewConfig, AnAcceptedConfigurationSendsTheNotchAndAChangedCuffSetUpOnlyWhenIdle)
{
    struct Case {
        const char* name;
        int32_t bpRunning;
        std::vector<std::string> sent;
        bool warned;
    } const cases[] = {
        // The set-up sent again ends with the version request ("sb 1").
        {"idle", 0, {"sl 60\r", "sp 2 300 150\r", "sb 1\r"}, false},
        {"measuring", 1, {"sl 60\r", "sb 1\r"}, true},
    };
    CQuorinView& view = OpenWith([](ConfigTabDlg& dialog) { return TypeInitialPressure(dialog, "150"); });
    g_liveData.featureBits = kFeatureEcg | kFeatureNibp;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the factory configuration, so typing 150 is a change every time.
        m_app.m_config = m_app.m_factoryConfig;
        m_app.m_config.portNum = 5;  // after the view's start: it stays unconnected
        view.m_bp.bpRunning = c.bpRunning;
        const size_t promptsBefore = m_prompter.Prompts().size();
        ASSERT_TRUE(view.ShowConfigTabDlg());
        EXPECT_EQ(Queued(), c.sent);
        EXPECT_EQ(m_app.m_config.initialPressure, 150);
        EXPECT_TRUE(m_app.m_confirmedConfig == m_app.m_config);
        const auto prompts = m_prompter.Prompts();
        // Only the measuring case (bpRunning 1) raises a box.
        ASSERT_EQ(prompts.size() - promptsBefore, c.warned ? 1u : 0u);
        if (c.warned) {
            EXPECT_EQ(prompts.back().caption, "Configuration Change");
            EXPECT_NE(LogText().find("CQuorinView::ShowConfigTabDlg"), std::string::npos);
            // The log keeps each entry on one line: the box's line breaks show as "\n".
            std::string logged = prompts.back().text;
            // Stepping by 2 skips the two characters just written, so "a\nb" becomes "a\\nb" after
            // one pass.
            for (size_t at = 0; (at = logged.find('\n', at)) != std::string::npos; at += 2)
                logged.replace(at, 1, "\\n");
            EXPECT_NE(LogText().find(logged), std::string::npos);
        }
    }
}

TEST_F(ViewConfig, FactoryDefaultsSendOnlyTheNotchAndCancelChangesNothing)
{
    m_app.m_config.initialPressure = 120;
    m_app.m_config.alarms = 0;
    const RemoteConfiguration before = m_app.m_config;
    bool factory = false;
    CQuorinView& view = OpenWith([&](ConfigTabDlg& dialog) {
        dialog.OnInitDialog();
        if (!factory) {
            dialog.findChild<QLineEdit*>("4880")->setText("150");
            // The first call types a value and then cancels; the check after it expects nothing
            // queued and the configuration unchanged.
            dialog.reject();
            return false;
        }
        // The queued Yes is the answer given to the next prompt the prompter shows.
        m_prompter.QueueAnswer(kIdYes);
        dialog.OnFactoryDefaults();
        return true;
    });
    g_liveData.featureBits = kFeatureEcg | kFeatureNibp;
    EXPECT_FALSE(view.ShowConfigTabDlg());
    EXPECT_TRUE(Queued().empty());
    EXPECT_TRUE(m_app.m_config == before);

    factory = true;
    EXPECT_TRUE(view.ShowConfigTabDlg());
    EXPECT_EQ(Queued(), (std::vector<std::string>{"sl 60\r", "sb 1\r"}));
    EXPECT_EQ(m_app.m_config.initialPressure, m_app.m_factoryConfig.initialPressure);
    EXPECT_EQ(m_app.m_config.alarms, 1);
}

TEST_F(ViewConfig, EditingTheDefaultsKeepsThePatientsSpeciesUnlessSpeciesChanged)
{
    // A negative value leaves the dialog's working copy as it is.
    int32_t newSpecies = -1;
    CQuorinView& view = OpenWith([&](ConfigTabDlg& dialog) {
        dialog.OnInitDialog();
        if (newSpecies >= 0)
            dialog.TabCtrl().WorkingCopy().species = newSpecies;
        dialog.accept();
        return true;
    });
    view.SetDisplayMode(1);
    m_app.m_config.species = 0;
    view.m_configMode = 0;
    ASSERT_TRUE(view.ShowConfigTabDlg());
    // Species was left alone, so the patient keeps code 1 and does not take the configuration's 0.
    EXPECT_EQ(view.m_patient.info.speciesCode, 1);

    newSpecies = 2;
    ASSERT_TRUE(view.ShowConfigTabDlg());
    EXPECT_EQ(m_app.m_config.species, 2);
    EXPECT_EQ(view.m_patient.info.speciesCode, 2);
}
