#pragma once

// The checkpoints of the project an agent works in, newest first, with buttons to take one,
// restore one and clear them all. All git work is the checkpoint manager's; the section only
// starts it and shows the list the manager publishes, and why the last checkpoint it took or
// restored failed. The listing is asked for each time the section is shown.

// Qt's headers first: moc cannot read <chrono> before them.
#include <QWidget>

#include "agents/Checkpoint.h"
#include "ui/agents/CheckpointSectionModel.h"

#include <optional>
#include <string>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace quillpane {

class ActivityIndicator;
class AgentDateFormatter;
class CheckpointManager;
class PlainSymbolButton;

class CheckpointSectionView : public QWidget
{
    Q_OBJECT

public:
    // `manager` and `dates` must outlive the section.
    CheckpointSectionView(std::string projectName, std::string projectDirectory, CheckpointManager &manager,
                          const AgentDateFormatter &dates, QWidget *parent = nullptr);
    ~CheckpointSectionView() override;

    const std::string &projectName() const { return m_projectName; }
    const std::string &projectDirectory() const { return m_projectDirectory; }
    const CheckpointSectionModel &model() const { return m_model; }
    bool isCreating() const { return m_isCreating; }
    const std::optional<Checkpoint> &checkpointToRestore() const { return m_checkpointToRestore; }

    PlainSymbolButton *createButton() const { return m_create; }
    ActivityIndicator *progressIndicator() const { return m_progress; }
    PlainSymbolButton *menuButton() const { return m_menuButton; }
    QAction *clearAllAction() const { return m_clearAll; }
    QLabel *emptyLabel() const { return m_empty; }
    QLabel *failureLabel() const { return m_failureLabel; }
    // The rows' "Restore" buttons, top to bottom.
    QList<QPushButton *> restoreButtons() const;
    // The confirmations while they are open, else nullptr.
    QMessageBox *restoreConfirmation() const { return m_restoreConfirmation; }
    QMessageBox *clearConfirmation() const { return m_clearConfirmation; }

    void pressCreate();
    void pressRestore(std::size_t row);
    void pressClearAll();

    // Room a window manager's title bar takes beside the title (its icon and three buttons, in
    // the common themes), and the narrowest a confirmation is made.
    static constexpr int kWindowTitleControls = 160;
    static constexpr int kMinimumConfirmationWidth = 360;
    // How wide a confirmation titled `title` is made, in `font`: its title fits a window
    // manager's title bar whole.
    static int confirmationWidth(const QString &title, const QFont &font);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void rebuildRows();
    void applyColors();
    void restoreConfirmed();
    void clearConfirmed();
    QMessageBox *confirmation(const QString &title, const QString &message, const QString &confirm);

    std::string m_projectName;
    std::string m_projectDirectory;
    CheckpointManager &m_manager;
    const AgentDateFormatter &m_dates;

    bool m_isCreating = false;
    // The last failure of a creation or restore started here, until the next one starts.
    std::optional<std::string> m_failure;
    std::optional<Checkpoint> m_checkpointToRestore;
    CheckpointSectionModel m_model;
    // The checkpoints the rows stand for, in row order.
    std::vector<Checkpoint> m_rowCheckpoints;
    bool m_rowsBuilt = false;

    QLabel *m_title = nullptr;
    PlainSymbolButton *m_create = nullptr;
    ActivityIndicator *m_progress = nullptr;
    PlainSymbolButton *m_menuButton = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_clearAll = nullptr;
    QLabel *m_empty = nullptr;
    QLabel *m_failureLabel = nullptr;
    QWidget *m_rows = nullptr;
    QVBoxLayout *m_rowList = nullptr;
    QMessageBox *m_restoreConfirmation = nullptr;
    QMessageBox *m_clearConfirmation = nullptr;
};

} // namespace quillpane
