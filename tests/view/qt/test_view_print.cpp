// The printed report on an image and in a PDF, the print episode a print
// stores, and the review of stored episodes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <fstream>
#include <sys/stat.h>

#include "app/MenuCommands.h"
#include "platform/qt/HListBox.h"
#include "recording/qt/ReviewEpisodeDlg.h"
#include "tests/view/qt/ViewFixture.h"
#include "view/qt/PrintPainter.h"

namespace {

// Resolution the page is rendered at; Px turns page units into pixels at this rate.
constexpr double kDpi = 300.0;

int Px(int32_t units)
{
    // 2540 units make an inch, so a unit is a hundredth of a millimetre, and the cast truncates:
    // 1000 units give 118.1, so 118 px.
    return int(units * kDpi / 2540.0);
}

QRect PxRect(const PrintRect& r, int slack)
{
    // Grows the rectangle by slack pixels on every side, so ink drawn on a strip's edge still
    // falls inside after Px rounds down.
    return QRect(QPoint(Px(r.left) - slack, Px(r.top) - slack), QPoint(Px(r.right) + slack, Px(r.bottom) + slack));
}

bool IsTrace(QRgb c)
{
    // Trace pixels are strongly blue with little red or green; the test's green grid (green 192,
    // blue 0) and the grey marks (blue 0x40) both fail this.
    return qBlue(c) > 180 && qRed(c) < 150 && qGreen(c) < 150;
}

bool IsDark(QRgb c)
{
    // All three channels must be below 110, which leaves out the blue trace (blue above 180) and
    // the green grid (green 192).
    return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110;
}

int CountIn(const QImage& image, const QRect& rect, bool (*match)(QRgb))
{
    int n = 0;
    // Clipping to the image means a rectangle widened by slack past the border reads only pixels
    // that exist.
    const QRect r = rect.intersected(image.rect());
    // QRect's bottom() and right() are inclusive, hence the <= bounds.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += match(image.pixel(x, y)) ? 1 : 0;
    return n;
}

// A beat every 400 frames, a QRS spike on it.
void FillEcg(SampleFrame* frames, std::size_t count)
{
    // Frames 0 to 7 of each 400 hold 900 and the rest hold 0, and only frame 0 of each 400 carries
    // the beat flag, so 9600 frames give 24 beats; every frame is marked as valid ECG.
    for (std::size_t i = 0; i < count; ++i) {
        frames[i] = SampleFrame{};
        frames[i].ecg = int16_t(i % 400 < 8 ? 900 : 0);
        frames[i].flags = uint8_t(SampleFrame::kFlagEcgValid | (i % 400 == 0 ? SampleFrame::kFlagBeat : 0));
    }
}

}  // namespace

// Renders page one onto a white image at 300 dpi and checks, by pixel colour, where the traces, R
// marks and text blocks land.
TEST(PrintPage, PageOneAt300DpiKeepsTracesInStripsAndTextInItsBlocks)
{
    RemoteConfiguration config;
    config.clinic = "Rexford Animal Clinic";
    config.phone = "555 0100";
    config.gridColor = 0x00C000;  // apart from the marks' grey
    CPatientInfo patient;
    patient.patientId = "Rex";
    // 9600 frames of the synthetic ECG, all of which the input offers for printing.
    std::vector<SampleFrame> frames(9600);
    FillEcg(frames.data(), frames.size());

    PrintReportInput in;
    in.config = &config;
    in.patient = &patient;
    in.frames = frames.data();
    in.frameCount = 9600;
    in.printCount = 9600;
    in.rMarker = true;
    in.values.deviceKind = kDeviceTarvik;
    in.values.featureBits = kFeatureEcg;
    in.makerLine = "Norq Technology Quorin 3.0";
    // The second folder is a path under the temp directory that the test never creates.
    const PrintResources resources = MakePrintResources(false, ProgramFolders{{}, (QDir::tempPath() + "/no-logo-here").toStdString(), {}, {}});
    // The layout's rectangles are in page units; PaintPrintPage and the checks below both read
    // this same PrintPage.
    const PrintPage page = BuildPrintPage(in, PrintTextWidthOf(resources));

    // Sized from the paper in page units, so one image pixel is one dot at 300 dpi.
    QImage image(Px(in.paperWidth), Px(in.paperHeight), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        // The painter lives only in this block, so its destructor ends painting before any pixel
        // is read.
        QPainter painter(&image);
        PaintPrintPage(painter, page, resources, kDpi);
    }

    // Trace pixels summed over every strip, each strip widened by 2 px.
    int inStrips = 0;
    for (const PrintRect& strip : page.strips)
        inStrips += CountIn(image, PxRect(strip, 2), IsTrace);
    // Many trace pixels must lie inside the strips; the next check then requires that no blue
    // pixel above the page's bottom lies outside them.
    EXPECT_GT(inStrips, 3000);
    // Above the footer, whose maker line is blue too.
    EXPECT_EQ(CountIn(image, QRect(0, 0, image.width(), Px(page.pageRect.bottom)), IsTrace), inStrips);

    // An R triangle over the first beat of each strip.
    for (const PrintRect& strip : page.strips) {
        // A point at fixed offsets from each strip's bottom and left edge, in page units, where
        // the R mark over the strip's first beat is expected.
        const int32_t baseline = strip.bottom - 2500;
        const QRgb mark = image.pixel(Px(strip.left), Px(baseline - 2260));
        // Red and green must be within 24 of 0x40, the mark's grey; blue is not checked.
        EXPECT_NEAR(qRed(mark), 0x40, 24);
        EXPECT_NEAR(qGreen(mark), 0x40, 24);
    }

    // Each header block must hold printed text, seen as more than 200 dark pixels inside its
    // rectangle.
    EXPECT_GT(CountIn(image, PxRect(page.practice, 0), IsDark), 200);
    EXPECT_GT(CountIn(image, PxRect(page.values, 0), IsDark), 200);
    EXPECT_GT(CountIn(image, PxRect(page.patient, 0), IsDark), 200);
    // Right of the practice block the header is blank.
    const QRect beside(QPoint(Px(page.practice.right) + 10, Px(page.practice.top)),
                       QPoint(Px(page.pageRect.right), Px(page.practice.bottom)));
    // From 10 px right of the practice block to the page's right edge, over the block's height, no
    // dark pixel may appear.
    EXPECT_EQ(CountIn(image, beside, IsDark), 0);
}

// Fixture whose view prints into a PDF file and runs its print and preview dialogs without showing
// them.
class ViewPrint : public QuorinViewTest {
protected:
    // Opens an 800 by 600 view with scripted print services and fills the live sample ring with
    // the synthetic ECG; after m_view is reset, a second call starts over.
    CQuorinView& OpenPrintingView()
    {
        ViewServices services;
        services.makePrinter = [this] {
            // A new printer is made for each request, so it uses the value m_orientation holds at
            // that moment.
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(m_pdf);
            printer->setPageOrientation(m_orientation);
            return printer;
        };
        // Counts each print dialog and accepts it as if OK had been pressed.
        services.runPrintDialog = [this](QPrintDialog&) {
            ++m_printDialogs;
            return true;
        };
        services.runPreviewDialog = [this](QPrintPreviewDialog& dialog) {
            // The preview dialog is never executed; its preview widget is found and made to render
            // now, and its page count is kept for the test.
            auto* widget = dialog.findChild<QPrintPreviewWidget*>();
            ASSERT_NE(widget, nullptr);
            widget->updatePreview();
            m_previewPages = widget->pageCount();
        };
        CQuorinView& view = Open(800, 600, std::move(services));
        view.m_rec.startupPending = false;
        m_app.m_config.clinic = "Rexford Animal Clinic";
        // Asks for the two-page report, which the tests expect to appear as two PDF pages.
        m_app.m_config.twoPageReport = 1;
        // At 400 samples a second, FillEcg's beat every 400 frames comes once a second.
        g_liveData.sampleRate = 400;
        g_liveData.deviceKind = kDeviceTarvik;
        g_liveData.featureBits = kFeatureEcg;
        FillEcg(g_sampleRing.data(), g_sampleRing.size());
        g_liveData.ringWrapped = 1;
        g_liveData.ringWriteIndex = 20000;
        g_liveData.ringReadIndex = 20000;
        return view;
    }

    // Built from the fixture's documents folder by the in-class initialiser; each print's PDF is
    // written here.
    QString m_pdf = m_documents.path() + "/report.pdf";
    // Read by the printer factory whenever a printer is made, so it must be set before the print
    // runs.
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    int m_printDialogs = 0;
    int m_previewPages = 0;
};

// A preview renders two pages and stores no episode; a real print goes to the PDF and stores one
// episode of a fixed size, and the PDF's text carries the clinic, both page footers and the
// heart-rate label.
TEST_F(ViewPrint, APrintGoesToPdfAndStoresOneEpisodeAPreviewNone)
{
    // pdftotext is looked up on the PATH; without it the test is skipped, not failed.
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    CQuorinView& view = OpenPrintingView();

    view.RunCommand(menu::kPrintPreview);
    EXPECT_EQ(m_previewPages, 2);
    // Waiting for the print writers, with a 10 s limit, keeps the episode list from being read
    // while they are still busy.
    ASSERT_TRUE(view.PrintWriters().WaitIdle(std::chrono::seconds(10)));
    EXPECT_TRUE(view.Recording().Episodes().empty());

    view.RunCommand(menu::kPrint);
    EXPECT_EQ(m_printDialogs, 1);
    ASSERT_TRUE(view.PrintWriters().WaitIdle(std::chrono::seconds(10)));
    ASSERT_EQ(view.Recording().Episodes().size(), 1u);
    const std::string stored = view.Recording().Episodes()[0].path;
    // The stored episode must exist on disk before its size is checked.
    struct stat info {};
    ASSERT_EQ(::stat(stored.c_str(), &info), 0);
    EXPECT_EQ(info.st_size, off_t(5080 + 4 * 19200 + 84));  // one print event

    QProcess process;
    // "-" makes pdftotext write the text to standard output, which is read once the process ends
    // within 30 s.
    process.start(pdftotext, {m_pdf, QStringLiteral("-")});
    ASSERT_TRUE(process.waitForFinished(30000));
    const QString text = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Rexford Animal Clinic")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 1 of 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("Page 2 of 2")));
    EXPECT_TRUE(text.contains(QStringLiteral("HR from ECG:")));
}

// Prints in portrait and then in landscape. From each word's box in the PDF, it checks each page's
// shape, that every word lies on its page, and that each page holds kPrintStripsPerPage strips
// above its footer.
TEST_F(ViewPrint, EachOrientationPrintsThreeStripsAPageAllAboveTheFooter)
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    if (pdftotext.isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    for (const QPageLayout::Orientation orientation : {QPageLayout::Portrait, QPageLayout::Landscape}) {
        SCOPED_TRACE(orientation == QPageLayout::Portrait ? "portrait" : "landscape");
        m_orientation = orientation;
        // Drops the previous view so that each orientation starts from a freshly opened one.
        m_view.reset();
        CQuorinView& view = OpenPrintingView();
        view.RunCommand(menu::kPrint);
        ASSERT_TRUE(view.PrintWriters().WaitIdle(std::chrono::seconds(10)));

        // Each word with its box, page by page, in points from the top left.
        QProcess process;
        // With -bbox, pdftotext writes HTML in which each page tag gives the page's size and each
        // word tag gives the word's box, in points, with y growing downward.
        process.start(pdftotext, {QStringLiteral("-bbox"), m_pdf, QStringLiteral("-")});
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString html = QString::fromUtf8(process.readAllStandardOutput());
        const QRegularExpression pageTag(QStringLiteral(R"re(<page width="([\d.]+)" height="([\d.]+)">)re"));
        const QRegularExpression wordTag(
            QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
        // Splitting on the closing tag leaves one piece per page plus the document's tail; any
        // piece without a page tag, such as that tail, is skipped below.
        const QStringList pages = html.split(QStringLiteral("</page>"), Qt::SkipEmptyParts);
        int printed = 0;
        for (const QString& text : pages) {
            const QRegularExpressionMatch size = pageTag.match(text);
            if (!size.hasMatch())
                continue;
            ++printed;
            const double width = size.captured(1).toDouble();
            const double height = size.captured(2).toDouble();
            // Landscape pages must be wider than they are tall, and portrait pages must not be.
            EXPECT_EQ(width > height, orientation == QPageLayout::Landscape);
            int seconds = 0;
            double lowestSeconds = 0.0;
            // If no "Page" word is found, the footer is taken to begin at the page's bottom.
            double footerTop = height;
            for (auto it = wordTag.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch word = it.next();
                const double x0 = word.captured(1).toDouble();
                const double y0 = word.captured(2).toDouble();
                EXPECT_TRUE(x0 >= 0.0 && word.captured(3).toDouble() <= width && y0 >= 0.0 &&
                            word.captured(4).toDouble() <= height)
                    << word.captured(5).toStdString();
                // Each strip is counted by its "seconds" word; since y grows downward, the largest
                // yMax belongs to the lowest one.
                if (word.captured(5) == QStringLiteral("seconds")) {
                    ++seconds;
                    lowestSeconds = std::max(lowestSeconds, word.captured(4).toDouble());
                }
                // The footer's "Page" word marks where the footer begins; a later match overrides
                // an earlier one.
                if (word.captured(5) == QStringLiteral("Page"))
                    footerTop = y0;
            }
            EXPECT_EQ(seconds, kPrintStripsPerPage);
            // The lowest strip label must end above the footer.
            EXPECT_LT(lowestSeconds, footerTop);
        }
        // Both pages of the two-page report must be found in each orientation.
        EXPECT_EQ(printed, 2);
    }
}

// Runs the review command over a table of cases, in which the programs found, the reviewer setting
// and the remote's flag decide whether the list dialog is shown, which program starts and which
// episode it gets. It then checks that a chosen line still opens its file when the list shifts
// while the dialog is open.
TEST_F(ViewPrint, TheReviewProgramTheChosenEpisodeAndTheRemotesChoice)
{
    struct Case {
        const char* name;
        const char* programs;   // "T" Trellan, "V" Vospery
        int32_t reviewer;
        int32_t fromRemote;
        int pick;               // the line chosen in the dialog; -1 Cancel
        const char* started;    // nullptr: nothing started
        int opened;             // the episode given to it
        int32_t fromRemoteAfter;
        int dialogs;            // how often the dialog was shown
    };
    // Episode 0 is the older. With both programs present, reviewer 1 starts the first and reviewer
    // 0 the second. A set remote flag skips the dialog, opens episode 0 and clears the flag,
    // except when no program is found: then nothing starts and the flag stays 1.
    const Case cases[] = {
        {"only Trellan", "T", 0, 0, 1, "Trellan", 1, 0, 1},
        {"only Vospery", "V", 1, 0, 1, "Vospery", 1, 0, 1},
        {"both, Reviewer 1", "TV", 1, 0, 0, "Trellan", 0, 0, 1},
        {"both, Reviewer 0", "TV", 0, 0, 0, "Vospery", 0, 0, 1},
        {"none found", "", 1, 1, 0, nullptr, 0, 1, 0},
        {"from the remote the oldest opens", "T", 0, 1, 1, "Trellan", 0, 0, 0},
        {"Cancel starts nothing", "T", 0, 0, -1, nullptr, 0, 0, 1},
    };
    // The view gets shared ownership; the reference keeps access to the launcher's recorded
    // requests.
    auto shell = std::make_shared<CScriptedShellLauncher>();
    CScriptedShellLauncher& launcher = *shell;
    ViewServices services;
    services.shell = shell;
    int dialogs = 0;
    int pick = 0;
    std::function<void()> whileOpen;
    // Stands in for running the dialog: counts the showing, runs the optional hook, then either
    // cancels or selects the row and presses OK, and returns the dialog's result.
    services.runReviewDialog = [&](CReviewEpisodeDlg& dialog) {
        ++dialogs;
        if (whileOpen)
            whileOpen();
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Wireless Remote Review Episode"));
        if (pick < 0) {
            dialog.OnCancel();
        } else {
            dialog.List()->setCurrentRow(pick);
            dialog.OnOK();
        }
        return dialog.QDialog::result();
    };
    CQuorinView& view = Open(800, 600, std::move(services));
    // The second path holds spaces and quotes; each case expects it to arrive as one argument,
    // unsplit.
    const std::vector<episodeItemType> episodes = {
        {"05/06/2024 09:00:00  *ECG  Rex / Ann Kay", m_documents.path().toStdString() + "/Rex_Kay_1.qre"},
        {"05/06/2024 10:00:00  *ECG  Rex / Ann Kay", "/tmp/My Episodes/Rex \"Jr\" Kay.qre"},
    };
    for (const episodeItemType& item : episodes)
        view.Recording().AddEpisode(item);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own folder, numbered by the case's index in the table, so stubs made
        // for an earlier case are not found again.
        const QString bin = m_documents.path() + "/bin-" + QString::number(&c - cases);
        ASSERT_TRUE(QDir().mkpath(bin));
        for (const char* name : {"Trellan", "Vospery"}) {
            // A stub is made only for a program whose first letter appears in the case's programs
            // string.
            if (std::string(c.programs).find(name[0]) == std::string::npos)
                continue;
            const std::string path = (bin + "/" + name).toStdString();
            // A shell script is written and made executable so that FindEcgPrograms can find it in
            // this folder.
            std::ofstream(path) << "#!/bin/sh\n";
            ::chmod(path.c_str(), 0755);
        }
        m_app.FindEcgPrograms(bin.toStdString());
        m_app.m_config.reviewer = c.reviewer;
        view.m_remote.fromRemote = c.fromRemote;
        pick = c.pick;
        // The launcher's requests pile up over all cases, so each case compares against the counts
        // taken just before it.
        const std::size_t before = launcher.Requests().size();
        const int dialogsBefore = dialogs;

        view.RunCommand(menu::kReview);

        const auto requests = launcher.Requests();
        EXPECT_EQ(dialogs - dialogsBefore, c.dialogs);
        if (c.started == nullptr) {
            EXPECT_EQ(requests.size(), before);
        } else {
            ASSERT_EQ(requests.size(), before + 1);
            EXPECT_EQ(requests.back().file, (bin + "/" + c.started).toStdString());
            // The program gets exactly one argument, the path of the expected episode.
            EXPECT_EQ(requests.back().arguments, std::vector<std::string>{episodes[std::size_t(c.opened)].path});
        }
        // For example, "from the remote the oldest opens" enters with 1 and must leave 0, while
        // "none found" keeps 1.
        EXPECT_EQ(view.m_remote.fromRemote, c.fromRemoteAfter);
    }

    // A full list gains an episode while the dialog is open: the oldest
    // leaves it, and the line chosen still opens the file it showed.
    for (int i = 0; view.Recording().Episodes().size() < CLiveRecording::kMaxEpisodes; ++i)
        view.Recording().AddEpisode({"line " + std::to_string(i), "/episodes/" + std::to_string(i) + ".qre"});
    // The path on row 5 as the dialog shows it; the hook adds an episode while the dialog is open,
    // which drops the oldest and shifts the rows, yet the launch must still get this path.
    const std::string shown = view.Recording().Episodes()[5].path;
    whileOpen = [&] { view.Recording().AddEpisode({"new", "/episodes/new.qre"}); };
    pick = 5;
    view.RunCommand(menu::kReview);
    ASSERT_FALSE(launcher.Requests().empty());
    EXPECT_EQ(launcher.Requests().back().arguments, std::vector<std::string>{shown});
}

// The remote's flag belongs to the remote's own command: after a record
// from the remote, the review from the menu still offers the list.
TEST_F(ViewPrint, AfterARecordFromTheRemoteTheReviewShowsItsList)
{
    ViewServices services;
    services.shell = std::make_shared<CScriptedShellLauncher>();
    int dialogs = 0;
    // Every dialog is cancelled, because only how often it is shown matters here.
    services.runReviewDialog = [&](CReviewEpisodeDlg& dialog) {
        ++dialogs;
        dialog.OnCancel();
        return dialog.QDialog::result();
    };
    CQuorinView& view = Open(800, 600, std::move(services));
    view.m_rec.startupPending = false;
    g_liveData.deviceKind = kDeviceTarvik;
    // One stored episode, so the review has something to list.
    view.Recording().AddEpisode({"05/06/2024 09:00:00  *ECG  Rex / Ann Kay", "/tmp/Rex_Kay_1.qre"});
    const QString bin = m_documents.path() + "/bin";
    ASSERT_TRUE(QDir().mkpath(bin));
    // One executable program stub, so the review has a program to offer.
    std::ofstream((bin + "/Trellan").toStdString()) << "#!/bin/sh\n";
    ::chmod((bin + "/Trellan").toUtf8().constData(), 0755);
    m_app.FindEcgPrograms(bin.toStdString());

    // The two ways the remote can start a recording: its record button and the RECORD ECG entry of
    // its menu.
    const struct {
        const char* name;
        std::function<void()> press;
    } records[] = {
        {"the record button", [&] { view.OnDefaultComMsg(DefaultComWParam(kComRemoteStatus, 10), 0); }},
        {"the menu's RECORD ECG",
         [&] {
             view.RemoteMenuStep(3);  // open, on EXIT...
             view.RemoteMenuStep(1);  // RECORD ECG
             view.RemoteMenuStep(3);
         }},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.name);
        r.press();
        EXPECT_TRUE(view.IsRecording());
        const int before = dialogs;
        view.RunCommand(menu::kReview);
        EXPECT_EQ(dialogs - before, 1) << "the list is shown, not the oldest opened";
        // Stops the recording and waits for the recorder to go idle before the next way is tried.
        view.RunCommand(menu::kRecord);
        ASSERT_TRUE(WaitForIdleRecorder(view.Recorder()));
    }
}
