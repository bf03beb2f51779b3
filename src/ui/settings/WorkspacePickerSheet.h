#pragma once

// The account's workspaces to choose from, one row each in a scrolling list; reports the
// clicked one and closes on "Done". While the list is empty a spinner says it is loading (there
// is no separate loading flag, so an account without workspaces keeps showing it).

#include "model/cloud/Workspace.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QAbstractButton;
class QScrollArea;
class QVBoxLayout;

namespace quillpane {

class ActivityIndicator;

struct WorkspaceRowModel
{
    std::string name;
    bool isDefault = false;
    std::optional<std::string> description; // present and not empty
    bool isCurrent = false; // the check mark

    bool operator==(const WorkspaceRowModel &) const = default;
};

// The rows in the given order. The badge follows `isDefault` alone; the check mark the row
// whose id equals `currentId`.
std::vector<WorkspaceRowModel> workspaceRows(const std::vector<Workspace> &workspaces,
                                             const std::optional<std::string> &currentId);

class WorkspacePickerSheet : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kWidth = 340;
    static constexpr int kHeight = 300;

    WorkspacePickerSheet(std::function<void(const Workspace &)> onSelect, QWidget *parent = nullptr);
    void setWorkspaces(const std::vector<Workspace> &workspaces, const std::optional<std::string> &currentId);

    // The rows in list order; a row's parts are named "name", "default-badge", "description"
    // and "checkmark".
    QList<QAbstractButton *> rows() const;
    QWidget *loading() const { return m_loading; }
    ActivityIndicator *spinner() const { return m_spinner; }
    QScrollArea *list() const { return m_scroll; }

private:
    std::function<void(const Workspace &)> m_onSelect;
    QWidget *m_loading;
    ActivityIndicator *m_spinner;
    QScrollArea *m_scroll;
    QVBoxLayout *m_rows;
};

} // namespace quillpane
