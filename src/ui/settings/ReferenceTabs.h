#pragma once
// The fixed pages of the settings window: Help (the push reference), CLI (installing the
// command-line tool) and About (name, version, links, maker).
#include "ui/settings/SettingsTexts.h"

#include <QAbstractButton>
#include <QScrollArea>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QLabel;

namespace quillpane {

class Clipboard;
class UrlOpener;

// A titled command box and a button that copies the command as it stands, with no feedback.
class CLIExampleRow : public QWidget
{
    Q_OBJECT
public:
    CLIExampleRow(const CommandExample &example, Clipboard &clipboard, QWidget *parent = nullptr);
    const std::string &command() const { return m_command; }
    void setCommand(const std::string &command);
    QAbstractButton *copyButton() const { return m_copy; }
    QLabel *commandBox() const { return m_box; }

private:
    std::string m_command;
    QAbstractButton *m_copy;
    QLabel *m_box;
};

// A key of the push body: its name, its type and what it means, in fixed columns.
class SchemaFieldRow : public QWidget
{
    Q_OBJECT
public:
    SchemaFieldRow(const SchemaField &field, QWidget *parent = nullptr);
    QString field() const { return m_field; }

private:
    QString m_field;
};

class HelpSettingsView : public QScrollArea
{
    Q_OBJECT
public:
    // The examples address `port`: the push server's, the one it listens on when it runs.
    HelpSettingsView(Clipboard &clipboard, std::uint16_t port, QWidget *parent = nullptr);
    void setPort(std::uint16_t port);
    QList<CLIExampleRow *> exampleRows() const;
    QList<SchemaFieldRow *> schemaRows() const;
    QLabel *endpointLine() const { return m_endpoint; }

private:
    std::uint16_t m_port;
    QLabel *m_endpoint = nullptr;
};

// The deployment's addresses and maker lines; an empty text leaves its row out or inert.
struct DeploymentLinks
{
    QString website;
    QString supportEmail;
    QString phoneApp;
    QString cliInstallScript; // https only
    QString cliDocs;
    QString makerName;
    QString makerLine;
    // The values this build was configured with.
    static DeploymentLinks configured();
};

// What a link row opens: an http(s) address with a host, or a mailto address; none otherwise.
std::optional<QUrl> openableURL(const QString &text);
// The support address as a new e-mail; none when empty or not an address.
std::optional<QUrl> supportMailURL(const QString &address);
// The install script's address when it is https; empty otherwise.
std::string cliInstallScriptURL(const QString &text);

// What the CLI tab says around its commands: the sentence sending the user to the docs only
// when this build has a docs address, the note on where the tool installs only when it has an
// install script.
struct CLITabTexts
{
    QString subtitle;
    std::optional<QString> installNote;

    bool operator==(const CLITabTexts &) const = default;
};
CLITabTexts cliTabTexts(const DeploymentLinks &links);

class CLISettingsView : public QScrollArea
{
    Q_OBJECT
public:
    CLISettingsView(const DeploymentLinks &links, Clipboard &clipboard, UrlOpener *opener, QWidget *parent = nullptr);
    QList<CLIExampleRow *> commandRows() const;
    QAbstractButton *docsLink() const { return m_docs; }

private:
    QAbstractButton *m_docs = nullptr;
};

// A row of the About links, with what it opens; a row this build has no address for is shown
// as plain text (and the phone app's is left out).
struct AboutLinkRowModel
{
    std::string symbol;
    QString title;
    QString subtitle;
    SystemColor color = SystemColor::blue;
    std::optional<QUrl> url;
    bool operator==(const AboutLinkRowModel &) const = default;
};
std::vector<AboutLinkRowModel> aboutLinkRows(const DeploymentLinks &links);

// A row of the About links: a tinted symbol tile, a title over a subtitle and, when it opens
// an address, an outward arrow, the pointing hand and a hover shade; else plain text.
class AboutLinkRow : public QAbstractButton
{
    Q_OBJECT
public:
    explicit AboutLinkRow(const AboutLinkRowModel &model, QWidget *parent = nullptr);
    bool isHovering() const { return m_hovering; }
    bool isLink() const { return m_url.has_value(); }
    const std::optional<QUrl> &url() const { return m_url; }
    QString subtitle() const { return m_subtitle; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    std::string m_symbol;
    QString m_subtitle;
    SystemColor m_color;
    std::optional<QUrl> m_url;
    bool m_hovering = false;
};

class AboutSettingsView : public QScrollArea
{
    Q_OBJECT
public:
    AboutSettingsView(const DeploymentLinks &links, UrlOpener *opener, const std::optional<std::string> &version,
                      const std::optional<std::string> &build, QWidget *parent = nullptr);
    QList<AboutLinkRow *> linkRows() const;
    QLabel *versionLabel() const { return m_version; }

private:
    QLabel *m_version = nullptr;
};

} // namespace quillpane
