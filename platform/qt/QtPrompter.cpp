#include "platform/qt/QtPrompter.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWidget>

namespace {

// A word longer than this many characters may break anywhere.
constexpr int kLongWord = 30;

// The box wraps its text only between words, and sizes itself to the
// longest one: a long unbroken text (a remote's message) would make it
// wider than a small screen. Such a word gets a break chance, which shows
// no mark, after each of its characters.
QString Breakable(const QString& text)
{
    static const QChar kBreak(0x200B);
    QString out;
    out.reserve(text.size());
    qsizetype start = 0;
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i < text.size() && !text.at(i).isSpace())
            continue;
        const QStringView word = QStringView(text).mid(start, i - start);
        if (word.size() > kLongWord) {
            for (const QChar c : word) {
                out += c;
                out += kBreak;
            }
        } else {
            out += word;
        }
        if (i < text.size())
            out += text.at(i);
        start = i + 1;
    }
    return out;
}

}  // namespace

int CQtPrompter::MessageBox(const std::string& text, const std::string& caption, uint32_t type)
{
    QMessageBox box(m_parent);
    box.setWindowTitle(QString::fromStdString(caption));
    box.setTextFormat(Qt::PlainText);
    const QString whole = Breakable(QString::fromStdString(text));
    box.setText(whole);
    // A text taller than the screen would push the buttons off it: the box
    // shows its start, and the whole text scrolls under "Show Details...".
    const QScreen* screen = m_parent != nullptr ? m_parent->screen() : QGuiApplication::primaryScreen();
    const int room = screen != nullptr ? screen->availableGeometry().height() / 2 : 300;
    // The box lays its text out only when shown: measure it at a narrow
    // width, which errs towards scrolling.
    const QFontMetrics metrics(box.font());
    auto tall = [&](const QString& shown) {
        return metrics.boundingRect(QRect(0, 0, 400, 1 << 20), Qt::TextWordWrap, shown).height() > room;
    };
    if (tall(whole)) {
        QString start = whole;
        while (start.size() > 40 && tall(start))
            start.truncate(start.size() * 3 / 4);
        box.setText(start + QStringLiteral("..."));
        box.setDetailedText(QString::fromStdString(text));
    }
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
    switch (box.exec()) {
    case QMessageBox::Cancel: return kIdCancel;
    case QMessageBox::Yes: return kIdYes;
    case QMessageBox::No: return kIdNo;
    default: return kIdOk;
    }
}
