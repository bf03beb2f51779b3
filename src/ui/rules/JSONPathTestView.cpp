/*
 * Builds the modal JSONPath tester dialog around a JSONPathTestModel that it creates and owns. The
 * dialog has a URL line, the response pane with Refresh, the path field with Evaluate, the
 * extraction area, and a Cancel / Use footer. User actions call straight into the model. The
 * model's changed() signal drives refresh(), the only place where widget visibility and text are
 * set from model state. Every way of closing goes through finish(), which calls the dismiss
 * callback at most once and then rejects the dialog.
 */
#include "ui/rules/JSONPathTestView.h"

#include "ui/style/CardColors.h"
#include "ui/style/FixedPitchFont.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ActivityIndicator.h"
#include "ui/widgets/ChromeDivider.h"
#include "ui/widgets/FormLabels.h"
#include "ui/widgets/GradientIconTile.h"
#include "ui/widgets/PlainSymbolButton.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quillpane {

namespace {

// A rounded box of `tint` at `alpha` behind its contents.
class TintBox : public QWidget
{
    Q_OBJECT

public:
    // Only the tint and alpha are stored. The colour is resolved for this widget at each paint,
    // not once at construction.
    TintBox(SystemColor tint, double alpha, QWidget *parent)
        : QWidget(parent)
        , m_tint(tint)
        , m_alpha(alpha)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(resolvedColor(systemColor(m_tint), *this), m_alpha));
        // With no pen only the rounded fill is drawn, so the box's child widgets lay out over it.
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    SystemColor m_tint;
    double m_alpha;
};

// Read-only, unwrapped, fixed-pitch text that the user can still select with mouse or keyboard in
// order to copy it.
QPlainTextEdit *codePane(int pixels, QWidget *parent)
{
    auto *pane = new QPlainTextEdit(parent);
    pane->setReadOnly(true);
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setFont(fixedPitchFont(pixels, QFont::Normal));
    pane->setFrameShape(QFrame::NoFrame);
    pane->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    return pane;
}

// A flat, borderless button whose content is a symbol and a label in the highlight colour. The
// accent is read from parent's palette, so parent must not be null. The minimum size comes from
// the inner layout because the button has no text of its own.
QPushButton *linkButton(const char *symbol, const QString &title, QWidget *parent)
{
    auto *button = new QPushButton(parent);
    button->setFlat(true);
    button->setAutoDefault(false);
    button->setAccessibleName(title);
    button->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
    auto *row = new QHBoxLayout(button);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const QColor accent = parent->palette().color(QPalette::Highlight);
    row->addWidget(new SymbolView(symbol, 10, { accent, accent }, button));
    row->addWidget(new ToneLabel(title, { accent, accent }, 11, QFont::Medium, button));
    button->setMinimumSize(row->sizeHint());
    return button;
}

ToneLabel *sectionLabel(const QString &text, QWidget *parent)
{
    return new ToneLabel(text, systemColor(SystemColor::secondary), 12, QFont::DemiBold, parent);
}

} // namespace

JSONPathTestView::JSONPathTestView(JSONPathTestModel::Services services, JSONPathTestInputs inputs,
                                   std::function<void(const std::string &)> usePath, std::function<void()> dismiss,
                                   QWidget *parent)
    : QDialog(parent)
    , m_model(new JSONPathTestModel(std::move(services), std::move(inputs), this))
    , m_usePath(std::move(usePath))
    , m_dismiss(std::move(dismiss))
{
    setObjectName(QStringLiteral("jsonPathTester"));
    setWindowTitle(QStringLiteral("Test JSONPath"));
    // Window modality blocks input to the parent window chain only, not to the whole application.
    setWindowModality(Qt::WindowModal);
    setFixedSize(kWidth, kHeight);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 20, 20, 20);
    header->setSpacing(10);
    header->addWidget(new GradientIconTile("doc.text.magnifyingglass", SystemColor::blue, 32, 14, this));
    header->addWidget(new ToneLabel(QStringLiteral("Test JSONPath"), systemColor(SystemColor::primary), 18, QFont::Bold, this));
    header->addStretch(1);
    m_close = closeButtonIcon(22, QStringLiteral("Close"), this);
    // The close button calls this class's reject(), so it runs finish() just as Cancel and Escape
    // do.
    connect(m_close, &QAbstractButton::clicked, this, &JSONPathTestView::reject);
    header->addWidget(m_close);
    outer->addLayout(header);
    outer->addWidget(new ChromeDivider(this));

    // The body scrolls inside the fixed-size dialog while the header and footer stay in place.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(20);

    auto *urlLine = new QHBoxLayout;
    urlLine->setSpacing(8);
    urlLine->addWidget(new SymbolView("link", 12, systemColor(SystemColor::secondary), body));
    // The URL is shown exactly as typed in the inputs, in fixed pitch.
    auto *url = new ToneLabel(QString::fromStdString(m_model->inputs().url), systemColor(SystemColor::secondary), 11,
                              QFont::Normal, body);
    url->setFont(fixedPitchFont(11, QFont::Normal));
    urlLine->addWidget(url, 1);
    column->addLayout(urlLine);

    auto *responseSection = new QVBoxLayout;
    responseSection->setSpacing(8);
    auto *responseTitle = new QHBoxLayout;
    responseTitle->addWidget(sectionLabel(QStringLiteral("API Response"), body));
    responseTitle->addStretch(1);
    m_spinner = new ActivityIndicator(10, body);
    responseTitle->addWidget(m_spinner);
    m_refresh = linkButton("arrow.clockwise", QStringLiteral("Refresh"), body);
    // Refresh re-fetches through the model. refresh() hides the button while loading, so a second
    // fetch cannot be started from it in the meantime.
    connect(m_refresh, &QPushButton::clicked, m_model, &JSONPathTestModel::fetchResponse);
    responseTitle->addWidget(m_refresh);
    responseSection->addLayout(responseTitle);
    m_emptyResponse = new QWidget(body);
    auto *empty = new QVBoxLayout(m_emptyResponse);
    empty->setContentsMargins(0, 40, 0, 40);
    empty->setSpacing(8);
    empty->addWidget(new SymbolView("arrow.down.doc", 24, systemColor(SystemColor::secondary), m_emptyResponse), 0,
                     Qt::AlignHCenter);
    empty->addWidget(new ToneLabel(QStringLiteral("Click Refresh to fetch the API response"),
                                   systemColor(SystemColor::secondary), 12, QFont::Normal, m_emptyResponse),
                     0, Qt::AlignHCenter);
    responseSection->addWidget(m_emptyResponse);
    // Scrolls both ways: a fixed 200-high pane would otherwise hide every line below it.
    m_response = codePane(10, body);
    m_response->setObjectName(QStringLiteral("responsePane"));
    m_response->setFixedHeight(200);
    responseSection->addWidget(m_response);
    column->addLayout(responseSection);

    auto *pathSection = new QVBoxLayout;
    pathSection->setSpacing(8);
    pathSection->addWidget(sectionLabel(QStringLiteral("JSONPath Expression"), body));
    auto *pathRow = new QHBoxLayout;
    pathRow->setSpacing(8);
    m_path = new QLineEdit(body);
    m_path->setPlaceholderText(QStringLiteral("$.data.value"));
    m_path->setFont(fixedPitchFont(12, QFont::Normal));
    // textEdited fires only for user edits, not for setText(), so filling the field from the model
    // does not trigger a second evaluation.
    connect(m_path, &QLineEdit::textEdited, this, [this](const QString &text) { m_model->setTestPath(text.toStdString()); });
    pathRow->addWidget(m_path, 1);
    m_evaluate = linkButton("play.fill", QStringLiteral("Evaluate"), body);
    // Evaluate re-runs the current path on the stored body. refresh() enables it only when there
    // is both a path and a response.
    connect(m_evaluate, &QPushButton::clicked, m_model, &JSONPathTestModel::evaluatePath);
    pathRow->addWidget(m_evaluate);
    pathSection->addLayout(pathRow);
    column->addLayout(pathSection);

    auto *valueSection = new QVBoxLayout;
    valueSection->setSpacing(8);
    valueSection->addWidget(sectionLabel(QStringLiteral("Extracted Value"), body));
    m_errorBox = new TintBox(SystemColor::red, 0.1, body);
    auto *error = new QHBoxLayout(m_errorBox);
    error->setContentsMargins(12, 12, 12, 12);
    error->setSpacing(8);
    error->addWidget(new SymbolView("exclamationmark.triangle.fill", 14, systemColor(SystemColor::red), m_errorBox));
    m_errorText = new ToneLabel(QString(), systemColor(SystemColor::red), 11, QFont::Normal, m_errorBox);
    m_errorText->setWordWrap(true);
    error->addWidget(m_errorText, 1);
    valueSection->addWidget(m_errorBox);
    m_valueBox = new QWidget(body);
    auto *value = new QVBoxLayout(m_valueBox);
    value->setContentsMargins(0, 0, 0, 0);
    value->setSpacing(6);
    auto *typeRow = new QHBoxLayout;
    typeRow->setSpacing(6);
    typeRow->addWidget(new SymbolView("circle.fill", 6, systemColor(SystemColor::green), m_valueBox));
    m_type = new ToneLabel(QString(), systemColor(SystemColor::secondary), 10, QFont::Medium, m_valueBox);
    typeRow->addWidget(m_type, 1);
    value->addLayout(typeRow);
    m_value = codePane(12, m_valueBox);
    m_value->setObjectName(QStringLiteral("valuePane"));
    // Leaves room for two lines plus padding; for example, a 15-pixel line height gives 54 pixels.
    m_value->setFixedHeight(m_value->fontMetrics().height() * 2 + 24);
    value->addWidget(m_value);
    valueSection->addWidget(m_valueBox);
    m_hintBox = new TintBox(SystemColor::primary, 0.04, body);
    auto *hint = new QHBoxLayout(m_hintBox);
    hint->setContentsMargins(12, 12, 12, 12);
    hint->setSpacing(8);
    hint->addWidget(new SymbolView("questionmark.circle", 14, systemColor(SystemColor::secondary), m_hintBox));
    hint->addWidget(new ToneLabel(QStringLiteral("Enter a JSONPath to see the extracted value"),
                                  systemColor(SystemColor::secondary), 11, QFont::Normal, m_hintBox),
                    1);
    valueSection->addWidget(m_hintBox);
    column->addLayout(valueSection);
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll, 1);
    outer->addWidget(new ChromeDivider(this));

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(20, 20, 20, 20);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &JSONPathTestView::reject);
    footer->addWidget(m_cancel);
    footer->addStretch(1);
    m_use = new QPushButton(QStringLiteral("Use This Path"), this);
    m_use->setAutoDefault(false);
    connect(m_use, &QPushButton::clicked, this, [this] {
        // canUse() is checked again here as well as through the button's enabled state. The path
        // reaches the callback before finish(), so the caller has it before dismiss runs.
        if (!m_model->canUse())
            return;
        if (m_usePath)
            m_usePath(m_model->testPath());
        finish();
    });
    footer->addWidget(m_use);
    outer->addLayout(footer);

    connect(m_model, &JSONPathTestModel::changed, this, &JSONPathTestView::refresh);
    m_model->open();
    // open() copies the card's path into the model first, so the field can only show it after that
    // call.
    m_path->setText(QString::fromStdString(m_model->testPath()));
    refresh();
}

void JSONPathTestView::refresh()
{
    const JSONPathTestModel &m = *m_model;
    m_spinner->setVisible(m.isLoading());
    m_refresh->setVisible(!m.isLoading());
    // The empty state shows only when there is no text and no fetch in progress, for example after
    // an empty body. During a load, the pane stays visible with its last text.
    const bool empty = m.rawResponse().empty() && !m.isLoading();
    m_emptyResponse->setVisible(empty);
    m_response->setVisible(!empty);
    const QString raw = QString::fromStdString(m.rawResponse());
    // setPlainText resets the cursor and scroll position, so it is skipped when the text is
    // unchanged. This keeps the reader's place across refreshes that only change other widgets.
    if (m_response->toPlainText() != raw)
        m_response->setPlainText(raw);
    m_evaluate->setEnabled(m.canEvaluate());
    // Exactly one of the error box, value box and hint box is visible. The error box shows
    // whenever there is a message; otherwise the value box shows if a value was extracted, and the
    // hint if not.
    m_errorBox->setVisible(m.errorMessage().has_value());
    m_errorText->setText(QString::fromStdString(m.errorMessage().value_or(std::string())));
    const bool hasValue = !m.errorMessage() && !m.extractedValue().empty();
    m_valueBox->setVisible(hasValue);
    m_type->setText(QString::fromStdString(m.extractedType()));
    const QString value = QString::fromStdString(m.extractedValue());
    if (m_value->toPlainText() != value)
        m_value->setPlainText(value);
    m_hintBox->setVisible(!m.errorMessage() && m.extractedValue().empty());
    // Use depends on canUse(), which needs a path and no error but neither an extracted value nor
    // a response.
    m_use->setEnabled(m.canUse());
}

void JSONPathTestView::reject()
{
    // Escape, Close and Cancel all reach this override, so the dismissal logic lives in finish()
    // alone.
    finish();
}

void JSONPathTestView::finish()
{
    // std::exchange empties m_dismiss before calling it, so a second route to closing cannot run
    // the callback twice.
    if (auto dismiss = std::exchange(m_dismiss, nullptr))
        dismiss();
    // The base class is called directly so this override is not re-entered. The dialog ends as
    // rejected on every route, Use included, so callers learn the chosen path only through the
    // usePath callback.
    QDialog::reject();
}

} // namespace quillpane

#include "JSONPathTestView.moc"
