// Printing in the view: the capture of the printed stretch, the print,
// preview and set-up commands, the job's steps over the page builder, the
// print episode; and the review of stored episodes.
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPaintEngine>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include "app/MenuCommands.h"
#include "app/NorqEventLogger.h"
#include "app/QuorinAppCore.h"
#include "platform/qt/QtShellLauncher.h"
#include "recording/qt/ReviewEpisodeDlg.h"
#include "view/CommandRules.h"
#include "view/NumericFormat.h"
#include "view/qt/PrintPainter.h"
#include "view/qt/QuorinView.h"

using namespace menu;

namespace {

// Caption of every message box this file raises.
constexpr char kMessageCaption[] = "Quorin";
constexpr char kNoDefaultPrinterText[] =
    "No default printer is set up.\nChoose a printer with File, Print... to print the report.";
constexpr char kPrintFailedText[] = "The report could not be printed.\nCheck the printer.";
// The trailing space keeps the version text appended to it in PrintReport apart from the last
// word.
constexpr char kMakerLine[] = "Norq Technology Quorin ";

// The preview paints through an engine of its own; a real print job
// through the platform's printer engine.
bool PaintsPreview(QPrinter& printer)
{
    // With no engine the job counts as a real print, so the page range is honoured and the episode
    // is stored.
    const QPaintEngine* engine = printer.paintEngine();
    if (engine == nullptr)
        return false;
    // Only the Pdf, Windows and MacPrinter engines count as a real job; any other engine type is
    // taken as the preview's.
    switch (engine->type()) {
    case QPaintEngine::Pdf:
    case QPaintEngine::Windows:
    case QPaintEngine::MacPrinter: return false;
    default: return true;
    }
}

// The part of the paper the printer reaches, from the paper's corner.
PrintRect PrintableArea(QPageLayout layout)
{
    // Switching to millimetres makes fullRect and minimumMargins below come back in millimetres.
    layout.setUnits(QPageLayout::Millimeter);
    const QRectF paper = layout.fullRect();
    const QMarginsF edges = layout.minimumMargins();
    // Millimetres become hundredths of a millimetre, rounded to the nearest: 12.7 mm gives 1270.
    const auto units = [](double mm) { return int32_t(std::lround(mm * 100.0)); };
    // The third and fourth values are the far edges, measured from the same corner, not a width
    // and height: 210 mm paper with a 5 mm right margin gives 20500.
    return {units(edges.left()), units(edges.top()), units(paper.width() - edges.right()),
            units(paper.height() - edges.bottom())};
}

}  // namespace

// ---- The capture ----

void CQuorinView::CapturePrintData()
{
    if (m_verboseLogging != 0)
        LogEventText("CQuorinView::CapturePrintData", "Begin");
    const LiveData& live = g_liveData;
    const RemoteConfiguration& config = m_app.m_config;
    PrintCaptureInput in;
    // The write index is read with acquire ordering, so ring data published before it can be read
    // after it; the other fields are read relaxed.
    in.writeIndex = live.ringWriteIndex.load(std::memory_order_acquire);
    in.readIndex = live.ringReadIndex.load(std::memory_order_relaxed);
    in.wrapped = live.ringWrapped != 0;
    in.sampleRate = live.sampleRate;
    in.featureBits = live.featureBits;
    // Sweep, gain, marker and layout are frozen into the capture here, and PrintReport reads them
    // back from it, so later changes to the settings do not alter the page.
    in.ecgSweep = LoadRelaxed(config.ecgSweep);
    in.gainIndex = m_gainIndex;
    in.rMarker = LoadRelaxed(config.rMarker);
    in.twoPageReport = LoadRelaxed(config.twoPageReport) != 0;
    in.now = Now();

    CEcgEvent event;
    // The cuff size is looked up by species, clamped by LimitSpecies, and narrowed to a byte for
    // the event.
    const int32_t cuff = LoadRelaxed(config.cuffSize[LimitSpecies(m_patient.info.speciesCode)]);
    event.Init(CEcgEvent::kPrint, live, uint8_t(cuff), 0, 0);
    // The snapshot gets its own copy first, so that the ring's copy placed
    // next is not printed twice.
    m_printing.print.Capture(g_sampleRing, g_printFrames, in, event);
    PlaceEvent(event);
}

// ---- The commands ----

QPrinter& CQuorinView::Printer()
{
    // Made once and reused, so choices from page set-up and the print dialog carry over to later
    // print, preview and default jobs; the injected factory, when set, takes the place of a
    // high-resolution QPrinter.
    if (!m_printing.printer) {
        m_printing.printer = m_services.makePrinter ? m_services.makePrinter()
                                           : std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The page is laid out from the paper's corner.
        m_printing.printer->setFullPage(true);
        m_printing.printer->setDocName(QStringLiteral("Quorin Waveform Report"));
    }
    return *m_printing.printer;
}

void CQuorinView::PrintCommand(uint32_t id)
{
    // Unknown ids fall to default and do nothing.
    switch (id) {
    case kPrintSetup: {
        // The dialog edits the shared printer, so its settings stay for later jobs.
        QPageSetupDialog dialog(&Printer(), this);
        if (m_services.runPageSetupDialog)
            m_services.runPageSetupDialog(dialog);
        else
            dialog.exec();
        break;
    }
    case kPrint:
    case kPrintDirect: {
        // A fresh capture is taken only while remoteStop is zero; otherwise the capture already
        // held is printed.
        if (m_remote.remoteStop == 0)
            CapturePrintData();
        int pages = 0;
        // Without a valid capture, no dialog is shown and nothing prints.
        if (!OnPreparePrinting(pages))
            break;
        QPrinter& printer = Printer();
        QPrintDialog dialog(&printer, this);
        dialog.setMinMax(1, pages);
        // The injected hook returns acceptance directly; exec is compared with Accepted.
        const bool ok =
            m_services.runPrintDialog ? m_services.runPrintDialog(dialog) : dialog.exec() == QDialog::Accepted;
        if (ok)
            RunPrintJob(printer, false);
        break;
    }
    case kPrintPreview:
    case kPrintPreviewFramework: {
        if (m_remote.remoteStop == 0)
            CapturePrintData();
        int pages = 0;
        if (!OnPreparePrinting(pages))
            break;
        QPrintPreviewDialog dialog(&Printer(), this);
        // Each paintRequested reruns the whole job on the printer handed over; PaintsPreview
        // decides whether this run is the preview (all pages, nothing stored) or a real print
        // started from the preview.
        connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
                [this](QPrinter* printer) { RunPrintJob(*printer, PaintsPreview(*printer)); });
        if (m_services.runPreviewDialog)
            m_services.runPreviewDialog(dialog);
        else
            dialog.exec();
        break;
    }
    case kPrintDefault: {
        // The remote's print button: its capture is made; no dialog.
        if (!m_printing.printer && !m_services.makePrinter && QPrinterInfo::defaultPrinter().isNull()) {
            LogEventText("CQuorinView::OnFilePrint", "No default printer");
            Prompter().MessageBox(kNoDefaultPrinterText, kMessageCaption, kMbOk | kMbIconWarning);
            break;
        }
        int pages = 0;
        // No dialog here, but RunPrintJob reads the range stored on the shared printer, so a page
        // range set by an earlier print dialog still applies.
        if (OnPreparePrinting(pages))
            RunPrintJob(Printer(), false);
        break;
    }
    default:
        break;
    }
}

// ---- The job ----

bool CQuorinView::OnPreparePrinting(int& pageCount)
{
    if (m_verboseLogging != 0)
        LogEventText("CQuorinView::OnPreparePrinting", "Begin");
    // The count is filled in even when the capture is invalid; the return value alone says whether
    // to go on.
    pageCount = m_printing.print.PageCount();
    return m_printing.print.m_printCaptureValid;
}

void CQuorinView::RunPrintJob(QPrinter& printer, bool preview)
{
    const int pageCount = m_printing.print.PageCount();
    int from = 1;
    int to = pageCount;
    // A range is honoured only for a real print with a positive first page, clamped to the
    // capture: 2 pages and a range of 2 to 5 print page 2 only.
    if (!preview && printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        from = std::max(1, printer.fromPage());
        to = std::min(pageCount, printer.toPage());
    }
    QPainter painter;
    // On failure neither OnBeginPrinting nor OnEndPrinting runs, so no print resources are loaded.
    if (!painter.begin(&printer)) {
        LogEventText("CQuorinView::OnPrint", "The printer refused the report");
        Prompter().MessageBox(kPrintFailedText, kMessageCaption, kMbOk | kMbIconWarning);
        return;
    }
    OnBeginPrinting(printer);
    for (int page = from; page <= to; ++page) {
        // begin already opened the first page, so newPage comes only between pages.
        if (page > from)
            printer.newPage();
        OnPrint(painter, printer, page, pageCount, preview);
    }
    // Resources are released before the painter ends the job.
    OnEndPrinting();
    painter.end();
}

void CQuorinView::OnBeginPrinting(QPrinter&)
{
    if (m_verboseLogging != 0)
        LogEventText("CQuorinView::OnBeginPrinting", "Begin");
    m_printing.printResources = std::make_unique<PrintResources>(MakePrintResources(m_app.IsDemoMode(), m_app.Folders()));
}

void CQuorinView::OnPrint(QPainter& painter, QPrinter& printer, int page, int pageCount, bool preview)
{
    if (m_verboseLogging != 0)
        LogEventText("CQuorinView::OnPrint", "Begin");
    // Only the first real page of a valid capture stores the episode; the flag is set before the
    // store, so later pages and jobs skip it, even if the store fails, until the flag is cleared.
    if (!preview && m_printing.print.m_printCaptureValid && !m_printing.print.m_printStored) {
        m_printing.print.m_printStored = true;
        StorePrintReport();
    }
    // The capture maps the page number to its stretch of print frames: the first frame and the
    // count.
    const CPrintCapture::Stretch stretch = m_printing.print.PageStretch(page);
    PrintReport(painter, printer, page, pageCount, stretch.first, stretch.count);
}

void CQuorinView::OnEndPrinting()
{
    if (m_verboseLogging != 0)
        LogEventText("CQuorinView::OnEndPrinting", "Begin");
    // Dropping the resources lets PrintReport tell a call made outside a job and load its own.
    m_printing.printResources.reset();
}

void CQuorinView::PrintReport(QPainter& painter, QPrinter& printer, int page, int pageCount, uint32_t firstFrame,
                              uint32_t frameCount)
{
    if (m_verboseLogging != 0)
        LogEventText("CQuorinView::PrintReport", "Begin");
    // When called outside OnBeginPrinting, the resources are loaded here and kept until
    // OnEndPrinting.
    if (!m_printing.printResources)
        OnBeginPrinting(printer);
    const PrintResources& resources = *m_printing.printResources;
    const QRectF paper = printer.pageLayout().fullRect(QPageLayout::Millimeter);

    PrintReportInput in;
    // Paper size is given in hundredths of a millimetre, the same units as PrintableArea: 210 mm
    // gives 21000.
    in.paperWidth = int32_t(std::lround(paper.width() * 100.0));
    in.paperHeight = int32_t(std::lround(paper.height() * 100.0));
    in.printable = PrintableArea(printer.pageLayout());
    in.colour = printer.colorMode() == QPrinter::Color;
    in.logo = !resources.logo.isNull();
    // The demo picture is used only in demo mode and only if it was loaded.
    in.demoPicture = m_app.IsDemoMode() && !resources.demoPicture.isNull();
    in.page = page;
    in.pageCount = pageCount;
    in.makerLine = kMakerLine + m_app.VersionText();
    // Start and count are clamped to the print frame buffer: with a buffer of N frames, a first
    // frame of N-10 and a count of 50 give 10 frames, and a first frame past N gives the end of
    // the buffer and 0.
    in.frames = g_printFrames.data() + std::min<uint32_t>(firstFrame, kPrintFrameCount);
    in.first = firstFrame;
    in.frameCount = std::min<uint32_t>(frameCount, kPrintFrameCount - std::min<uint32_t>(firstFrame, kPrintFrameCount));
    // These come from the capture, not from live settings; the vital values below are read live.
    in.printCount = m_printing.print.m_printCount;
    in.sampleRate = m_printing.print.m_printSampleRate;
    in.sweep = m_printing.print.m_printSweep;
    in.gainIndex = m_printing.print.m_printGainIndex;
    in.rMarker = m_printing.print.m_printRMarker != 0;
    in.co2Trace = (m_printing.print.m_printFeatureBits & kFeatureCO2) != 0;
    in.printTime = m_printing.print.m_printTime;
    in.values = PrintValues::FromLive(g_liveData);
    in.config = &m_app.m_config;
    in.patient = &m_patient.info;
    in.esophageal = m_remote.esophageal != 0;
    // The page is built as data at the measured text width, then painted at the printer's
    // resolution.
    const PrintPage built = BuildPrintPage(in, PrintTextWidthOf(resources));
    PaintPrintPage(painter, built, resources, printer.resolution());
}

void CQuorinView::StorePrintReport()
{
    constexpr char kTag[] = "CQuorinView::StorePrintReport";
    if (m_verboseLogging != 0)
        LogEventText(kTag, "Begin");
    std::string folder = m_app.RecordFolder();
    // The record folder is tried first, then the episode folder; if both fail, the user is warned
    // and no episode is stored.
    if (!MakeRecordFolder(folder)) {
        folder = m_app.EpisodeFolder();
        if (!MakeRecordFolder(folder)) {
            LogEvent(kTag, "Even Default recording path \"%s\" is unavailable", folder.c_str());
            Prompter().MessageBox("Cannot save print episode.\nCheck user directory permissions.", kMessageCaption,
                                  kMbOk | kMbIconWarning);
            return;
        }
    }
    PrintEpisodeServices services;
    services.config = &m_app.m_config;
    services.live = &g_liveData;
    services.demoMode = m_app.IsDemoMode();
    services.files = m_services.recordFiles;
    services.writers = &m_printing.printWriters;
    // The stored episode joins the list only while a live recording object exists.
    services.addEpisode = [this](const episodeItemType& item) {
        if (m_rec.recording != nullptr)
            m_rec.recording->AddEpisode(item);
    };
    // The probe in use, as a live episode stores it.
    CQre3File::StorePrintEpisode(m_patient.info, folder, g_printFrames.data(), m_printing.print.m_printTime, m_remote.esophageal != 0,
                                 m_printing.print.m_printCount, services);
    UpdateCommandStates();
}

// ---- Review ----

IShellLauncher& CQuorinView::ShellLauncher()
{
    // Requires the injected shell launcher to be set; it is dereferenced unchecked.
    return *m_services.shell;
}

void CQuorinView::ReviewEpisode()
{
    OnReviewEpisode();
}

void CQuorinView::OnReviewEpisode()
{
    // 0 means no reviewer, 1 picks the Trellan path, and any other value picks the Vospery path.
    const int choice = ReviewProgram(m_app.EcgProgramsPresent(), LoadRelaxed(m_app.m_config.reviewer));
    if (choice == 0)
        return;
    const std::string program = choice == 1 ? m_app.TrellanPath() : m_app.VosperyPath();
    // Nothing happens without a program path or a recording object.
    if (program.empty() || m_rec.recording == nullptr)
        return;

    // The list as the dialog shows it: an episode that ends while the
    // dialog is open must not shift the choice onto another file.
    const std::vector<episodeItemType> episodes = m_rec.recording->Episodes();
    CReviewEpisodeDlg dialog(this);
    dialog.autoSelect = m_remote.fromRemote != 0;
    dialog.episodes = &episodes;
    // A dialog that ends during its own set-up is never shown; its result is taken as it stands.
    dialog.OnInitDialog();
    int code = 0;
    if (dialog.Ended())
        code = dialog.result();
    else
        code = m_services.runReviewDialog ? m_services.runReviewDialog(dialog) : dialog.exec();
    // Cancel, a negative choice or an index past the copied list all end here.
    if (code != QDialog::Accepted || dialog.chosen < 0 || std::size_t(dialog.chosen) >= episodes.size())
        return;
    // One argument, as it stands: no shell reads it, so no quotes.
    const std::string path = episodes[std::size_t(dialog.chosen)].path;
    const int started = ShellLauncher().StartProgram(program, {path}, {});
    // A failed start is only logged; the user sees no message.
    if (!ShellSucceeded(started))
        LogEvent("CQuorinView::OnReviewEpisode", "Cannot start %s for %s: code %d", program.c_str(), path.c_str(),
                 started);
    m_remote.fromRemote = 0;
}
