#pragma once

// The in-process notification centre that lets parts of the interface which hold no
// references to one another talk: menu commands reach the card list, the card list's export
// reaches the save panel, a clicked user notification reaches the main window. Delivery is
// synchronous on the posting (main) thread; a post with no observer is lost.

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace quillpane {

// The names; each name's text equals the constant's name.
inline constexpr char openSettingsNotification[] = "openSettingsNotification";
inline constexpr char openSettingsAboutNotification[] = "openSettingsAboutNotification";
inline constexpr char showSavePanelNotification[] = "showSavePanelNotification";
inline constexpr char savePanelResultNotification[] = "savePanelResultNotification";
inline constexpr char addCardNotification[] = "addCardNotification";
inline constexpr char refreshAllNotification[] = "refreshAllNotification";
inline constexpr char undoDeleteNotification[] = "undoDeleteNotification";
inline constexpr char openCardFromNotification[] = "openCardFromNotification";

// User-info keys and their value types.
namespace userInfoKey {
inline constexpr char data[] = "data"; // showSavePanelNotification: QByteArray, the export file
inline constexpr char filename[] = "filename"; // showSavePanelNotification: QString
inline constexpr char success[] = "success"; // savePanelResultNotification: bool
inline constexpr char message[] = "message"; // savePanelResultNotification: QString
inline constexpr char path[] = "path"; // savePanelResultNotification: QString, the file written to
inline constexpr char cardId[] = "cardId"; // openCardFromNotification: QString
} // namespace userInfoKey

// The suggested name of the card export file: "Quillpane-Cards-yyyy-MM-dd.json".
QString cardExportFileName(const QDate &date);

class AppNotificationCenter : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<void(const QVariantMap &userInfo)>;

    explicit AppNotificationCenter(QObject *parent = nullptr);

    // Runs every observer of that name before returning.
    void post(const QString &name, const QVariantMap &userInfo = {});

    // Calls the handler for every post of that name until the context object is destroyed
    // (or the returned connection is disconnected), so an observer lives exactly as long as
    // the view that owns it.
    QMetaObject::Connection observe(const QString &name, QObject *context, Handler handler);

signals:
    void posted(const QString &name, const QVariantMap &userInfo);
};

} // namespace quillpane
