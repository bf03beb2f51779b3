#pragma once

// A code item: a header with the symbol, title, language badge, line count and a copy button,
// then the source in a fixed-width font with line numbers in a box at most 200 high that
// scrolls both ways, and an optional caption. The text is shown unchanged: no colouring, no
// wrapping. The copy button puts the whole source on the clipboard and says "Copied" for two
// seconds (without a clipboard and a scheduler there is no button). What shows is worked out
// by codeModel; the widgets only paint it.

#include "ui/items/CardItemView.h"
#include "ui/items/ItemHeaderRow.h"
#include "ui/items/ItemViewServices.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QLabel;
class QScrollArea;

namespace quillpane {

class CapsuleBadge;
class CopyButton;
class ItemEmptyState;

struct CodeModel
{
    ItemLead lead;
    std::string title;
    std::optional<std::string> language;
    std::size_t lineCount = 1;
    std::string lineCountText; // "1 line", "40 lines"
    // Copy button and code box; else the placeholder.
    bool hasSource = false;
    std::optional<std::string> subtitle;
    bool operator==(const CodeModel &) const = default;
};

CodeModel codeModel(const CardData &card);

// The source's rows beside their numbers; only the rows in view are painted.
class CodeCanvas : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 16;
    static constexpr int kVerticalPadding = 8;

    explicit CodeCanvas(QWidget *parent = nullptr);
    // The lines point into text that the owner keeps while they are shown.
    void setLines(std::vector<std::string_view> lines);
    std::size_t lineCount() const { return m_lines.size(); }
    int gutterWidth() const { return m_gutter; }
    // Rows painted by the last paint (tests see that it is only those in view).
    std::size_t paintedRows() const { return m_painted; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::vector<std::string_view> m_lines;
    int m_gutter = 0;
    int m_contentWidth = 0;
    std::size_t m_painted = 0;
};

class CodeCardItemView : public CardItemView
{
    Q_OBJECT
public:
    explicit CodeCardItemView(ItemViewServices services = {}, QWidget *parent = nullptr);

    void setCard(const CardData &card) override;
    const CodeModel &model() const { return m_model; }

    // A press of the copy button, when there is one.
    void copy();
    bool showsCopied() const;

    ItemHeaderRow *header() const { return m_header; }
    CapsuleBadge *languageBadge() const { return m_language; }
    QLabel *lineCountLabel() const { return m_lineCount; }
    // Null without a clipboard and a scheduler.
    CopyButton *copyButton() const { return m_copyButton; }
    ItemEmptyState *placeholder() const { return m_placeholder; }
    QScrollArea *codeBox() const { return m_box; }
    CodeCanvas *canvas() const { return m_canvas; }
    QLabel *captionLabel() const { return m_caption; }

private:
    ItemViewServices m_services;
    CodeModel m_model;
    ItemHeaderRow *m_header;
    CapsuleBadge *m_language;
    QLabel *m_lineCount;
    CopyButton *m_copyButton = nullptr;
    ItemEmptyState *m_placeholder;
    QScrollArea *m_box;
    CodeCanvas *m_canvas;
    QLabel *m_caption;
};

} // namespace quillpane
