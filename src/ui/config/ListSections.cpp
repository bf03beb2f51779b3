/*
 * Builds two list sections of the card editor sheet, custom headers and response extraction, plus
 * a fixed view of the expected JSON formats. In both lists a user action never changes widgets
 * directly: it calls edit with a change to CardEditorState, and refresh(state) brings the widgets
 * in line with a given state. Rows are keyed by each item's Uuid and reused across refreshes. A
 * row is moved only when its position changes, and is hidden and deleted later once its item is
 * gone. Row callbacks capture the id, not the index, and read, change and replace the item by that
 * id.
 */
#include "ui/config/ListSections.h"

#include "model/ValueFormat.h"
#include "ui/config/FormHelpers.h"
#include "ui/style/CardColors.h"
#include "ui/style/FixedPitchFont.h"
#include "ui/widgets/ChromeDivider.h"
#include "ui/widgets/FormLabels.h"
#include "ui/widgets/IdList.h"
#include "ui/widgets/InfoRow.h"
#include "ui/widgets/MenuPicker.h"
#include "ui/widgets/PlainSymbolButton.h"
#include "ui/widgets/SegmentedControl.h"
#include "ui/widgets/SettingsCardHeader.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillpane {

namespace {

// Installs a zero-margin vertical layout on owner, so each section and row container only chooses
// its spacing.
QVBoxLayout *column(QWidget *owner, int spacing)
{
    auto *layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// The section title with a plain "Add" button at its right end.
QAbstractButton *headerWithAdd(QVBoxLayout &layout, const QString &title, QWidget *owner)
{
    auto *row = new QHBoxLayout;
    row->addWidget(new SettingsCardHeader(title, owner));
    row->addStretch(1);
    auto *add = new QPushButton(owner);
    add->setObjectName(QStringLiteral("addButton"));
    add->setFlat(true);
    add->setAccessibleName(QObject::tr("Add"));
    add->setCursor(Qt::PointingHandCursor);
    // The caption is a child layout filled by addButtonLabel, not button text, which is what
    // allows it to be coloured blue.
    auto *label = new QHBoxLayout(add);
    label->setContentsMargins(0, 0, 0, 0);
    label->setSpacing(4);
    addButtonLabel(*label, QObject::tr("Add"), 11, QFont::Medium).setColor(systemColor(SystemColor::blue));
    // The size is taken from the label's layout, because the button has no text of its own to size
    // by.
    add->setMinimumSize(label->sizeHint());
    row->addWidget(add);
    layout.addLayout(row);
    return add;
}

} // namespace

// ---- Custom headers

CustomHeadersSection::CustomHeadersSection(StateEditor edit, QWidget *parent)
    : SheetPart(std::move(edit), parent)
{
    auto *layout = column(this, 16);
    m_add = headerWithAdd(*layout, tr("Custom Headers"), this);
    connect(m_add, &QAbstractButton::clicked, this, [this] {
        // A header with a new random id and an empty name and value is appended. Its row is
        // created when refresh next sees it.
        this->edit([](CardEditorState &s) { idList::append(s.headers, HTTPHeader { Uuid::random(), {}, {} }); });
    });
    m_empty = new InfoRow("list.bullet.rectangle", systemColor(SystemColor::secondary), tr("No custom headers"), this);
    m_empty->setObjectName(QStringLiteral("headersEmpty"));
    layout->addWidget(m_empty);
    auto *rows = new QWidget(this);
    m_rowsLayout = column(rows, 8);
    layout->addWidget(rows);
}

// Returns the row widgets in layout order, which after refresh is the state's header order. Items
// without a widget give null and are skipped.
std::vector<QWidget *> CustomHeadersSection::rows() const
{
    std::vector<QWidget *> list;
    for (int i = 0; i < m_rowsLayout->count(); ++i)
        if (QWidget *w = m_rowsLayout->itemAt(i)->widget())
            list.push_back(w);
    return list;
}

void CustomHeadersSection::refresh(const CardEditorState &state)
{
    m_empty->setVisible(state.headers.empty());
    // Rows used in this pass are collected here; whatever is still in m_rows after the loop
    // belongs to headers that were removed.
    std::map<Uuid, QWidget *> kept;
    for (std::size_t i = 0; i < state.headers.size(); ++i) {
        const HTTPHeader &header = state.headers[i];
        QWidget *row = nullptr;
        // An existing row for this id is reused and taken out of m_rows, so the clean-up loop
        // below does not delete it.
        if (const auto it = m_rows.find(header.id); it != m_rows.end()) {
            row = it->second;
            m_rows.erase(it);
        } else {
            row = new QWidget(this);
            auto *line = new QHBoxLayout(row);
            line->setContentsMargins(0, 0, 0, 0);
            line->setSpacing(8);
            // Callbacks capture the id rather than the index, so they still address this header
            // after others are added, removed or reordered.
            const Uuid id = header.id;
            // write(&HTTPHeader::key) builds the text handler for one field. It reads the header
            // by id from the state being edited, sets that one member through the pointer to
            // member, and replaces the header, so the other field is left untouched.
            const auto write = [this, id](std::string HTTPHeader::*field) {
                return [this, id, field](const std::string &text) {
                    this->edit([&](CardEditorState &s) {
                        HTTPHeader h = idList::read(s.headers, id);
                        h.*field = text;
                        idList::replace(s.headers, h);
                    });
                };
            };
            auto *key = formField(tr("Header name"), QStringLiteral("headerKey"), write(&HTTPHeader::key), false, row);
            key->setMinimumWidth(100);
            line->addWidget(key);
            line->addWidget(formField(tr("Value"), QStringLiteral("headerValue"), write(&HTTPHeader::value), false, row),
                            1);
            PlainSymbolButton *remove = closeButtonIcon(16, tr("Remove header"), row);
            remove->setObjectName(QStringLiteral("removeHeaderButton"));
            connect(remove, &QAbstractButton::clicked, this,
                    [this, id] { this->edit([id](CardEditorState &s) { idList::remove(s.headers, id); }); });
            line->addWidget(remove);
        }
        // The fields are found by the object names given to formField above, so a name changed
        // there must change here too. This runs for new and reused rows alike.
        syncText(row->findChild<QLineEdit *>(QStringLiteral("headerKey")), header.key);
        syncText(row->findChild<QLineEdit *>(QStringLiteral("headerValue")), header.value);
        // Moves it only when its place changed, which keeps focus while typing.
        if (m_rowsLayout->indexOf(row) != int(i)) {
            // Example: the layout holds A,B,C and the headers are B,C. B moves from 1 to 0, giving
            // B,A,C. C then moves from 2 to 1, giving B,C,A. A is removed below.
            m_rowsLayout->removeWidget(row);
            m_rowsLayout->insertWidget(int(i), row);
        }
        kept[header.id] = row;
    }
    // Rows whose header went: deleted later, as the remove button that went with them is
    // still delivering its click.
    for (const auto &[id, row] : m_rows) {
        m_rowsLayout->removeWidget(row);
        // The row is hidden now so it disappears at once, even though the widget lives on until
        // the event loop deletes it.
        row->hide();
        row->deleteLater();
    }
    // Only this pass's rows remain, so the next refresh starts from exactly the current headers.
    m_rows = std::move(kept);
}

// ---- Extraction row

JSONPathExtractionRowView::JSONPathExtractionRowView(Uuid id, Write write, std::function<void()> onTest,
                                                     std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent)
    , m_write(std::move(write))
{
    (void)id;
    // The row asks for hover events. The shading itself follows m_hovering, which enterEvent and
    // leaveEvent set.
    setAttribute(Qt::WA_Hover);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    // Adds one line to the card's column, with a 50-wide caption when one is given so the fields
    // line up. An empty caption gives the unlabelled line used for the tray box.
    const auto line = [layout](const QString &caption) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        if (!caption.isEmpty()) {
            ToneLabel *label = fieldCaption(caption, 11);
            label->setFixedWidth(50);
            row->addWidget(label);
        }
        layout->addLayout(row);
        return row;
    };
    // Makes a line edit whose typing is sent through m_write, with store applying the text to the
    // extraction. store is generic, so each field passes its own setter.
    const auto text = [this](const QString &placeholder, const QString &name, auto store) {
        return formField(placeholder, name, [this, store](const std::string &t) {
            m_write([&](JSONPathExtraction &e) { store(e, t); });
        }, false, this);
    };

    QHBoxLayout *pathLine = line(tr("Path"));
    QLineEdit *path = text(QStringLiteral("$.data.value"), QStringLiteral("path"),
                           [](JSONPathExtraction &e, const std::string &t) { e.path = t; });
    path->setFont(fixedPitchFont(11, QFont::Normal));
    pathLine->addWidget(path, 1);
    m_test = new PlainSymbolButton("play.fill", 9, systemColor(SystemColor::secondary), this);
    m_test->setObjectName(QStringLiteral("testButton"));
    connect(m_test, &QAbstractButton::clicked, this, [onTest = std::move(onTest)] { onTest(); });
    pathLine->addWidget(m_test);
    m_delete = closeButtonIcon(16, tr("Delete"), this);
    m_delete->setObjectName(QStringLiteral("deleteButton"));
    // The delete icon sits at half opacity at rest; enterEvent raises it to full while the pointer
    // is over the row.
    m_delete->setSymbolOpacity(0.5);
    connect(m_delete, &QAbstractButton::clicked, this, [onDelete = std::move(onDelete)] { onDelete(); });
    pathLine->addWidget(m_delete);

    line(tr("Title"))->addWidget(text(tr("Display title"), QStringLiteral("title"),
                                      [](JSONPathExtraction &e, const std::string &t) { e.title = t; }),
                                 1);

    QHBoxLayout *formatLine = line(tr("Format"));
    m_format = new MenuPicker(this);
    m_format->setObjectName(QStringLiteral("formatPicker"));
    m_format->setMaximumWidth(180);
    std::vector<MenuPicker::Section> sections;
    // Formats are grouped by category into menu sections. Each entry carries the format's raw
    // value as its data, so a choice comes back as text.
    for (const auto &[category, formats] : valueFormatsGroupedByCategory()) {
        MenuPicker::Section section { qtext(category), {} };
        for (const ValueFormat format : formats)
            section.entries.push_back({ qtext(std::string(displayName(format))),
                                        QString::fromStdString(std::string(rawValue(format))) });
        sections.push_back(std::move(section));
    }
    m_format->setSections(std::move(sections));
    connect(m_format, &MenuPicker::activated, this, [this](const QVariant &value) {
        // A raw value that maps to no format falls back to none rather than being ignored.
        const ValueFormat format = valueFormatFromRawValue(value.toString().toStdString()).value_or(ValueFormat::none);
        m_write([format](JSONPathExtraction &e) { e.format = format; });
    });
    formatLine->addWidget(m_format);
    m_example = new ToneLabel(QString(), systemColor(SystemColor::tertiary), 10, QFont::Normal, this);
    m_example->setFont(fixedPitchFont(10, QFont::Normal));
    formatLine->addWidget(m_example);
    formatLine->addStretch(1);

    QHBoxLayout *iconLine = line(tr("Icon"));
    // The icon, emoji and colour fields are stored through optionalFieldText, and refresh reads
    // them back through fieldText.
    QLineEdit *icon = text(tr("Symbol"), QStringLiteral("icon"),
                           [](JSONPathExtraction &e, const std::string &t) { e.icon = optionalFieldText(t); });
    icon->setMaximumWidth(120);
    iconLine->addWidget(icon);
    // Previews of what was typed: a name the catalogue does not know draws nothing.
    m_iconPreview = new SymbolView("", 12, systemColor(SystemColor::secondary), this);
    m_iconPreview->setObjectName(QStringLiteral("iconPreview"));
    iconLine->addWidget(m_iconPreview);
    iconLine->addWidget(new ToneLabel(tr("or"), systemColor(SystemColor::tertiary), 10, QFont::Normal, this));
    QLineEdit *emoji = text(tr("Emoji"), QStringLiteral("emoji"),
                            [](JSONPathExtraction &e, const std::string &t) { e.emoji = optionalFieldText(t); });
    emoji->setMaximumWidth(60);
    iconLine->addWidget(emoji);
    m_emojiPreview = new ToneLabel(QString(), systemColor(SystemColor::primary), 14, QFont::Normal, this);
    m_emojiPreview->setObjectName(QStringLiteral("emojiPreview"));
    iconLine->addWidget(m_emojiPreview);
    iconLine->addStretch(1);

    QHBoxLayout *menuLine = line(QString());
    // clicked is used rather than toggled, so the setChecked call in refresh does not write the
    // value back into the state.
    m_menuBar = new QCheckBox(tr("Show in Tray"), this);
    m_menuBar->setObjectName(QStringLiteral("menuBarBox"));
    connect(m_menuBar, &QCheckBox::clicked, this,
            [this](bool on) { m_write([on](JSONPathExtraction &e) { e.menuBar = on; }); });
    menuLine->addWidget(m_menuBar);
    // The colour fields sit in their own widget, so refresh can hide them as a group while the
    // tray box is off.
    m_colors = new QWidget(this);
    auto *colors = new QHBoxLayout(m_colors);
    colors->setContentsMargins(0, 0, 0, 0);
    colors->setSpacing(6);
    colors->addStretch(1);
    colors->addWidget(new ToneLabel(tr("Text:"), systemColor(SystemColor::secondary), 10, QFont::Normal, m_colors));
    QLineEdit *textColor = text(QStringLiteral("white"), QStringLiteral("menuBarTextColor"),
                                [](JSONPathExtraction &e, const std::string &t) {
                                    e.menuBarTextColor = optionalFieldText(t);
                                });
    // The field is reparented from the row into m_colors, so hiding m_colors hides it too.
    textColor->setParent(m_colors);
    textColor->setMaximumWidth(70);
    colors->addWidget(textColor);
    colors->addWidget(new ToneLabel(tr("Bg:"), systemColor(SystemColor::secondary), 10, QFont::Normal, m_colors));
    QLineEdit *background = text(QStringLiteral("black"), QStringLiteral("menuBarBackground"),
                                 [](JSONPathExtraction &e, const std::string &t) {
                                     e.menuBarBackground = optionalFieldText(t);
                                 });
    background->setParent(m_colors);
    background->setMaximumWidth(70);
    colors->addWidget(background);
    menuLine->addWidget(m_colors, 1);
    menuLine->addStretch(0);
}

// Finds a line edit by the object name given in the constructor; it returns null if no child has
// that name.
QLineEdit *JSONPathExtractionRowView::field(const QString &name) const
{
    return findChild<QLineEdit *>(name);
}

QAbstractButton *JSONPathExtractionRowView::testButton() const
{
    return m_test;
}

void JSONPathExtractionRowView::refresh(const JSONPathExtraction &e, bool isTestDisabled, std::string_view reason)
{
    // Every text field is brought in line with the state, so a change made elsewhere, such as a
    // path chosen in the tester, shows here.
    syncText(field(QStringLiteral("path")), e.path);
    syncText(field(QStringLiteral("title")), e.title);
    syncText(field(QStringLiteral("icon")), fieldText(e.icon));
    syncText(field(QStringLiteral("emoji")), fieldText(e.emoji));
    syncText(field(QStringLiteral("menuBarTextColor")), fieldText(e.menuBarTextColor));
    syncText(field(QStringLiteral("menuBarBackground")), fieldText(e.menuBarBackground));
    // The test button's enabled state, colour and tooltip all come from one model built from the
    // path, the section-wide disabled flag and its reason.
    const TestButtonModel test = testButtonModel(e.path, isTestDisabled, reason);
    m_test->setEnabled(test.enabled);
    m_test->setSymbol("play.fill", systemColor(test.accent ? SystemColor::blue : SystemColor::secondary));
    m_test->setToolTip(qtext(test.helpText));
    m_format->setValue(QString::fromStdString(std::string(rawValue(e.format))));
    // The sample value is shown only for a real format, not for none.
    m_example->setVisible(e.format != ValueFormat::none);
    m_example->setText(qtext(std::string(example(e.format))));
    const std::string icon = fieldText(e.icon);
    m_iconPreview->setSymbol(icon);
    // The preview is hidden when the icon is empty, so it takes no room in the line.
    m_iconPreview->setVisible(!icon.empty());
    m_emojiPreview->setText(qtext(fieldText(e.emoji)));
    m_emojiPreview->setVisible(!m_emojiPreview->text().isEmpty());
    m_menuBar->setChecked(e.menuBar);
    // The colour fields are shown only while the extraction is set to appear in the tray.
    m_colors->setVisible(e.menuBar);
}

void JSONPathExtractionRowView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = resolvedColor(systemColor(SystemColor::primary), *this);
    // The outline is drawn at 8 % of the primary colour. The fill is 2 %, rising to 4 % while
    // hovered. The rectangle is inset by half a pixel so the 1-pixel pen falls on whole pixels
    // instead of being cut at the edge.
    painter.setPen(QPen(withAlpha(primary, 0.08), 1));
    painter.setBrush(withAlpha(primary, m_hovering ? 0.04 : 0.02));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

void JSONPathExtractionRowView::enterEvent(QEnterEvent *event)
{
    // The pointer is over the row, so the delete icon goes to full opacity and the fill darkens.
    // The base class still receives the event.
    m_hovering = true;
    m_delete->setSymbolOpacity(1.0);
    update();
    QWidget::enterEvent(event);
}

void JSONPathExtractionRowView::leaveEvent(QEvent *event)
{
    // The row returns to its resting fill and a half-opacity delete icon.
    m_hovering = false;
    m_delete->setSymbolOpacity(0.5);
    update();
    QWidget::leaveEvent(event);
}

// ---- Response extraction

ResponseExtractionSection::ResponseExtractionSection(StateEditor edit, bool enforceHTTPS,
                                                     std::optional<Uuid> editedCardId, JSONPathTesterFactory tester,
                                                     QWidget *parent)
    : SheetPart(std::move(edit), parent)
    , m_enforceHTTPS(enforceHTTPS)
    , m_editedCardId(editedCardId)
    , m_tester(std::move(tester))
{
    auto *layout = column(this, 16);
    m_add = headerWithAdd(*layout, tr("Response Extraction"), this);
    connect(m_add, &QAbstractButton::clicked, this,
            [this] { this->edit([](CardEditorState &s) { idList::append(s.jsonPathExtractions, newExtraction()); }); });
    m_empty = new InfoRow("doc.text.magnifyingglass", systemColor(SystemColor::secondary),
                          tr("No extractions configured. Add one to extract values from JSON responses."), this);
    m_empty->setObjectName(QStringLiteral("extractionsEmpty"));
    layout->addWidget(m_empty);
    auto *rows = new QWidget(this);
    m_rowsLayout = column(rows, 12);
    layout->addWidget(rows);

    // With two or more extractions: a divider, then the column count.
    m_columnsRow = new QWidget(this);
    m_columnsRow->setObjectName(QStringLiteral("columnsRow"));
    auto *columnsBlock = new QVBoxLayout(m_columnsRow);
    columnsBlock->setContentsMargins(0, 0, 0, 0);
    columnsBlock->setSpacing(12);
    m_columnsDivider = new ChromeDivider(m_columnsRow);
    columnsBlock->addWidget(m_columnsDivider);
    auto *columns = new QHBoxLayout;
    columnsBlock->addLayout(columns);
    columns->addWidget(fieldCaption(tr("Columns")));
    columns->addStretch(1);
    m_columns = new SegmentedControl({ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"),
                                       QStringLiteral("4") },
                                     m_columnsRow);
    m_columns->setFixedWidth(160);
    // Segment indexes 0 to 3 stand for 1 to 4 columns. This handler adds one, and refresh
    // subtracts one.
    connect(m_columns, &SegmentedControl::activated, this,
            [this](int index) { this->edit([index](CardEditorState &s) { s.jsonPathColumns = index + 1; }); });
    columns->addWidget(m_columns);
    layout->addWidget(m_columnsRow);

    // refresh shows this only when a URL is present and testing is disabled, so an empty URL
    // disables the test buttons without showing this message.
    m_warning = fieldWarningRow(
        tr("JSONPath testing is disabled because the API endpoint must be HTTPS unless it targets localhost."), this);
    m_warning->setObjectName(QStringLiteral("testWarning"));
    layout->addWidget(m_warning);

    auto *help = new QWidget(this);
    auto *helpColumn = column(help, 4);
    auto *toggle = new QPushButton(tr("JSONPath Syntax Help"), help);
    toggle->setObjectName(QStringLiteral("syntaxHelpToggle"));
    toggle->setFlat(true);
    toggle->setCheckable(true);
    toggle->setStyleSheet(QStringLiteral("text-align: left;"));
    helpColumn->addWidget(toggle, 0, Qt::AlignLeft);
    auto *examples = new QWidget(help);
    auto *exampleRows = column(examples, 4);
    const std::pair<const char *, const char *> rowsText[] = {
        { "$.key", "Access property" },
        { "$.items[0]", "First array element" },
        { "$.items[-1]", "Last array element" },
        { "$.items[*].name", "All names in array" },
        { "$..price", "All prices (recursive)" },
    };
    for (const auto &[expression, explanation] : rowsText) {
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        auto *expr = new QLabel(QString::fromUtf8(expression), examples);
        // Plain text, so each expression is shown literally and never read as rich text.
        expr->setTextFormat(Qt::PlainText);
        expr->setFont(fixedPitchFont(10, QFont::Normal));
        expr->setFixedWidth(120);
        row->addWidget(expr);
        row->addWidget(new ToneLabel(QString::fromUtf8(explanation), systemColor(SystemColor::tertiary), 10,
                                     QFont::Normal, examples),
                       1);
        exampleRows->addLayout(row);
    }
    // The examples start hidden to match the toggle, which starts unchecked; from then on the
    // toggle's state alone drives their visibility.
    examples->hide();
    connect(toggle, &QPushButton::toggled, examples, &QWidget::setVisible);
    helpColumn->addWidget(examples);
    layout->addWidget(help);
}

// Returns the rows in layout order and keeps only extraction rows; qobject_cast turns anything
// else, or a missing widget, into null.
std::vector<JSONPathExtractionRowView *> ResponseExtractionSection::rows() const
{
    std::vector<JSONPathExtractionRowView *> list;
    for (int i = 0; i < m_rowsLayout->count(); ++i)
        if (auto *w = qobject_cast<JSONPathExtractionRowView *>(m_rowsLayout->itemAt(i)->widget()))
            list.push_back(w);
    return list;
}

void ResponseExtractionSection::startTest(const Uuid &id)
{
    // Marks which extraction is under test before the tester opens. Every way out clears the mark
    // again through dismiss.
    edit([id](CardEditorState &s) { s.testingExtractionId = id; });
    // A guarded pointer is used because the tester's callbacks may run after this section is
    // destroyed; in that case they do nothing.
    QPointer<ResponseExtractionSection> self(this);
    const auto dismiss = [self] {
        if (self)
            self->edit([](CardEditorState &s) { s.testingExtractionId.reset(); });
    };
    if (!m_tester) {
        dismiss(); // no tester yet: it closes at once
        return;
    }
    // The arguments come from the state kept by the last refresh, so they match what the section
    // last showed.
    m_tester(window(), jsonPathTestArguments(m_last, m_editedCardId, id),
             [self, id](const std::string &path) {
                 if (!self)
                     return;
                 self->edit([&](CardEditorState &s) {
                     // The extraction is looked up by id when the answer arrives, so the path
                     // lands on the tested extraction even if others changed meanwhile.
                     JSONPathExtraction e = idList::read(s.jsonPathExtractions, id);
                     e.path = path;
                     idList::replace(s.jsonPathExtractions, e);
                 });
             },
             dismiss);
}

void ResponseExtractionSection::refresh(const CardEditorState &state)
{
    // The state is kept for startTest, which builds the tester's arguments from it.
    m_last = state;
    const auto &list = state.jsonPathExtractions;
    m_empty->setVisible(list.empty());
    // This is worked out once for the whole list, because every row shares the card's URL.
    const bool disabled = isJSONPathTestDisabled(state.url, m_enforceHTTPS);
    const std::string_view reason = testDisabledReason(state.url);
    std::map<Uuid, JSONPathExtractionRowView *> kept;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Uuid id = list[i].id;
        JSONPathExtractionRowView *row = nullptr;
        if (const auto it = m_rows.find(id); it != m_rows.end()) {
            row = it->second;
            m_rows.erase(it);
        } else {
            // A new row gets three callbacks bound to this id: write-through edits, starting a
            // test, and deleting the extraction.
            row = new JSONPathExtractionRowView(
                id,
                [this, id](const std::function<void(JSONPathExtraction &)> &change) {
                    this->edit([&](CardEditorState &s) {
                        // Dropped when the id is gone.
                        JSONPathExtraction e = idList::read(s.jsonPathExtractions, id);
                        change(e);
                        idList::replace(s.jsonPathExtractions, e);
                    });
                },
                [this, id] { startTest(id); },
                [this, id] { this->edit([id](CardEditorState &s) { idList::remove(s.jsonPathExtractions, id); }); },
                this);
        }
        row->refresh(list[i], disabled, reason);
        if (m_rowsLayout->indexOf(row) != int(i)) {
            m_rowsLayout->removeWidget(row);
            m_rowsLayout->insertWidget(int(i), row);
        }
        kept[id] = row;
    }
    // Rows left in m_rows belong to removed extractions. As in the header section, they are hidden
    // now and deleted later.
    for (const auto &[id, row] : m_rows) {
        m_rowsLayout->removeWidget(row);
        row->hide();
        row->deleteLater();
    }
    m_rows = std::move(kept);
    // The column choice is shown only with two or more extractions.
    m_columnsRow->setVisible(list.size() >= 2);
    // jsonPathColumns runs from 1 to 4 and maps to segments 0 to 3. For example, 3 columns selects
    // the segment labelled "3" at index 2.
    m_columns->setCurrentIndex(int(state.jsonPathColumns) - 1);
    m_warning->setVisible(!state.url.empty() && disabled);
}

QWidget *expectedDataFormatView(QWidget *parent)
{
    auto *view = new QWidget(parent);
    auto *layout = column(view, 12);
    layout->addWidget(new ToneLabel(QObject::tr("Your API should return JSON in one of these formats:"),
                                    systemColor(SystemColor::secondary), 12, QFont::Normal, view));
    // Each block is a coloured dot with a title, followed by the sample in a fixed-pitch,
    // plain-text label with 10 of margin.
    const auto block = [view, layout](SystemColor dot, const QString &title, const QString &sample) {
        auto *head = new QHBoxLayout;
        head->setSpacing(6);
        head->addWidget(new SymbolView("circle.fill", 6, systemColor(dot), view));
        head->addWidget(new ToneLabel(title, systemColor(SystemColor::secondary), 11, QFont::DemiBold, view));
        head->addStretch(1);
        layout->addLayout(head);
        auto *box = new QLabel(sample, view);
        box->setTextFormat(Qt::PlainText);
        box->setFont(fixedPitchFont(10, QFont::Normal));
        box->setMargin(10);
        layout->addWidget(box);
    };
    block(SystemColor::green, QObject::tr("Structured Card Format"),
          QStringLiteral("{\n  \"items\": [\n    {\n      \"title\": \"Status\",\n      \"type\": \"string\",\n"
                         "      \"value\": \"Online\",\n      \"icon\": \"server.rack\"\n    }\n  ]\n}"));
    block(SystemColor::blue, QObject::tr("Simple Value"), QStringLiteral("\"Online\"  or  42  or  true"));
    return view;
}

} // namespace quillpane
