#pragma once

// The card list's export sheet: the credentials checkbox (with its warning while checked),
// "Cancel" and "Export...". The list keeps the checkbox's value between openings.

#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;

namespace quillpane {

class ExportCardsSheet : public QDialog
{
    Q_OBJECT

public:
    ExportCardsSheet(bool includeCredentials, std::function<void(bool includeCredentials)> onExport,
                     QWidget *parent = nullptr);

    bool includeCredentials() const;
    QCheckBox *credentialsBox() const { return m_credentials; }
    QWidget *warning() const { return m_warning; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *cancelButton() const { return m_cancel; }

signals:
    // The checkbox changed: the list keeps the value.
    void includeCredentialsChanged(bool include);

private:
    std::function<void(bool)> m_onExport;
    QCheckBox *m_credentials;
    QWidget *m_warning;
    QPushButton *m_export;
    QPushButton *m_cancel;
};

} // namespace quillpane
