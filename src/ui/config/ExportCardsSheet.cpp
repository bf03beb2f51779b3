/*
 * Builds the card export dialog inside the shared sheet frame. It holds a credentials checkbox
 * seeded from the caller's value, a warning box that is visible only while the box is checked, and
 * Cancel and Export buttons. Toggling the box updates the warning and re-emits the value so the
 * owner can keep it. Export passes the checkbox state to the callback and then accepts. Cancel
 * only rejects, so the callback never runs on cancel.
 */
#include "ui/config/ExportCardsSheet.h"

#include "ui/config/ExportImportSheetKit.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillpane {

ExportCardsSheet::ExportCardsSheet(bool includeCredentials, std::function<void(bool)> onExport, QWidget *parent)
    : QDialog(parent)
    , m_onExport(std::move(onExport))
{
    setObjectName(QStringLiteral("exportCardsSheet"));
    QVBoxLayout *column = exportImportSheet::frame(*this, QStringLiteral("Export Cards"));
    auto *options = new QVBoxLayout;
    options->setSpacing(12);
    m_credentials = new QCheckBox(QStringLiteral("Include credentials (API keys, passwords)"), this);
    m_credentials->setChecked(includeCredentials);
    options->addWidget(m_credentials);
    m_warning = exportImportSheet::warningBox(SystemColor::orange,
                                              QStringLiteral("Exported file will contain sensitive data"), this);
    // The warning must match the starting value here, because the toggled connection below reacts
    // only to later changes.
    m_warning->setVisible(includeCredentials);
    options->addWidget(m_warning);
    column->addLayout(options);
    connect(m_credentials, &QCheckBox::toggled, this, [this](bool on) {
        m_warning->setVisible(on);
        // The height is refitted now that the warning has appeared or gone; the width stays at the
        // 350 fixed by the frame.
        adjustSize();
        emit includeCredentialsChanged(on);
    });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_export = new QPushButton(QStringLiteral("Export..."), this);
    m_export->setDefault(true);
    connect(m_export, &QPushButton::clicked, this, [this] {
        if (m_onExport)
            m_onExport(m_credentials->isChecked());
        accept();
    });
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_export);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

bool ExportCardsSheet::includeCredentials() const
{
    return m_credentials->isChecked();
}

} // namespace quillpane
