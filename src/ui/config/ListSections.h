#pragma once

// The sheet's two list sections: custom headers, and the response extractions with their
// rows. Rows are kept by id and updated in place, so typing in one never rebuilds another.

#include "ui/config/SheetFieldModels.h"
#include "ui/config/SheetPart.h"

#include <functional>
#include <map>

class QAbstractButton;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace quillpane {

class MenuPicker;
class PlainSymbolButton;
class SegmentedControl;
class SymbolView;
class ToneLabel;

class CustomHeadersSection : public SheetPart
{
    Q_OBJECT

public:
    explicit CustomHeadersSection(StateEditor edit, QWidget *parent = nullptr);
    void refresh(const CardEditorState &state) override;
    QAbstractButton *addButton() const { return m_add; }
    QWidget *emptyState() const { return m_empty; }
    // The rows in list order.
    std::vector<QWidget *> rows() const;

private:
    QAbstractButton *m_add;
    QWidget *m_empty;
    QVBoxLayout *m_rowsLayout;
    std::map<Uuid, QWidget *> m_rows;
};

// One extraction: path, title, format, icon or emoji, and the status-bar colours.
class JSONPathExtractionRowView : public QWidget
{
    Q_OBJECT

public:
    using Write = std::function<void(const std::function<void(JSONPathExtraction &)> &)>;
    JSONPathExtractionRowView(Uuid id, Write write, std::function<void()> onTest, std::function<void()> onDelete,
                              QWidget *parent = nullptr);
    void refresh(const JSONPathExtraction &extraction, bool isTestDisabled, std::string_view reason);

    QLineEdit *field(const QString &name) const;
    QAbstractButton *testButton() const;
    PlainSymbolButton *deleteButton() const { return m_delete; }
    MenuPicker *formatPicker() const { return m_format; }
    QCheckBox *menuBarBox() const { return m_menuBar; }
    QWidget *colorFields() const { return m_colors; }
    SymbolView *iconPreview() const { return m_iconPreview; }
    ToneLabel *emojiPreview() const { return m_emojiPreview; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Write m_write;
    PlainSymbolButton *m_test;
    PlainSymbolButton *m_delete;
    MenuPicker *m_format;
    ToneLabel *m_example;
    SymbolView *m_iconPreview;
    ToneLabel *m_emojiPreview;
    QCheckBox *m_menuBar;
    QWidget *m_colors;
    bool m_hovering = false;
};

// Presents the JSONPath tester for one extraction: `usePath` writes the chosen expression,
// `dismiss` closes it (and must be called once either way).
using JSONPathTesterFactory = std::function<void(QWidget *over, const JSONPathTestArguments &arguments,
                                                 std::function<void(const std::string &)> usePath,
                                                 std::function<void()> dismiss)>;

class ResponseExtractionSection : public SheetPart
{
    Q_OBJECT

public:
    // An empty factory stands in for the tester: it closes at once.
    ResponseExtractionSection(StateEditor edit, bool enforceHTTPS, std::optional<Uuid> editedCardId,
                              JSONPathTesterFactory tester, QWidget *parent = nullptr);
    void refresh(const CardEditorState &state) override;

    QAbstractButton *addButton() const { return m_add; }
    QWidget *emptyState() const { return m_empty; }
    // The divider and the "Columns" picker, shown together.
    QWidget *columnsRow() const { return m_columnsRow; }
    QWidget *columnsDivider() const { return m_columnsDivider; }
    SegmentedControl *columnsPicker() const { return m_columns; }
    QWidget *testWarning() const { return m_warning; }
    std::vector<JSONPathExtractionRowView *> rows() const;

private:
    void startTest(const Uuid &id);

    bool m_enforceHTTPS;
    std::optional<Uuid> m_editedCardId;
    JSONPathTesterFactory m_tester;
    CardEditorState m_last;
    QAbstractButton *m_add;
    QWidget *m_empty;
    QVBoxLayout *m_rowsLayout;
    std::map<Uuid, JSONPathExtractionRowView *> m_rows;
    QWidget *m_columnsRow;
    QWidget *m_columnsDivider;
    SegmentedControl *m_columns;
    QWidget *m_warning;
};

// The fixed "Expected Data Format" card's content.
QWidget *expectedDataFormatView(QWidget *parent = nullptr);

} // namespace quillpane
