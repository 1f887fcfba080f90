#include "platform/qt/QtPrompter.h"

#include <QLayout>
#include <QLayoutItem>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The box's own label wraps only between words and grows to its longest
// word: a path or a remote's message without a space would make the box
// wider than a small screen. This text stands in its place: it wraps
// between words and, inside a word longer than the line, between whole
// characters, and holds the text unchanged, so that what is selected,
// copied or read aloud is what was given.
class CMessageText : public QTextEdit {
public:
    CMessageText(const QString& text, QWidget* parent) : QTextEdit(parent)
    {
        setObjectName(QStringLiteral("quorin_msgbox_text"));
        setFrameShape(QFrame::NoFrame);
        setReadOnly(true);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // The buttons keep the keyboard; a click selects here.
        setFocusPolicy(Qt::ClickFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A text taller than the room it is given scrolls, so that the box
        // and its buttons stay on the screen.
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        document()->setDocumentMargin(0);
        // The dialog's background shows through, as under a label.
        viewport()->setAutoFillBackground(false);
        setPlainText(text);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }

    int heightForWidth(int width) const override
    {
        const std::unique_ptr<QTextDocument> measure(document()->clone());
        measure->setTextWidth(std::max(width, 1));
        return std::min(int(std::ceil(measure->size().height())), Room());
    }

    // Half the screen: the rest is for the box's caption, icon and buttons.
    int Room() const
    {
        const QScreen* where = screen();
        return where != nullptr ? std::max(where->availableGeometry().height() / 2, 1) : 300;
    }

    QSize sizeHint() const override
    {
        // One line as long as the text, up to a comfortable reading width
        // that also leaves the box well inside the screen.
        int widest = fontMetrics().averageCharWidth() * 70;
        if (const QScreen* where = screen())
            widest = std::min(widest, where->availableGeometry().width() / 2);
        const std::unique_ptr<QTextDocument> unwrapped(document()->clone());
        unwrapped->setTextWidth(-1);
        const int width = std::min(int(std::ceil(unwrapped->idealWidth())) + 1, widest);
        return {width, heightForWidth(width)};
    }

    QSize minimumSizeHint() const override { return sizeHint(); }
};

// The box's label keeps the text (a copy of the whole box reads it there)
// but gives its place to the wrapping text.
void WrapAnywhere(QMessageBox& box, const QString& text)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label == nullptr || box.layout() == nullptr)
        return;
    auto* shown = new CMessageText(text, &box);
    // The label's layout item is ours once replaced.
    const std::unique_ptr<QLayoutItem> replaced(box.layout()->replaceWidget(label, shown));
    if (!replaced) {
        delete shown;
        return;
    }
    label->hide();
}

}  // namespace

int CQtPrompter::MessageBox(const std::string& text, const std::string& caption, uint32_t type)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setTextFormat(Qt::PlainText);
    const QString shown = QString::fromStdString(text);
    box.setText(shown);
    switch (type & kMbIconMask) {
    case kMbIconError: box.setIcon(QMessageBox::Critical); break;
    case kMbIconQuestion: box.setIcon(QMessageBox::Question); break;
    case kMbIconWarning: box.setIcon(QMessageBox::Warning); break;
    case kMbIconInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (type & kMbButtonMask) {
    case kMbOkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case kMbYesNoCancel: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    case kMbYesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    // After the icon: setting it lays the box out anew.
    WrapAnywhere(box, shown);
    switch (box.exec()) {
    case QMessageBox::Cancel: return kIdCancel;
    case QMessageBox::Yes: return kIdYes;
    case QMessageBox::No: return kIdNo;
    default: return kIdOk;
    }
}
