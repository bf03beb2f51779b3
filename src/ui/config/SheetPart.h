#pragma once

// One block of the add/edit sheet's form: it paints what the editor state holds and writes
// the user's changes back through the sheet, which then refreshes every block. A block keeps
// nothing of its own but view state (an expanded group, a copy's feedback).

#include "ui/config/CardEditorState.h"

#include <QWidget>

#include <functional>
#include <string>

class QLineEdit;
class QBoxLayout;

namespace quillpane {

class ToneLabel;

using StateChange = std::function<void(CardEditorState &)>;
using StateEditor = std::function<void(const StateChange &)>;

class SheetPart : public QWidget
{
    Q_OBJECT

public:
    explicit SheetPart(StateEditor edit, QWidget *parent = nullptr);

    // Brings the block up to date with the state; typing in a field never resets it.
    virtual void refresh(const CardEditorState &state) = 0;

protected:
    void edit(const StateChange &change) const { m_edit(change); }

private:
    StateEditor m_edit;
};

// A field's text, set only when it differs, so the cursor and selection stay while typing.
void syncText(QLineEdit *field, const std::string &text);

// A rounded field with a placeholder; a secret one is masked and never shows its text anywhere else.
// `onEdit` runs on the user's edits only.
QLineEdit *formField(const QString &placeholder, const QString &objectName,
                     std::function<void(const std::string &)> onEdit, bool secret = false,
                     QWidget *parent = nullptr);

// The small medium caption above a control, in the secondary colour.
ToneLabel *fieldCaption(const QString &text, qreal points = 12);
// A small help line in the tertiary colour.
ToneLabel *helpText(const QString &text, qreal points = 11);

// A caption above a control, `spacing` apart, added to `layout`.
void addLabelledField(QBoxLayout &layout, const QString &caption, QWidget *control, int spacing = 6,
                      qreal captionPoints = 12);

QString qtext(const std::string &text);

} // namespace quillpane
