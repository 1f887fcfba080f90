// The numeric boxes: values, limits, the alarms switch and its indicator,
// the sweep-and-gain and species captions, the patient name, the handlers
// of the view's own messages, and the blood-pressure error box.
#include <QLabel>
#include <atomic>

#include "app/NorqEventLogger.h"
#include "app/QuorinAppCore.h"
#include "link/LiveData.h"
#include "view/ConnectMachine.h"
#include "view/DisplayPar.h"
#include "view/LinkIntake.h"
#include "view/NumericFormat.h"
#include "view/qt/ColorStatic.h"
#include "view/qt/QuorinView.h"
#include "view/qt/ViewBitmaps.h"

namespace {

// Set while a blood-pressure message box is open, wherever it was asked for.
std::atomic<bool> s_bpBoxOpen{false};

}  // namespace

void CQuorinView::DisplayParameterValue(int slot, int32_t value, bool hasDecimals)
{
    // A slot with no value box is left as it is.
    if (CColorStatic* box = ValueBox(slot))
        box->setText(QString::fromStdString(ValueText(slot, value, hasDecimals)));
}

uint8_t CQuorinView::GetUnitSelector(int slot) const
{
    return UnitSelector(slot, m_app.m_config);
}

void CQuorinView::LayoutPanes()
{
    for (int slot = 0; slot < kParameterCount; ++slot) {
        for (const bool high : {true, false}) {
            // The limit boxes sit in pairs: high at 2*slot and low at 2*slot+1, so slot 3 uses
            // boxes 6 and 7. A missing box is skipped.
            CColorStatic* box = m_pane.limitBoxes[2 * slot + (high ? 0 : 1)];
            if (box == nullptr)
                continue;
            const LimitBoxUpdate update = LimitBoxText(slot, high, m_patient.info.speciesCode, m_app.m_config);
            // Text is replaced only when the update carries some, but visibility is set every
            // time.
            if (update.text)
                box->setText(QString::fromStdString(*update.text));
            box->setVisible(update.visible);
        }
    }
    // The values are rewritten next time in full, because the limits they are shown against may
    // have changed.
    m_intake.numerics.ForceRewrite();
}

void CQuorinView::ShowToneIndicator()
{
    if (m_pane.toneIndicator == nullptr)
        return;
    const int bitmap = ToneIndicatorBitmap(m_app.m_config);
    // The pixmap whose id matches the chosen bitmap is set. If none matches, the indicator keeps
    // its pixmap.
    for (const auto& [id, pixmap] : m_pane.toneBitmaps)
        if (id == bitmap)
            m_pane.toneIndicator->setPixmap(pixmap);
}

void CQuorinView::SetAlarmSilence(int32_t on)
{
    StoreRelaxed(m_app.m_config.alarms, on);
    ShowToneIndicator();
    LayoutPanes();
    // Alarms are evaluated only while connected with alarms on. Otherwise the alarm display is
    // reset.
    if (m_connection.connected != 0 && on != 0)
        EvaluateAlarms();
    else
        ResetAlarmDisplay();
}

void CQuorinView::UpdateSweepGainText()
{
    // A species outside 0 to 3 becomes 3 before it indexes the per-species gain array.
    if (m_patient.info.speciesCode < 0 || m_patient.info.speciesCode > 3)
        m_patient.info.speciesCode = 3;
    const RemoteConfiguration& config = m_app.m_config;
    m_gainIndex = LoadRelaxed(config.gain[m_patient.info.speciesCode]);
    RefreshSweepGainCaption();
}

void CQuorinView::SetPatientIdText(const std::string& text)
{
    m_patient.info.name = text;
    ShowPatientId();
}

void CQuorinView::SetDisplayMode(int32_t species)
{
    m_patient.info.speciesCode = species;
    // The species box gets its text before UpdateSweepGainText, which can still force the stored
    // species code to 3.
    if (CColorStatic* box = SingleBoxAt(kBoxSpecies))
        box->setText(QString::fromStdString(
            FormatSpeciesText(species, true, m_patient.info.species, m_patient.info.breedNumber)));
    UpdateSweepGainText();
    // The species' limits are in force from now, also for a remote at rest
    // that sends no new values for a while.
    LayoutPanes();
    if (m_connection.connected != 0 && LoadRelaxed(m_app.m_config.alarms) != 0)
        EvaluateAlarms();
}

bool CQuorinView::ProcessBPError(int code)
{
    const char* text = BpErrorText(code);
    if (text == nullptr)
        return false;
    // One box at a time: a second error while it is open is dropped.
    bool expected = false;
    // Only the caller that moves the flag from false to true shows a box. Any other caller returns
    // false at once, and nothing is logged.
    if (!s_bpBoxOpen.compare_exchange_strong(expected, true))
        return false;
    LogEventText("CQuorinView::ProcessBPError", text);
    Prompter().MessageBox(text, "BP Message", kMbOk | kMbIconWarning);
    // The flag is cleared only after the user closes the modal box.
    s_bpBoxOpen = false;
    return true;
}

void CQuorinView::WriteSlot(int slot, int32_t value, bool primaryGatesOnly)
{
    const SlotDisplay display = SlotRule(slot, value, SlotInputsFrom(g_liveData), m_app.m_config, primaryGatesOnly);
    // With the gate closed, neither the captions nor the value are touched.
    if (!display.gateOpen)
        return;
    for (const CaptionUpdate& caption : display.captions)
        if (CColorStatic* box = CaptionBox(caption.caption))
            box->setText(QString::fromStdString(caption.text));
    DisplayParameterValue(slot, display.value, display.hasDecimals);
}

void CQuorinView::RewriteNumerics(bool primaryGatesOnly)
{
    // All numerics are read once, and every slot is written from that single read.
    const auto numerics = ReadNumerics(g_liveData);
    for (int slot = 0; slot < kParameterCount; ++slot)
        WriteSlot(slot, numerics[slot], primaryGatesOnly);
}

void CQuorinView::OnViewMessage(uint32_t message, CPostedEvent& event)
{
    const PostedMessage& posted = event.Message();
    const ViewMessageIds& ids = m_messageIds;
    if (message == ids.updateConnectionStatus) {
        SetConnectionStatus(static_cast<int32_t>(posted.wParam), posted.lParam == kStatusAfterGivingUp);
    } else if (message == ids.displayPar) {
        // Messages that carry a payload take ownership of it in a unique_ptr, so the payload is
        // freed even when nothing is drawn from it.
        std::unique_ptr<DisplayPar> record(reinterpret_cast<DisplayPar*>(event.TakePayload().wParam));
        if (record)
            DisplayParameterValue(record->slot, record->value, record->hasDecimals != 0);
    } else if (message == ids.resetWaveforms) {
        ResetWaveformStrips();
        update();
    } else if (message == ids.invalidate) {
        update();
    } else if (message == ids.enableAlarmTone) {
        EnableAlarmTone(posted.wParam != 0);
    } else if (message == ids.setDocumentTitle) {
        UpdateTitle();
    } else if (message == ids.setWindowText) {
        std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(event.TakePayload().lParam));
        // Only a box of this view; a control that went with a relayout is
        // no longer there to retitle.
        if (CColorStatic* box = OwnBox(reinterpret_cast<const QObject*>(posted.wParam)); box != nullptr && text)
            box->setText(QString::fromStdString(*text));
    } else if (message == ids.closeRecording) {
        CloseRecording();
        UpdateTitle();
    }
    // Command states are refreshed after every message, including ones that match no id.
    UpdateCommandStates();
}

CColorStatic* CQuorinView::OwnBox(const QObject* object) const
{
    if (object == nullptr)
        return nullptr;
    // Each element is matched by address against the object. Arrays are searched in this order,
    // and the first match wins.
    auto find = [object](const auto& array) -> CColorStatic* {
        for (const auto& box : array)
            if (box.data() == object)
                return box.data();
        return nullptr;
    };
    if (CColorStatic* box = find(m_pane.singleBoxes))
        return box;
    if (CColorStatic* box = find(m_pane.captionBoxes))
        return box;
    if (CColorStatic* box = find(m_pane.valueBoxes))
        return box;
    if (CColorStatic* box = find(m_pane.labelBoxes))
        return box;
    return find(m_pane.limitBoxes);
}
