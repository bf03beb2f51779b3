/*
 * A fixed-size sheet for pushing and pulling cards. It holds a header with Done, then a
 * QStackedWidget with loading, error and main pages added in that order, and refresh() casts the
 * view model's body straight to that page index. The sheet owns a CardSyncPicker built from the
 * given services. Every picker change signal calls refresh(), which builds a
 * CardSyncPickerViewModel and pushes it into the widgets. Two CardSyncRowList models, one per tab,
 * share one QListView, and refresh swaps the model and delegate to follow the selected tab. Cards
 * load on the first show, and Retry loads them again.
 */
#include "ui/cloud/CardSyncPickerSheet.h"

#include "platform/RunLater.h"
#include "ui/cloud/CardSyncPickerViewModel.h"
#include "ui/cloud/CardSyncRowDelegate.h"
#include "ui/cloud/CardSyncRowList.h"
#include "ui/style/CardColors.h"
#include "ui/style/SymbolCatalog.h"
#include "ui/style/TextStyle.h"
#include "ui/widgets/ChromeDivider.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListView>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace quillpane {

namespace {

// The image is rendered at pixels times the device pixel ratio, then tagged with that ratio so it
// keeps `pixels` logical size. For example, 14 at ratio 2.0 gives a 28 px image drawn 14 wide.
QPixmap symbolPixmap(const std::string &name, SystemColor color, int pixels, const QWidget &widget)
{
    const qreal scale = widget.devicePixelRatioF();
    QPixmap pixmap = QPixmap::fromImage(
        SymbolCatalog::image(name, qRound(pixels * scale), resolvedColor(systemColor(color), widget)));
    pixmap.setDevicePixelRatio(scale);
    return pixmap;
}

QLabel *plainLabel(const QString &text, int pixels, QFont::Weight weight, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(pixelFont(pixels, weight, label->font()));
    return label;
}

} // namespace

CardSyncPickerSheet::CardSyncPickerSheet(CardSyncPicker::Services services, QWidget *parent)
    : QWidget(parent)
    , m_picker(new CardSyncPicker(std::move(services), this))
{
    // The sheet cannot be resized, and its size comes from kWidth and kHeight.
    setFixedSize(kWidth, kHeight);
    setWindowTitle(QStringLiteral("Sync Cards"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Header.
    auto *header = new QWidget(this);
    header->setAutoFillBackground(true);
    QPalette headerPalette = header->palette();
    // The header's background is the window background colour, resolved once while the sheet is
    // built.
    headerPalette.setColor(QPalette::Window, resolvedColor(systemColor(SystemColor::windowBackground), *this));
    header->setPalette(headerPalette);
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->addWidget(plainLabel(QStringLiteral("Sync Cards"), 15, QFont::DemiBold, header));
    headerLayout->addStretch(1);
    m_done = new QPushButton(QStringLiteral("Done"), header);
    m_done->setFlat(true);
    headerLayout->addWidget(m_done);
    layout->addWidget(header);
    layout->addWidget(new ChromeDivider(this));

    m_body = new QStackedWidget(this);
    layout->addWidget(m_body, 1);

    // Loading body.
    auto *loading = new QWidget(m_body);
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->setSpacing(12);
    loadingLayout->addStretch(1);
    auto *spinner = new QProgressBar(loading);
    // A 0..0 range puts QProgressBar into its busy, indeterminate display.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedWidth(120);
    loadingLayout->addWidget(spinner, 0, Qt::AlignHCenter);
    auto *loadingText = plainLabel(QStringLiteral("Loading cards..."), 13, QFont::Normal, loading);
    setLabelColor(loadingText, resolvedColor(systemColor(SystemColor::secondary), *this));
    loadingLayout->addWidget(loadingText, 0, Qt::AlignHCenter);
    loadingLayout->addStretch(1);
    // The loading page is added first and so is page 0; the error page that follows is page 1.
    m_body->addWidget(loading);

    // Error body.
    auto *error = new QWidget(m_body);
    auto *errorLayout = new QVBoxLayout(error);
    errorLayout->setSpacing(12);
    errorLayout->addStretch(1);
    auto *errorSymbol = new QLabel(error);
    errorSymbol->setPixmap(symbolPixmap("exclamationmark.triangle.fill", SystemColor::orange, 32, *this));
    errorLayout->addWidget(errorSymbol, 0, Qt::AlignHCenter);
    m_errorText = plainLabel(QString(), 13, QFont::Normal, error);
    m_errorText->setWordWrap(true);
    m_errorText->setAlignment(Qt::AlignHCenter);
    setLabelColor(m_errorText, resolvedColor(systemColor(SystemColor::secondary), *this));
    errorLayout->addWidget(m_errorText);
    m_retry = new QPushButton(QStringLiteral("Retry"), error);
    errorLayout->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);
    m_body->addWidget(error);

    // Main body: the tabs, the list of the selected tab, its footer and the result line.
    auto *main = new QWidget(m_body);
    auto *mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    m_tabs = new QTabBar(main);
    m_tabs->addTab(QStringLiteral("Push"));
    m_tabs->addTab(QStringLiteral("Pull"));
    m_tabs->setExpanding(true);
    auto *tabsRow = new QWidget(main);
    auto *tabsLayout = new QHBoxLayout(tabsRow);
    tabsLayout->setContentsMargins(16, 12, 16, 12);
    tabsLayout->addWidget(m_tabs);
    mainLayout->addWidget(tabsRow);
    mainLayout->addWidget(new ChromeDivider(main));

    m_selectAll = new QPushButton(QStringLiteral("Select All"), main);
    m_selectAll->setFlat(true);
    m_selectAll->setFont(pixelFont(12, QFont::Normal, m_selectAll->font()));
    m_selectAll->setStyleSheet(QStringLiteral("text-align: left; padding: 8px 12px;"));
    mainLayout->addWidget(m_selectAll);
    mainLayout->addWidget(new ChromeDivider(main));

    // Both lists are parented to the sheet, not to the list view, so swapping the view's model
    // never deletes them.
    m_rowLists[0] = new CardSyncRowList(*m_picker, CardSyncPicker::Tab::push, this);
    m_rowLists[1] = new CardSyncRowList(*m_picker, CardSyncPicker::Tab::pull, this);
    m_list = new QListView(main);
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The view starts on the push tab's rows and delegate.
    m_list->setModel(m_rowLists[0]);
    m_list->setItemDelegate(new CardSyncRowDelegate(*m_rowLists[0], m_list));
    mainLayout->addWidget(m_list, 1);
    mainLayout->addWidget(new ChromeDivider(main));

    auto *footer = new QWidget(main);
    auto *footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(0, 10, 0, 10);
    footerLayout->addStretch(1);
    m_action = new QPushButton(main);
    m_action->setFont(pixelFont(12, QFont::Normal, m_action->font()));
    footerLayout->addWidget(m_action);
    footerLayout->addStretch(1);
    mainLayout->addWidget(footer);

    m_resultLine = new QWidget(main);
    auto *resultLayout = new QHBoxLayout(m_resultLine);
    resultLayout->setContentsMargins(0, 8, 0, 8);
    resultLayout->setSpacing(6);
    resultLayout->addStretch(1);
    m_resultSymbol = new QLabel(m_resultLine);
    resultLayout->addWidget(m_resultSymbol);
    m_resultText = plainLabel(QString(), 11, QFont::Normal, m_resultLine);
    setLabelColor(m_resultText, resolvedColor(systemColor(SystemColor::secondary), *this));
    resultLayout->addWidget(m_resultText);
    resultLayout->addStretch(1);
    mainLayout->addWidget(m_resultLine);
    // The main page is added third, so it is page 2.
    m_body->addWidget(main);

    connect(m_done, &QPushButton::clicked, this, &CardSyncPickerSheet::dismissed);
    // The picker is the connection's context, so the reload runs only while the picker exists.
    connect(m_retry, &QPushButton::clicked, m_picker, [this] { m_picker->loadCards(); });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // Tab 0 is push and tab 1 is pull. refresh() sets the same index back, and QTabBar does
        // not report an unchanged index again.
        m_picker->setSelectedTab(index == 0 ? CardSyncPicker::Tab::push : CardSyncPicker::Tab::pull);
    });
    connect(m_selectAll, &QPushButton::clicked, this, [this] { m_picker->toggleSelectAll(m_picker->selectedTab()); });
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex &index) {
        // The click is mapped to a card through the current tab's rows. An index with no card is
        // ignored.
        if (const SyncableCard *card = rowsOf(m_picker->selectedTab()).card(index))
            m_picker->toggleSelection(card->id, m_picker->selectedTab());
    });
    connect(m_action, &QPushButton::clicked, this, [this] {
        // On a later turn, as the button's own task.
        runLater(m_picker, [this] {
            if (m_picker->selectedTab() == CardSyncPicker::Tab::push)
                m_picker->pushSelected();
            else
                m_picker->pullSelected();
        });
    });
    connect(m_picker, &CardSyncPicker::changed, this, &CardSyncPickerSheet::refresh);
    // This first refresh shows the picker's starting state before any load begins.
    refresh();
}

CardSyncPickerSheet::~CardSyncPickerSheet() = default;

CardSyncRowList &CardSyncPickerSheet::rowsOf(CardSyncPicker::Tab tab) const
{
    // The push tab maps to list 0 and any other tab to list 1.
    return *m_rowLists[tab == CardSyncPicker::Tab::push ? 0 : 1];
}

void CardSyncPickerSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The cards load only on the first show; later shows keep what the picker has.
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        m_picker->loadCards();
    }
}

void CardSyncPickerSheet::refresh()
{
    const CardSyncPickerViewModel view = CardSyncPickerViewModel::make(*m_picker);
    // The body value must follow the page order loading, error, main.
    m_body->setCurrentIndex(static_cast<int>(view.body));
    m_errorText->setText(QString::fromStdString(view.errorText));

    const CardSyncPicker::Tab tab = m_picker->selectedTab();
    m_tabs->setCurrentIndex(tab == CardSyncPicker::Tab::push ? 0 : 1);
    CardSyncRowList &rows = rowsOf(tab);
    // The old delegate is taken before the new one is set and deleted afterwards, because the view
    // does not delete a delegate it is given.
    if (m_list->model() != &rows) {
        QAbstractItemDelegate *old = m_list->itemDelegate();
        m_list->setModel(&rows);
        m_list->setItemDelegate(new CardSyncRowDelegate(rows, m_list));
        delete old;
    }
    // Both lists refresh, so the tab not on show is already current when it is switched to.
    m_rowLists[0]->refresh();
    m_rowLists[1]->refresh();

    m_selectAll->setIcon(QIcon(symbolPixmap(view.selectAll.name, view.selectAll.color, 14, *this)));
    m_action->setText(QString::fromStdString(view.button.title));
    // While the action is busy, its button shows no symbol, only the title.
    m_action->setIcon(view.button.busy ? QIcon()
                                       : QIcon(symbolPixmap(view.button.symbol, SystemColor::primary, 14, *this)));
    m_action->setEnabled(view.button.enabled);
    // A prominent button becomes the default, so Return triggers it.
    m_action->setDefault(view.button.prominent);

    // The result line is shown only when there is a result symbol. Its text is set either way.
    m_resultLine->setVisible(view.resultSymbol.has_value());
    if (view.resultSymbol)
        m_resultSymbol->setPixmap(symbolPixmap(view.resultSymbol->name, view.resultSymbol->color, 12, *this));
    m_resultText->setText(QString::fromStdString(view.resultText));
}

} // namespace quillpane
