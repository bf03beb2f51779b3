#pragma once

// The settings window's card list: every card in the store's order (hidden and agent cards
// too), with Import, Export and Add Card above it. Rows are kept by card id and brought up to
// date in place; dragging one row onto another moves the card before it. Adding and editing go
// through the card editor sheet; export and import through their sheets and one result alert.

#include "model/Uuid.h"
#include "model/records/CardConfig.h"
#include "model/records/CardImportMode.h"
#include "ui/config/AddEditCardSheet.h"
#include "ui/config/ExportCardsSheet.h"
#include "ui/config/ImportCardsSheet.h"

#include <QMessageBox>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace quillpane {

class AppNotificationCenter;
class CardConfigRow;
class ChromeButton;
class CardSyncUploader;
class FilePicker;
class WorkerChannel;

class CardConfigView : public QWidget
{
    Q_OBJECT

public:
    // Borrowed; all must outlive the view (the uploader also its uploads).
    struct Services
    {
        AddEditCardSheet::Services sheet; // its cards and settings are the list's too
        AppNotificationCenter &notifications;
        FilePicker &files;
        CardSyncUploader *uploader = nullptr; // none: linking uploads nothing
    };

    static constexpr std::size_t kMaxImportBytes = 64 * 1024 * 1024;
    // The result alert is at least this wide, so a short message stays on one line.
    static constexpr int kResultAlertWidth = 280;

    explicit CardConfigView(const Services &services, QWidget *parent = nullptr);
    ~CardConfigView() override;

    // The rows in list order.
    std::vector<CardConfigRow *> rows() const;
    CardConfigRow *row(const Uuid &id) const;
    QWidget *emptyState() const { return m_empty; }
    QPushButton *importButton() const { return m_import; }
    QPushButton *exportButton() const { return m_export; }
    QPushButton *addButton() const { return m_add; }
    ChromeButton *addFirstButton() const { return m_addFirst; }
    AddEditCardSheet *sheet() const { return m_sheet; }
    // The open export and import sheets; null when none shows.
    ExportCardsSheet *exportSheet() const { return m_exportSheet && m_exportSheet->isVisible() ? m_exportSheet : nullptr; }
    ImportCardsSheet *importSheet() const { return m_importSheet && m_importSheet->isVisible() ? m_importSheet : nullptr; }
    QMessageBox *resultAlert() const { return m_alert; }
    const std::optional<std::string> &resultMessage() const { return m_resultMessage; }

    void openAddSheet();
    void openEditSheet(const CardConfig &config);
    void openExportSheet();
    void openImportSheet();

    // Asks the store for the file and the shell for the save panel.
    void exportCards(bool includeCredentials);
    // The shell's answer; a notification missing a key, or with one of another type, is ignored.
    void handleSavePanelResult(const QVariantMap &userInfo);
    // Shows the open panel; the import runs, in the pending mode, when it answers.
    void importCards(CardImportMode mode);
    // Links a push card (uploading it) or unlinks it (sending nothing).
    void toggleCloudSync(const CardConfig &config);
    // Moves the card named by the first string before the target; false when that is no card.
    bool handleCardDrop(const std::vector<std::string> &strings, const Uuid &target);

private:
    void refresh();
    void openSheet(std::optional<CardConfig> config);
    void closeSheet();
    void syncCardToAPI(const CardConfig &config);
    void importFile(const std::string &path, CardImportMode mode);
    void showResult(std::string message);
    CardConfigRow *makeRow(const CardConfig &config, bool cloudControl);
    void retire(CardConfigRow *row);

    Services m_services;
    std::map<Uuid, CardConfigRow *> m_rows;
    QWidget *m_list;
    QVBoxLayout *m_listLayout;
    QWidget *m_empty;
    QPushButton *m_import;
    QPushButton *m_export;
    QPushButton *m_add;
    ChromeButton *m_addFirst;
    QPointer<AddEditCardSheet> m_sheet;
    QPointer<ExportCardsSheet> m_exportSheet;
    QPointer<ImportCardsSheet> m_importSheet;
    QPointer<QMessageBox> m_alert;
    bool m_exportIncludeCredentials = false;
    std::optional<std::string> m_resultMessage;
    // Reads chosen files; its results are dropped once the list is gone.
    std::unique_ptr<WorkerChannel> m_reads;
};

} // namespace quillpane
