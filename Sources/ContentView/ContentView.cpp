#include "ContentView.h"

#include "DetailColumn.h"
#include "ScreenFactory.h"
#include "Symbols.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QSplitter>

ContentView::ContentView(Tab selection, DimsStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_selection(selection) {
    setObjectName(QStringLiteral("contentView"));
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitView"));
    splitter->setChildrenCollapsible(false);

    m_sidebar = new QListWidget(splitter);
    m_sidebar->setObjectName(QStringLiteral("sidebar"));
    m_sidebar->setSelectionMode(QAbstractItemView::SingleSelection);
    m_sidebar->setIconSize(QSize(18, 18));
    m_sidebar->setSpacing(4);
    m_sidebar->setMinimumWidth(180);
    m_sidebar->setFrameShape(QFrame::NoFrame);
    m_sidebar->setAccessibleName(QStringLiteral("Sections"));
    for (Tab tab : Tab::allCases()) {
        auto* item = new QListWidgetItem(Tk::symbol(tab.systemImage()), tab.title(), m_sidebar);
        item->setData(Qt::UserRole, tab.rawValue());
        item->setSizeHint(QSize(0, 30));
    }

    // Never more than the floor leaves beside the narrowest sidebar: the window's minimum stays the floor.
    m_detail =
        new DetailColumn(floorSize().width() - m_sidebar->minimumWidth() - splitter->handleWidth(), splitter);
    m_detail->setObjectName(QStringLiteral("detailColumn"));

    splitter->addWidget(m_sidebar);
    splitter->addWidget(m_detail);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({200, 760});

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // A click that leaves no row selected (Ctrl+click on the selected row, a click below the rows) is
    // ignored: the row of the section shown is selected again.
    connect(m_sidebar, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> picked = m_sidebar->selectedItems();
        if (picked.isEmpty()) {
            syncSidebar();
            return;
        }
        if (auto tab = Tab::fromRawValue(picked.first()->data(Qt::UserRole).toString());
            tab && *tab != m_selection)
            emit selectionRequested(*tab);
        syncSidebar(); // the sidebar shows what the application decided
    });

    syncSidebar();
    showScreen();
}

QSize ContentView::minimumSizeHint() const {
    return QWidget::minimumSizeHint().expandedTo(floorSize());
}

QWidget* ContentView::currentScreen() const {
    return m_detail->currentScreen();
}

void ContentView::setSelection(Tab tab) {
    if (tab == m_selection)
        return;
    m_selection = tab;
    syncSidebar();
    showScreen();
}

void ContentView::syncSidebar() {
    const QSignalBlocker block(m_sidebar);
    const int row = int(Tab::allCases().indexOf(m_selection));
    m_sidebar->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    m_sidebar->viewport()->update();
}

void ContentView::showScreen() {
    // The screen shown before goes first, with all of its state; the new one starts its own loading.
    m_detail->replaceScreen(nullptr);
    m_detail->replaceScreen(makeScreen(m_selection, m_store, m_detail->widget()));
    m_detail->setAccessibleName(m_selection.title()); // the pane a screen reader enters is the section
}
