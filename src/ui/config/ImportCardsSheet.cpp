/*
 * Builds the card import dialog in the shared sheet frame. It has two exclusive radio buttons for
 * merge or replace, a red warning shown only while replace is checked, and Cancel and Select File
 * buttons. Merge is checked again on every construction. Select File disables both buttons and
 * hands the mode to the callback without closing the dialog, which the owner closes after the file
 * picker answers. Cancel simply rejects.
 */
#include "ui/config/ImportCardsSheet.h"

#include "ui/config/ExportImportSheetKit.h"
#include "ui/widgets/ToneLabel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quillpane {

ImportCardsSheet::ImportCardsSheet(std::function<void(CardImportMode)> onImport, QWidget *parent)
    : QDialog(parent)
    , m_onImport(std::move(onImport))
{
    setObjectName(QStringLiteral("importCardsSheet"));
    QVBoxLayout *column = exportImportSheet::frame(*this, QStringLiteral("Import Cards"));
    auto *options = new QVBoxLayout;
    options->setSpacing(12);
    options->addWidget(new ToneLabel(QStringLiteral("Import Mode"), systemColor(SystemColor::secondary), 12,
                                     QFont::Normal, this));
    m_merge = new QRadioButton(QStringLiteral("Add to existing cards"), this);
    m_replace = new QRadioButton(QStringLiteral("Replace all cards"), this);
    // The group is owned by the dialog and keeps exactly one of the two buttons checked.
    auto *group = new QButtonGroup(this);
    group->addButton(m_merge);
    group->addButton(m_replace);
    // Only merge is set, so replace starts unchecked and the warning, hidden below, stays hidden
    // until replace is chosen.
    m_merge->setChecked(true);
    options->addWidget(m_merge);
    options->addWidget(m_replace);
    m_warning = exportImportSheet::warningBox(SystemColor::red, QStringLiteral("All existing cards will be deleted"),
                                              this);
    m_warning->hide();
    options->addWidget(m_warning);
    column->addLayout(options);
    // Only replace's toggled signal is watched, because choosing merge unchecks replace, which
    // fires with false and hides the warning again.
    connect(m_replace, &QRadioButton::toggled, this, [this](bool on) {
        m_warning->setVisible(on);
        adjustSize();
    });

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_select = new QPushButton(QStringLiteral("Select File..."), this);
    m_select->setDefault(true);
    // The sheet stays up, with its buttons off, until the list has the picker's answer.
    connect(m_select, &QPushButton::clicked, this, [this] {
        // Both buttons are disabled before the callback runs, so a second click cannot start
        // another file picker while the first is pending.
        m_select->setEnabled(false);
        m_cancel->setEnabled(false);
        if (m_onImport)
            m_onImport(importMode());
    });
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_select);
    buttons->addStretch(1);
    column->addLayout(buttons);
}

CardImportMode ImportCardsSheet::importMode() const
{
    return m_replace->isChecked() ? CardImportMode::replace : CardImportMode::merge;
}

} // namespace quillpane
