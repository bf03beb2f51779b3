/*
 * Builds the modal form for an action's inputs and records each input's control by its id. The
 * ActionFormModel holds the values: each user edit writes into it and calls updateSubmit.
 * refreshControls writes the model's values back into the widgets while m_refreshing is set, so
 * that writeback is not taken as an edit. showEvent resets the values to the defaults on each
 * showing, and closing only reports through the callbacks.
 */
#include "ui/actions/ActionFormSheet.h"

#include "ui/actions/ActionText.h"
#include "ui/style/CardColors.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillpane {

namespace {

const std::vector<ActionOption> &optionsOf(const ActionInput &input)
{
    static const std::vector<ActionOption> none;
    return input.options ? *input.options : none;
}

QString qs(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

ActionFormSheet::ActionFormSheet(CardAction action, CardState cardState, std::optional<CardData> item,
                                 std::function<void()> onCancel,
                                 std::function<void(const ActionFormValues &)> onSubmit, QWidget *parent)
    : QDialog(parent)
    , m_action(std::move(action))
    , m_cardState(std::move(cardState))
    , m_item(std::move(item))
    , m_onCancel(std::move(onCancel))
    , m_onSubmit(std::move(onSubmit))
    , m_model(m_action.inputs.value_or(std::vector<ActionInput> {}))
{
    setModal(true);
    setWindowTitle(actionText::plain(m_action.label));
    setMinimumWidth(350);
    build();
    // The width is 400 and the height is what the built layout asks for; setMinimumWidth keeps the
    // dialog from going below 350.
    resize(400, sizeHint().height());
}

ActionFormSheet::~ActionFormSheet() = default;

QWidget *ActionFormSheet::control(const std::string &inputId) const
{
    const auto it = m_controls.find(inputId);
    return it == m_controls.end() ? nullptr : it->second;
}

void ActionFormSheet::reject()
{
    // QDialog::reject is not called, so nothing hides the dialog here. If onCancel is empty,
    // Escape does nothing.
    if (m_onCancel)
        m_onCancel();
}

void ActionFormSheet::showEvent(QShowEvent *event)
{
    // Each showing starts again from the defaults.
    m_model.fillDefaults();
    // The defaults go into the model before the widgets are filled from it.
    refreshControls();
    QDialog::showEvent(event);
}

void ActionFormSheet::build()
{
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(20, 20, 20, 20);
    stack->setSpacing(16);

    auto *header = new QHBoxLayout;
    auto *title = new QLabel(actionText::plain(m_action.label));
    title->setTextFormat(Qt::PlainText);
    title->setFont(pixelFont(15, QFont::DemiBold));
    header->addWidget(title);
    header->addStretch(1);
    m_close = new QToolButton;
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setIconSize(QSize(16, 16));
    // The image is rendered at 16 times the device pixel ratio, so the 16-pixel icon stays sharp
    // on high-density screens.
    m_close->setIcon(QPixmap::fromImage(SymbolCatalog::image(
        "xmark.circle.fill", 16 * devicePixelRatio(), resolvedColor(systemColor(SystemColor::secondary), *this))));
    m_close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    m_close->setToolTip(tr("Close"));
    // Close, Cancel and Escape all go through reject, so they share the one onCancel path.
    connect(m_close, &QToolButton::clicked, this, [this] { reject(); });
    header->addWidget(m_close);
    stack->addLayout(header);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    stack->addWidget(divider);

    const QColor secondary = resolvedColor(systemColor(SystemColor::secondary), *this);
    for (const ActionInput &input : m_model.inputs()) {
        auto *block = new QVBoxLayout;
        block->setSpacing(4);
        auto *labelRow = new QHBoxLayout;
        labelRow->setSpacing(2);
        auto *label = new QLabel(actionText::plain(input.label));
        label->setTextFormat(Qt::PlainText);
        label->setFont(pixelFont(12, QFont::Medium));
        setLabelColor(label, secondary);
        labelRow->addWidget(label);
        if (input.required.value_or(false)) {
            auto *star = new QLabel(QStringLiteral("*"));
            star->setFont(pixelFont(12, QFont::Medium));
            setLabelColor(star, resolvedColor(systemColor(SystemColor::red), *this));
            labelRow->addWidget(star);
        }
        labelRow->addStretch(1);
        block->addLayout(labelRow);
        // An input with no control (a radio or checkbox input without options) keeps its label but
        // gets no m_controls entry, so refreshControls skips it.
        if (QWidget *control = buildControl(input)) {
            block->addWidget(control);
            m_controls[input.id] = control;
        }
        stack->addLayout(block);
    }

    stack->addSpacing(8);
    stack->addStretch(1);

    auto *buttons = new QHBoxLayout;
    m_cancel = new QPushButton(tr("Cancel"));
    // Cancel is not an auto-default button, so Return reaches the default submit button even while
    // Cancel has focus.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { reject(); });
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    m_submit = new QPushButton(actionText::buttonTitle(m_action.label));
    m_submit->setDefault(true);
    const bool destructive = m_action.style == ActionStyle::destructive;
    const QColor tint = destructive ? resolvedColor(systemColor(SystemColor::red), *this)
                                    : palette().color(QPalette::Highlight);
    m_submit->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 5px; "
                                           "padding: 4px 12px; } QPushButton:disabled { background: %2; }")
                                .arg(tint.name(), withAlpha(tint, 0.4).name(QColor::HexArgb)));
    connect(m_submit, &QPushButton::clicked, this, [this] {
        // The click checks canSubmit again, and an empty onSubmit makes it do nothing.
        if (m_model.canSubmit() && m_onSubmit)
            m_onSubmit(m_model.values());
    });
    buttons->addWidget(m_submit);
    stack->addLayout(buttons);
    updateSubmit();
}

QWidget *ActionFormSheet::buildControl(const ActionInput &input)
{
    // The id is copied because the lambdas below outlive the reference to the input.
    const std::string id = input.id;
    switch (input.type) {
    case ActionInputType::text: {
        auto *edit = new QLineEdit;
        edit->setPlaceholderText(actionText::plain(input.placeholder.value_or(std::string {})));
        // textEdited fires only for user edits, not for setText, so this control's writeback needs
        // no guard.
        connect(edit, &QLineEdit::textEdited, this, [this, id](const QString &text) {
            m_model.setValue(id, text.toStdString());
            updateSubmit();
        });
        return edit;
    }
    case ActionInputType::textarea: {
        auto *edit = new QPlainTextEdit;
        edit->setFont(pixelFont(13, QFont::Normal));
        edit->setMinimumHeight(80);
        edit->setTabChangesFocus(true);
        // textChanged also fires on setPlainText, so refreshControls' own writes are ignored
        // through m_refreshing.
        connect(edit, &QPlainTextEdit::textChanged, this, [this, id, edit] {
            if (m_refreshing)
                return;
            m_model.setValue(id, edit->toPlainText().toStdString());
            updateSubmit();
        });
        return edit;
    }
    case ActionInputType::select: {
        auto *combo = new QComboBox;
        // activated comes only from the user. The entry's data is its option value, which is empty
        // for the placeholder. The refresh then rebuilds the list, which drops the placeholder
        // once a value is chosen.
        connect(combo, &QComboBox::activated, this, [this, id, combo](int index) {
            m_model.setValue(id, combo->itemData(index).toString().toStdString());
            refreshControls();
            updateSubmit();
        });
        return combo;
    }
    case ActionInputType::radio:
    case ActionInputType::checkbox: {
        if (optionsOf(input).empty())
            return nullptr;
        auto *box = new QWidget;
        auto *column = new QVBoxLayout(box);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        const bool radio = input.type == ActionInputType::radio;
        auto *group = new QButtonGroup(box);
        group->setExclusive(radio);
        for (const ActionOption &option : optionsOf(input)) {
            QAbstractButton *button = radio ? static_cast<QAbstractButton *>(new QRadioButton)
                                            : static_cast<QAbstractButton *>(new QCheckBox);
            button->setText(actionText::buttonTitle(option.label));
            // The option value is stored on the button, so refreshControls can match it against
            // the model without the option list.
            button->setProperty("optionValue", qs(option.value));
            group->addButton(button);
            column->addWidget(button);
            const std::string value = option.value;
            connect(button, &QAbstractButton::clicked, this, [this, id, value, radio](bool checked) {
                if (radio)
                    m_model.setValue(id, value);
                else
                    m_model.setChecked(id, value, checked);
                refreshControls();
                updateSubmit();
            });
        }
        return box;
    }
    }
    return nullptr;
}

void ActionFormSheet::refreshControls()
{
    m_refreshing = true;
    for (const ActionInput &input : m_model.inputs()) {
        QWidget *widget = control(input.id);
        if (!widget)
            continue;
        const std::string value = m_model.value(input.id);
        if (auto *edit = qobject_cast<QLineEdit *>(widget)) {
            // The text is set only when it differs, so an unchanged field is left alone.
            if (edit->text().toStdString() != value)
                edit->setText(qs(value));
        } else if (auto *area = qobject_cast<QPlainTextEdit *>(widget)) {
            if (area->toPlainText().toStdString() != value)
                area->setPlainText(qs(value));
        } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
            // The combo is rebuilt each time because its entries depend on the value: the
            // placeholder exists only while the value is empty.
            combo->clear();
            int current = -1;
            for (const ActionFormModel::SelectEntry &entry : m_model.selectEntries(input)) {
                combo->addItem(actionText::plain(entry.label), qs(entry.value));
                // The first entry with a matching value is selected. A value that matches no entry
                // leaves index -1, which shows no selection.
                if (entry.value == value && current < 0)
                    current = combo->count() - 1;
            }
            combo->setCurrentIndex(current);
        } else {
            const auto buttons = widget->findChildren<QAbstractButton *>();
            auto *group = buttons.isEmpty() ? nullptr : buttons.first()->group();
            const bool exclusive = group && group->exclusive();
            // An exclusive group refuses to uncheck its checked button. Exclusivity is therefore
            // off while the states are set, which lets a radio group show none checked, and is
            // restored afterwards.
            if (group)
                group->setExclusive(false);
            for (QAbstractButton *button : buttons) {
                const std::string option = button->property("optionValue").toString().toStdString();
                // A radio is checked when its value equals the whole value, and a checkbox when
                // its value is a member of the comma list.
                button->setChecked(input.type == ActionInputType::radio ? option == value
                                                                       : m_model.isChecked(input.id, option));
            }
            if (group)
                group->setExclusive(exclusive);
        }
    }
    m_refreshing = false;
}

void ActionFormSheet::updateSubmit()
{
    m_submit->setEnabled(m_model.canSubmit());
}

} // namespace quillpane
