#pragma once

// The sheet's option sections: a watched file's parsing mode, cloud sync, the status-bar and
// notch defaults, and the request and action authentication.

#include "ui/config/SheetPart.h"

#include <functional>
#include <map>
#include <set>

class QAbstractButton;
class QLineEdit;
class QVBoxLayout;

namespace quillpane {

class MenuPicker;
class SegmentedControl;
class SwitchToggle;
class SymbolView;
class ToneLabel;

class ParsingModeSection : public SheetPart
{
    Q_OBJECT

public:
    explicit ParsingModeSection(StateEditor edit, QWidget *parent = nullptr);
    void refresh(const CardEditorState &state) override;

    SegmentedControl *modes() const { return m_modes; }
    ToneLabel *description() const { return m_description; }
    QWidget *lineLimitBlock() const { return m_lineLimitBlock; }
    MenuPicker *lineLimitPicker() const { return m_lineLimit; }
    ToneLabel *lineLimitCaption() const { return m_lineLimitCaption; }
    QWidget *jsonPathBlock() const { return m_jsonPathBlock; }
    QLineEdit *jsonPathField() const { return m_jsonPath; }
    QWidget *itemsBlock() const { return m_itemsBlock; }

private:
    SegmentedControl *m_modes;
    ToneLabel *m_description;
    QWidget *m_lineLimitBlock;
    MenuPicker *m_lineLimit;
    ToneLabel *m_lineLimitCaption;
    QWidget *m_jsonPathBlock;
    QLineEdit *m_jsonPath;
    QWidget *m_itemsBlock;
};

class CloudSyncSection : public SheetPart
{
    Q_OBJECT

public:
    explicit CloudSyncSection(StateEditor edit, QWidget *parent = nullptr);
    void refresh(const CardEditorState &state) override;
    SwitchToggle *toggle() const { return m_toggle; }
    ToneLabel *caption() const { return m_caption; }
    SymbolView *icon() const { return m_icon; }

private:
    SwitchToggle *m_toggle;
    SymbolView *m_icon;
    ToneLabel *m_caption;
};

// A colour chip or circle; checked while its field holds its name.
class ColorSwatch;

class MenuBarAppearanceSection : public SheetPart
{
    Q_OBJECT

public:
    explicit MenuBarAppearanceSection(StateEditor edit, QWidget *parent = nullptr);
    void refresh(const CardEditorState &state) override;
    SwitchToggle *menuBarToggle() const { return m_menuBar; }
    SwitchToggle *notchToggle() const { return m_notch; }
    QWidget *badgeBlock() const { return m_badgeBlock; }
    QWidget *textBlock() const { return m_textBlock; }
    // The swatch of a stored name ("" is None/Auto).
    QAbstractButton *badgeSwatch(const std::string &name) const;
    QAbstractButton *textSwatch(const std::string &name) const;

private:
    SwitchToggle *m_menuBar;
    SwitchToggle *m_notch;
    QWidget *m_badgeBlock;
    QWidget *m_textBlock;
    std::map<std::string, ColorSwatch *> m_badges;
    std::map<std::string, ColorSwatch *> m_texts;
};

// The request authentication of a remote API card. The field group is rebuilt on each change
// of type, so nothing typed or focused carries over; the values live in the state. Without a
// keyring the password, token and client secret fields say that their secret lasts until the
// program quits.
class AuthenticationSection : public SheetPart
{
    Q_OBJECT

public:
    AuthenticationSection(StateEditor edit, std::set<std::string> workerHosts, bool keyringAvailable,
                          QWidget *parent = nullptr);
    void refresh(const CardEditorState &state) override;
    SegmentedControl *picker() const { return m_picker; }
    QWidget *group() const { return m_group; }
    // A field of the group by objectName; null when the group has none.
    QLineEdit *field(const QString &name) const;

private:
    void rebuild(const CardEditorState &state);

    std::set<std::string> m_hosts;
    bool m_keyringAvailable;
    SegmentedControl *m_picker;
    QVBoxLayout *m_column;
    QWidget *m_group = nullptr;
    std::optional<AuthType> m_builtFor;
    QWidget *m_tokenWarning = nullptr;
    QVBoxLayout *m_tokenBlock = nullptr;
};

// The authentication of the card's actions; its secret fields note a missing keyring as the
// request section's do.
class ActionAuthenticationSection : public SheetPart
{
    Q_OBJECT

public:
    ActionAuthenticationSection(StateEditor edit, std::set<std::string> workerHosts, bool keyringAvailable,
                                QWidget *parent = nullptr);
    void refresh(const CardEditorState &state) override;
    ToneLabel *helpLine() const { return m_help; }
    QWidget *workerNote() const { return m_note; }
    SegmentedControl *picker() const { return m_picker; }
    QWidget *group() const { return m_group; }
    QLineEdit *field(const QString &name) const;

private:
    void rebuild(const CardEditorState &state);

    bool m_keyringAvailable;
    ToneLabel *m_help;
    QWidget *m_note = nullptr;
    SegmentedControl *m_picker;
    QVBoxLayout *m_column;
    QWidget *m_group = nullptr;
    std::optional<AuthType> m_builtFor;
};

} // namespace quillpane
