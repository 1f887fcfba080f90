/*
 * A Qt dialog over CRemoteConfigureForm. It builds one row per remote, each with a type combo, a
 * name box and a port box, fills them from the form's rows, and forwards every edit back to the
 * form. The form holds the values and the rules. This class only mirrors them into widgets: it
 * greys rows that have no type, filters port keystrokes and writes corrected port text back. OK
 * closes the dialog only when the form's Ok returns true. Cancel rejects and leaves the form's
 * table unchanged.
 */
#include "NorqRemoteSwitcher/qt/frmConfigure.h"

#include <algorithm>

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QString Named(const char* control, int row)
{
    // Rows count from 0, so Named("txtRPort", 3) gives "txtRPort3".
    return QString::fromLatin1(control) + QString::number(row);
}

// A row without a type greys its boxes.
void SetBoxColour(QLineEdit* box, bool enabled)
{
    QPalette palette = box->palette();
    // The Base colour is set for all three colour groups, so a row's boxes stay white or grey
    // whether or not the dialog is focused.
    const QColor colour = enabled ? QColor(255, 255, 255) : QColor(192, 192, 192);
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setColor(group, QPalette::Base, colour);
    box->setPalette(palette);
}

} // namespace

frmConfigure::frmConfigure(CRegistryModule& registry, IPrompter& prompter, RemoteTable& table, QWidget* parent)
    : QDialog(parent)
    , m_form(registry, prompter, table)
{
    setWindowTitle(QStringLiteral("Configure Norq Remotes"));

    auto* grid = new QGridLayout;
    auto* typeHeading = new QLabel(QStringLiteral("Remote Type"), this);
    typeHeading->setObjectName(QStringLiteral("lblRT"));
    auto* nameHeading = new QLabel(QStringLiteral("Name"), this);
    nameHeading->setObjectName(QStringLiteral("lblName"));
    auto* portHeading = new QLabel(QStringLiteral("COM Port"), this);
    portHeading->setObjectName(QStringLiteral("lblPortNum"));
    grid->addWidget(typeHeading, 0, 0);
    grid->addWidget(nameHeading, 0, 1);
    grid->addWidget(portHeading, 0, 2);

    QStringList typeItems;
    for (const std::string& item : CRemoteConfigureForm::TypeItems())
        typeItems << QString::fromStdString(item);
    // Widths are measured in average characters: the name box is at least 24 wide and the port box
    // at most 10.
    const int charWidth = fontMetrics().averageCharWidth();
    for (int row = 0; row < CRemoteConfigureForm::kRows; ++row) {
        auto* type = new QComboBox(this);
        type->setObjectName(Named("cboRType", row));
        type->setToolTip(QStringLiteral("Select the type of Norq wireless remote."));
        type->addItems(typeItems);
        auto* name = new QLineEdit(this);
        name->setObjectName(Named("txtRName", row));
        name->setToolTip(QStringLiteral("Type a name to identify your remote."));
        name->setMinimumWidth(charWidth * 24);
        auto* port = new QLineEdit(this);
        port->setObjectName(Named("txtRPort", row));
        port->setToolTip(QString::fromStdString(CRemoteConfigureForm::PortToolTip()));
        port->setMaximumWidth(charWidth * 10);
        // The filter lets eventFilter see each key press before the port box does.
        port->installEventFilter(this);
        grid->addWidget(type, row + 1, 0);
        grid->addWidget(name, row + 1, 1);
        grid->addWidget(port, row + 1, 2);
        m_types[static_cast<std::size_t>(row)] = type;
        m_names[static_cast<std::size_t>(row)] = name;
        m_ports[static_cast<std::size_t>(row)] = port;

        // The widgets are filled before the connections below are made, so loading the values
        // triggers no handler. ApplyRowState needs m_names and m_ports, which were stored above.
        const ConfigureRow& values = m_form.Row(row);
        type->setCurrentIndex(values.typeIndex);
        name->setText(QString::fromStdString(values.name));
        port->setText(QString::fromStdString(values.port));
        ApplyRowState(row);

        connect(type, &QComboBox::currentIndexChanged, this, [this, row](int index) { OnTypeChanged(row, index); });
        connect(name, &QLineEdit::textChanged, this,
                [this, row](const QString& text) { m_form.SetName(row, text.toStdString()); });
        connect(port, &QLineEdit::textChanged, this, [this, row](const QString& text) { OnPortChanged(row, text); });
    }

    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    // Enter in any box triggers OK. Cancel and Help are kept from becoming the default button when
    // they have focus.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    cancel->setAutoDefault(false);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    help->setObjectName(QStringLiteral("cmdHelp"));
    help->setToolTip(QStringLiteral("Click for assistance."));
    help->setAutoDefault(false);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The dialog takes its layout's size and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, [this] {
        // If the user answers No, Ok returns false and the dialog stays open.
        if (m_form.Ok())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmConfigure::ApplyRowState(int row)
{
    const bool enabled = CRemoteConfigureForm::RowEnabled(m_form.Row(row).typeIndex);
    // Only the name and port boxes are toggled. The type combo always stays usable, so the row can
    // be enabled again.
    for (QLineEdit* box : {m_names[static_cast<std::size_t>(row)], m_ports[static_cast<std::size_t>(row)]}) {
        box->setEnabled(enabled);
        SetBoxColour(box, enabled);
    }
}

void frmConfigure::OnTypeChanged(int row, int typeIndex)
{
    // The type is stored first so that ApplyRowState reads the new index.
    m_form.SetType(row, typeIndex);
    ApplyRowState(row);
    QLineEdit* name = m_names[static_cast<std::size_t>(row)];
    // Focus moves only into a box that can take it, in a dialog that is already shown.
    if (name->isEnabled() && name->isVisible())
        name->setFocus();
}

void frmConfigure::OnPortChanged(int row, const QString& text)
{
    const QString result = QString::fromStdString(m_form.PortChanged(row, text.toStdString()));
    // The box is rewritten only when the form changed the text. For example, an out-of-range
    // number becomes "0", while a pasted "12a" stays as typed.
    if (result != text) {
        QLineEdit* port = m_ports[static_cast<std::size_t>(row)];
        // The blocker stops setText from calling OnPortChanged again.
        const QSignalBlocker blocker(port);
        port->setText(result);
    }
}

bool frmConfigure::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress
        && std::find(m_ports.begin(), m_ports.end(), watched) != m_ports.end()) {
        // Control keys (Backspace, Delete, the arrows, shortcuts such as
        // paste) type no character and pass.
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Returning true consumes the key. Only the first character of the key's text is checked,
        // and an empty or non-printing text passes through to the box.
        if (!typed.isEmpty() && typed.at(0).isPrint() && !CRemoteConfigureForm::PortKeyAccepted(typed.at(0).unicode()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}
