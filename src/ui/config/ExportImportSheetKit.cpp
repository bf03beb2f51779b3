/*
 * Provides the shared building blocks of the export and import dialogs. frame turns a dialog into
 * a fixed-width, window-modal sheet with a centred heading and returns the column the caller
 * fills. warningBox builds a row with a warning symbol and a caption, set on a rounded background
 * that a small private widget paints in the tint.
 */
#include "ui/config/ExportImportSheetKit.h"

#include "ui/style/TextStyle.h"
#include "ui/widgets/SymbolView.h"
#include "ui/widgets/ToneLabel.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace quillpane::exportImportSheet {

namespace {

// Paints only a rounded fill of its tint at 10 % opacity, with no outline, behind whatever layout
// the caller installs on it.
class TintedBox : public QWidget
{
    Q_OBJECT
public:
    TintedBox(SystemColor tint, QWidget *parent)
        : QWidget(parent)
        , m_tint(tint)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(resolvedColor(systemColor(m_tint), *this), 0.1));
        painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }

private:
    SystemColor m_tint;
};

} // namespace

QVBoxLayout *frame(QDialog &sheet, const QString &title)
{
    sheet.setWindowModality(Qt::WindowModal);
    sheet.setWindowTitle(title);
    sheet.setFixedWidth(350);
    // The layout is installed on the sheet itself, so everything the caller later adds to the
    // returned column lands inside the dialog.
    auto *column = new QVBoxLayout(&sheet);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(20);
    auto *heading = new QLabel(title, &sheet);
    heading->setFont(scaledFont(13, QFont::DemiBold));
    column->addWidget(heading, 0, Qt::AlignHCenter);
    return column;
}

QWidget *warningBox(SystemColor tint, const QString &text, QWidget *parent)
{
    auto *box = new TintedBox(tint, parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(6);
    row->addWidget(new SymbolView("exclamationmark.triangle.fill", 12, systemColor(tint), box));
    auto *label = new ToneLabel(text, systemColor(SystemColor::secondary), 11, QFont::Normal, box);
    row->addWidget(label, 1);
    return box;
}

} // namespace quillpane::exportImportSheet

#include "ExportImportSheetKit.moc"
