#pragma once

// The card list's import sheet: the mode ("Add to existing cards" or "Replace all cards", with
// a warning for the second), "Cancel" and "Select File...". The mode starts at merge each time.
// The list closes it when the file picker has answered.

#include "model/records/CardImportMode.h"

#include <QDialog>

#include <functional>

class QPushButton;
class QRadioButton;

namespace quillpane {

class ImportCardsSheet : public QDialog
{
    Q_OBJECT

public:
    ImportCardsSheet(std::function<void(CardImportMode)> onImport, QWidget *parent = nullptr);

    CardImportMode importMode() const;
    QRadioButton *mergeButton() const { return m_merge; }
    QRadioButton *replaceButton() const { return m_replace; }
    QWidget *warning() const { return m_warning; }
    QPushButton *selectButton() const { return m_select; }
    QPushButton *cancelButton() const { return m_cancel; }

private:
    std::function<void(CardImportMode)> m_onImport;
    QRadioButton *m_merge;
    QRadioButton *m_replace;
    QWidget *m_warning;
    QPushButton *m_select;
    QPushButton *m_cancel;
};

} // namespace quillpane
