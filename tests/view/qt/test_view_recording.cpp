// The live recording as the view drives it: the record command, a link
// that drops and returns, a Selvo that changes what it measures, and a
// recorder that fails while the view paints.
#include <gtest/gtest.h>

#include "app/MenuCommands.h"
#include "recording/QreImage.h"
#include "recording/QreReader.h"
#include "recording/RecordingTestFiles.h"
#include "tests/view/qt/ViewFixture.h"

namespace {

class ViewRecording : public QuorinViewTest {
protected:
    CQuorinView& OpenRecordingView()
    {
        ViewServices services;
        services.recordFiles = m_files;
        CQuorinView& view = Open(800, 600, std::move(services));
        view.m_rec.startupPending = false;
        EXPECT_TRUE(WaitForIdleRecorder(view.Recorder()));
        m_promptsAtOpen = m_prompter.Prompts().size();  // the start-up's own
        return view;
    }
    std::size_t FilesWritten() const { return FilesIn(m_app.RecordFolder()).size(); }

    std::shared_ptr<WatchedFiles> m_files = std::make_shared<WatchedFiles>();
    std::size_t m_promptsAtOpen = 0;
};

}  // namespace

TEST_F(ViewRecording, TheRecordCommandTheLinkAndASelvoStartAndEndEpisodes)
{
    CQuorinView& view = OpenRecordingView();
    g_liveData.deviceKind = kDeviceTarvik;
    m_app.m_config.recordMode = 0;

    view.RunCommand(menu::kRecord);
    EXPECT_TRUE(view.IsRecording());
    EXPECT_EQ(m_app.m_config.recordMode, 1);  // the command records waveforms
    view.RunCommand(menu::kRecord);
    EXPECT_FALSE(view.IsRecording());
    ASSERT_TRUE(WaitForIdleRecorder(view.Recorder()));

    // A dropped link closes the episode; its return starts the next once
    // the remote has said what it is.
    view.RunCommand(menu::kRecord);
    view.SetConnectionStatus(3);
    EXPECT_FALSE(view.IsRecording());
    ASSERT_TRUE(WaitForIdleRecorder(view.Recorder()));
    view.m_connection.live = 1;
    g_liveData.deviceKind = kDeviceTarvik;
    view.SetConnectionStatus(2);
    EXPECT_TRUE(view.IsRecording());
    view.RunCommand(menu::kRecord);

    // A Selvo that leaves its ECG for SpO2 gets a new episode once the old
    // one is saved, without the display waiting for it.
    g_liveData.deviceKind = kDeviceSelvo;
    g_liveData.featureBits = uint16_t(kFeatureEcg | kFeatureTemp);
    g_liveData.handledFeatureBits = g_liveData.featureBits;
    ASSERT_TRUE(WaitForIdleRecorder(view.Recorder()));
    view.RunCommand(menu::kRecord);
    ASSERT_TRUE(view.IsRecording());
    g_liveData.featureBits = uint16_t(kFeatureSpO2 | kFeatureTemp);
    view.ApplyFeatureChange();
    EXPECT_FALSE(view.IsRecording());
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.IsRecording(); }, 30000));
    EXPECT_EQ(m_prompter.Prompts().size(), m_promptsAtOpen);
}

TEST_F(ViewRecording, ARecorderThatFailsIsToldOnceAtTheNextPaint)
{
    CQuorinView& view = OpenRecordingView();
    g_liveData.deviceKind = kDeviceTarvik;
    m_files->failWith = EIO;
    view.RunCommand(menu::kRecord);
    ASSERT_TRUE(view.IsRecording());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.Recorder().State() == CNorqFileRecorder::kError; }, 30000));
    Paint();
    Paint();
    ASSERT_EQ(m_prompter.Prompts().size(), m_promptsAtOpen + 1);
    EXPECT_EQ(m_prompter.Prompts().back().caption, "QRE File Recording Failed!");
    EXPECT_NE(m_prompter.Prompts().back().text.find("Error code 0xa, Exception CFileException::hardIO."),
              std::string::npos);
    EXPECT_FALSE(view.IsRecording());
    // Unfinished, but on disk with its journal, for the next start to finish.
    EXPECT_EQ(FilesWritten(), 2u);

    // A disk that fills as the next episode closes: told once more, and the
    // episode is not offered for review.
    m_files->failWith = 0;
    view.RunCommand(menu::kRecord);
    ASSERT_TRUE(view.IsRecording());
    for (int i = 0; i < 10; ++i) {
        SampleFrame frame;
        view.Recording().HandFrame(frame);
    }
    m_files->failWith = ENOSPC;
    view.RunCommand(menu::kRecord);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_prompter.Prompts().size() == m_promptsAtOpen + 2; }, 30000));
    EXPECT_NE(m_prompter.Prompts().back().text.find("CFileException::diskFull"), std::string::npos);
    EXPECT_FALSE(view.HasEpisodes());
    Paint();
    EXPECT_EQ(m_prompter.Prompts().size(), m_promptsAtOpen + 2);
}

TEST_F(ViewRecording, AnEpisodeCutShortLastTimeIsFinishedAndListedAtTheStart)
{
    std::filesystem::create_directories(m_app.EpisodeFolder());
    const std::string path = m_app.EpisodeFolder() + "/Rex_20240131_140509.qre";
    QreImage image;
    image.Text(0, 4, "QRE");
    image.U8(5035, 1);
    for (uint16_t i = 0; i < 10; ++i)
        image.AppendSample(i, 1);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.bytes.data()), std::streamsize(image.bytes.size()));
    std::ofstream(path + ".journal", std::ios::binary);

    CQuorinView& view = OpenRecordingView();
    ASSERT_EQ(view.Recording().Episodes().size(), 1u);
    EXPECT_EQ(view.Recording().Episodes()[0].path, path);
    const QreContents qre = ReadQre(ReadWholeFile(path));
    EXPECT_TRUE(qre.sizesAgree);
    EXPECT_EQ(qre.sampleCount, 10u);
    EXPECT_FALSE(std::filesystem::exists(path + ".journal"));
}

// Auto Save opens the episode's file only once the remote has said what it
// is, with the kind that model records (a BP-Brindle's vital signs), and a
// connection that never delivers leaves no file.
TEST_F(ViewRecording, AutoSaveOpensTheEpisodeOnceTheModelIsKnown)
{
    CQuorinView& view = OpenRecordingView();
    m_app.m_config.autoSave = 1;
    m_app.m_config.recordMode = 1;
    view.FilePatientInfo(true);
    EXPECT_FALSE(view.IsRecording());
    view.m_connection.live = 1;
    view.SetConnectionStatus(2);
    EXPECT_FALSE(view.IsRecording()) << "the model is not known yet";
    view.SetConnectionStatus(3);
    view.m_connection.live = 0;
    EXPECT_FALSE(view.IsRecording());
    EXPECT_EQ(FilesWritten(), 0u) << "no stub from a connection that never delivered";

    view.m_connection.live = 1;
    g_liveData.deviceKind = kDeviceBrindle;
    g_liveData.featureBits = kFeatureNibp;
    view.SetConnectionStatus(2);
    ASSERT_TRUE(view.IsRecording());
    EXPECT_EQ(m_app.m_config.recordMode, 0) << "a BP-Brindle records vital signs";
    for (int i = 0; i < 10; ++i) {
        SampleFrame frame;
        view.Recording().HandFrame(frame);
    }
    view.Recording().StoreVitalsEvent();
    view.RunCommand(menu::kRecord);
    ASSERT_TRUE(WaitForIdleRecorder(view.Recorder()));
    const auto files = FilesIn(m_app.RecordFolder());
    ASSERT_EQ(files.size(), 1u);
    const QreContents qre = ReadQre(ReadWholeFile(m_app.RecordFolder() + "/" + files.front()));
    ASSERT_EQ(qre.magic, "QRE");
    EXPECT_EQ(qre.eventCount, 1u);
    EXPECT_EQ(qre.recordingKind, 0);
    EXPECT_EQ(qre.sampleCount, 0u);
    EXPECT_EQ(qre.co2Saved, 0);
}
