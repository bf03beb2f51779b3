/*
 * Shared pieces of the sheet's blocks: SheetPart keeps the editor callback that its subclasses
 * reach through edit(), and the free helpers build captions, help lines and text fields and copy
 * state text into fields. A field from formField reports only the user's typing, and syncText
 * writes state into it only when it differs, so a refresh and the user's typing never feed each
 * other in a loop.
 */
#include "ui/config/SheetPart.h"

#include "ui/style/CardColors.h"
#include "ui/widgets/ToneLabel.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quillpane {

SheetPart::SheetPart(StateEditor edit, QWidget *parent)
    : QWidget(parent)
    , m_edit(std::move(edit))
{
}

void syncText(QLineEdit *field, const std::string &text)
{
    const QString wanted = qtext(text);
    // Comparing first keeps setText, which moves the cursor to the end and drops the selection,
    // off a field whose text already matches.
    if (field->text() != wanted)
        field->setText(wanted);
}

QLineEdit *formField(const QString &placeholder, const QString &objectName,
                     std::function<void(const std::string &)> onEdit, bool secret, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setPlaceholderText(placeholder);
    if (secret) {
        field->setEchoMode(QLineEdit::Password);
        // A masked field offers no copy or drag of what it holds.
        field->setContextMenuPolicy(Qt::NoContextMenu);
    }
    // Qt emits textEdited for typing but not for setText, so syncText during a refresh never calls
    // onEdit again.
    QObject::connect(field, &QLineEdit::textEdited, field,
                     [onEdit = std::move(onEdit)](const QString &text) { onEdit(text.toStdString()); });
    return field;
}

ToneLabel *fieldCaption(const QString &text, qreal points)
{
    return new ToneLabel(text, systemColor(SystemColor::secondary), points, QFont::Medium);
}

ToneLabel *helpText(const QString &text, qreal points)
{
    auto *label = new ToneLabel(text, systemColor(SystemColor::tertiary), points, QFont::Normal);
    label->setWordWrap(true);
    return label;
}

void addLabelledField(QBoxLayout &layout, const QString &caption, QWidget *control, int spacing,
                      qreal captionPoints)
{
    auto *column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->addWidget(fieldCaption(caption, captionPoints));
    column->addWidget(control);
    layout.addLayout(column);
}

QString qtext(const std::string &text)
{
    // Passing the size converts the whole string as UTF-8 rather than stopping at a first NUL
    // byte.
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace quillpane
