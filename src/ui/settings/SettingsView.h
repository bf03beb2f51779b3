#pragma once
// The settings window: a bar of tab buttons and, below it, the selected tab's page. A page is
// made afresh at every change of tab and dropped at the next, so what it holds of its own
// (typed text, messages, open sheets) starts over at each visit; what lasts lives in the managers.
#include "ui/style/CardColors.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <map>

namespace quillpane {

class AppNotificationCenter;
class SettingsManager;

enum class SettingsTab { general, account, cards, aiAgents, cli, help, about };

struct SettingsTabInfo
{
    SettingsTab tab;
    const char *title;
    const char *symbol;
    SystemColor accent;
};
// Every tab in the order of the bar.
const std::array<SettingsTabInfo, 7> &settingsTabs();

class SettingsTabButton : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr int kTile = 44;
    SettingsTabButton(const SettingsTabInfo &info, QWidget *parent = nullptr);
    const SettingsTabInfo &info() const { return m_info; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    bool isHovering() const { return m_hovering; }
    // The faint highlight behind the button: only under the pointer, never on the selected tab.
    bool showsHoverHighlight() const { return m_hovering && !m_selected; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    SettingsTabInfo m_info;
    bool m_selected = false;
    bool m_hovering = false;
};

class SettingsView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kWidth = 700;
    static constexpr int kHeight = 560;
    static constexpr const char *kTitle = "Quillpane Settings";
    // Makes a tab's page, parented by the caller. A tab without a maker shows an empty page.
    using PageMaker = std::function<QWidget *()>;
    using Pages = std::map<SettingsTab, PageMaker>;

    // Borrowed; both outlive the view. The view is a top-level window.
    SettingsView(SettingsManager &settings, AppNotificationCenter &notifications, Pages pages = {},
                 QWidget *parent = nullptr);

    // Replaces the makers; the page showing is remade at once. A hidden window makes its page
    // when it is next shown: a program living in the tray never pays for one.
    void setPages(Pages pages);
    SettingsTab selectedTab() const { return m_selected; }
    // Selects the tab; the same tab again changes nothing and checks nothing.
    void selectTab(SettingsTab tab);
    // The selected tab's page; null while the window has not been shown since it changed.
    QWidget *page() const { return m_page; }
    SettingsTabButton *tabButton(SettingsTab tab) const;
    QWidget *tabBar() const { return m_bar; }

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuildPage();
    void makePage();

    SettingsManager &m_settings;
    Pages m_pages;
    SettingsTab m_selected = SettingsTab::general;
    QWidget *m_bar = nullptr;
    std::map<SettingsTab, SettingsTabButton *> m_buttons;
    QWidget *m_page = nullptr;
};

} // namespace quillpane
