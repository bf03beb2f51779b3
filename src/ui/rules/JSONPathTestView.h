#pragma once

// The "Test JSONPath" sheet: a 560×620 window-modal dialog showing the card's live response,
// the expression field, and the extracted value or the evaluation error. "Use This Path" hands
// the expression back; Cancel, Escape and the close button do not. Every text from outside
// (body, values, errors, URL) is shown as plain text.

#include "ui/rules/JSONPathTestModel.h"

#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quillpane {

class ActivityIndicator;
class PlainSymbolButton;

class JSONPathTestView : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kWidth = 560;
    static constexpr int kHeight = 620;

    // `usePath` gets the expression; `dismiss` runs once, whichever way the sheet closes.
    JSONPathTestView(JSONPathTestModel::Services services, JSONPathTestInputs inputs,
                     std::function<void(const std::string &)> usePath, std::function<void()> dismiss,
                     QWidget *parent = nullptr);

    JSONPathTestModel &model() const { return *m_model; }
    QPushButton *refreshButton() const { return m_refresh; }
    QPlainTextEdit *responsePane() const { return m_response; }
    QWidget *emptyResponse() const { return m_emptyResponse; }
    QLineEdit *pathField() const { return m_path; }
    QPushButton *evaluateButton() const { return m_evaluate; }
    QWidget *errorBox() const { return m_errorBox; }
    QLabel *errorLabel() const { return m_errorText; }
    QWidget *valueBox() const { return m_valueBox; }
    QLabel *typeLabel() const { return m_type; }
    QPlainTextEdit *valuePane() const { return m_value; }
    QWidget *hintBox() const { return m_hintBox; }
    QPushButton *useButton() const { return m_use; }
    QPushButton *cancelButton() const { return m_cancel; }
    PlainSymbolButton *closeButton() const { return m_close; }

    void reject() override;

private:
    void refresh();
    void finish();

    JSONPathTestModel *m_model;
    std::function<void(const std::string &)> m_usePath;
    std::function<void()> m_dismiss;
    PlainSymbolButton *m_close;
    QPushButton *m_refresh;
    ActivityIndicator *m_spinner;
    QWidget *m_emptyResponse;
    QPlainTextEdit *m_response;
    QLineEdit *m_path;
    QPushButton *m_evaluate;
    QWidget *m_errorBox;
    QLabel *m_errorText;
    QWidget *m_valueBox;
    QLabel *m_type;
    QPlainTextEdit *m_value;
    QWidget *m_hintBox;
    QPushButton *m_use;
    QPushButton *m_cancel;
};

} // namespace quillpane
