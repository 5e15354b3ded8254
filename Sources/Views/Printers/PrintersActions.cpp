// The Printers screen's set-up panels, calibration and removal of network printers.

#include "PrintersView.h"

#include "AgentClient.h"
#include "AgentText.h"
#include "PreciseSleep.h"
#include "Seams.h"
#include "Symbols.h"
#include "TextLabels.h"
#include "Widgets.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Zero means no override: flashDuration and rereadDelay fall back to 4 and 9 seconds until
// setCalibrationDelaysForTesting sets a positive value.
std::chrono::milliseconds s_flashDuration{0};
std::chrono::milliseconds s_rereadDelay{0};

QPushButton* panelButton(const QString& text, const QString& symbolName, const QString& tooltip) {
    auto* button = new QPushButton(Tk::symbol(symbolName), text);
    button->setToolTip(tooltip);
    button->setIconSize(QSize(18, 18));
    button->setMinimumHeight(32); // the large control size
    return button;
}

} // namespace

std::chrono::milliseconds PrintersView::flashDuration() {
    // Any value of 0 or below, a negative one included, uses the 4000 ms default.
    return s_flashDuration.count() > 0 ? s_flashDuration : std::chrono::milliseconds(4000);
}

std::chrono::milliseconds PrintersView::rereadDelay() {
    return s_rereadDelay.count() > 0 ? s_rereadDelay : std::chrono::milliseconds(9000);
}

void PrintersView::setCalibrationDelaysForTesting(std::chrono::milliseconds flash,
                                                  std::chrono::milliseconds reread) {
    s_flashDuration = flash;
    s_rereadDelay = reread;
}

QWidget* PrintersView::buildTransportPanel(Transport t) {
    auto* panel = new QWidget;
    panel->setObjectName(rawValue(t) + QStringLiteral("Panel"));
    auto* stack = new QVBoxLayout(panel);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(6);

    QString title, description;
    // Each transport sets a title and description here and gets its own extra widget in the second
    // switch below.
    switch (t) {
    case Transport::usb:
        title = QStringLiteral("USB printers");
        description =
            QStringLiteral("USB label printers are detected automatically when plugged in. macOS doesn't "
                           "require any driver — the agent talks to the printer directly via IOKit.");
        break;
    case Transport::network:
        title = QStringLiteral("Network printers");
        description =
            QStringLiteral("Label printers with Ethernet or Wi-Fi accept raw ZPL on TCP port 9100 (the "
                           "standard \"JetDirect\" raw-socket protocol). Use Scan to find printers on your "
                           "LAN automatically, or enter the IP address manually.");
        break;
    case Transport::bluetooth:
        title = QStringLiteral("Bluetooth printers");
        description =
            QStringLiteral("Mobile label printers connect over classic Bluetooth (SPP). Pair in your Mac's "
                           "Bluetooth panel — once paired the agent picks them up automatically.");
        break;
    }
    auto* titleLabel = Tk::label(title, Tk::TextStyle::Headline);
    titleLabel->setObjectName(QStringLiteral("panelTitle"));
    stack->addWidget(titleLabel);
    auto* descriptionLabel =
        Tk::wrapLabel(description, Tk::TextStyle::Callout, Tk::Weight::Regular, Tk::Color::Secondary);
    descriptionLabel->setObjectName(QStringLiteral("panelDescription"));
    stack->addWidget(descriptionLabel);

    switch (t) {
    case Transport::usb: {
        auto* note = Tk::wrapLabel(
            QStringLiteral("First-time setup: macOS will show a one-time \"Velmora Browser wants to "
                           "access USB devices\" prompt the first time you print. Click Allow."),
            Tk::TextStyle::Footnote, Tk::Weight::Regular, Tk::Color::Secondary);
        note->setObjectName(QStringLiteral("panelNote"));
        stack->addWidget(note);
        break;
    }
    case Transport::network: {
        auto* add = panelButton(QStringLiteral("Add a network printer…"),
                                QStringLiteral("network.badge.shield.half.filled"),
                                QStringLiteral("Scan the LAN or enter the printer's IP / hostname manually"));
        add->setObjectName(QStringLiteral("addNetworkPrinterButton"));
        connect(add, &QPushButton::clicked, this, [this] { setShowAddNetworkSheet(true); });
        stack->addWidget(add, 0, Qt::AlignLeft);
        break;
    }
    case Transport::bluetooth: {
        auto* pair = panelButton(QStringLiteral("Pair a Bluetooth printer…"),
                                 QStringLiteral("dot.radiowaves.left.and.right"),
                                 QStringLiteral("Opens System Settings → Bluetooth"));
        pair->setObjectName(QStringLiteral("pairBluetoothButton"));
        connect(pair, &QPushButton::clicked, this, [this] { openBluetoothSettings(); });
        stack->addWidget(pair, 0, Qt::AlignLeft);
        break;
    }
    }
    return panel;
}

void PrintersView::setTransport(Transport t) {
    m_transport = t;
    // Stores the transport and redraws the whole screen through render.
    render();
}

void PrintersView::openBluetoothSettings() {
    // StrictMode rejects a malformed URL, and the url is opened only when valid.
    const QUrl url(QStringLiteral("x-apple.systempreferences:com.apple.BluetoothSettings"), QUrl::StrictMode);
    if (url.isValid())
        Tk::Seams::openUrl(url); // whether something opened it is not looked at
}

QCoro::Task<> PrintersView::runCalibrate(PrinterDTO printer) {
    // self and store are guarded pointers: the coroutine can outlive the screen or the store while
    // it awaits, and each is checked before use after the await.
    QPointer<PrintersView> self(this);
    QPointer<DimsStore> store = m_dimsStore;
    const QString uid = printer.uid;
    // The uid is marked before render, so the render that follows can show this printer's request
    // as in flight.
    m_calibrating = uid;
    render();
    std::optional<QString> failure;
    try {
        co_await AgentClient::shared().calibrate(uid);
    } catch (const std::exception& e) {
        failure = errorText(e);
    }
    // The printer feeds labels whether or not the screen is still shown: its settings are read
    // again all the same.
    if (!failure)
        rereadAfterCalibration(store, uid);
    if (!self)
        co_return;
    // A failure message is stored with ok false and a success message with ok true; either
    // replaces any previous message, for any printer, since there is one flash slot.
    if (failure)
        m_calibrateFlash = CalibrateFlash{uid, *failure, false};
    else
        m_calibrateFlash =
            CalibrateFlash{uid, QStringLiteral("Calibrating — the printer will feed a few labels"), true};
    // The clearing task is also started without awaiting, so the calibrating mark is lifted and
    // the screen redrawn at once.
    clearFlashLater(self, uid);
    m_calibrating.reset();
    render();
}

QCoro::Task<> PrintersView::clearFlashLater(QPointer<PrintersView> view, QString uid) {
    // With the defaults the message disappears 4 seconds after it is set, unless the screen is
    // gone or a message for a different printer has replaced it.
    co_await preciseSleep(flashDuration());
    // Only the uid is compared: a newer message for the same printer is cleared early as well.
    if (view && view->m_calibrateFlash && view->m_calibrateFlash->uid == uid) {
        view->m_calibrateFlash.reset();
        view->render();
    }
}

QCoro::Task<> PrintersView::rereadAfterCalibration(QPointer<DimsStore> store, QString uid) {
    co_await preciseSleep(rereadDelay());
    if (!store)
        co_return;
    // Dims and offset are removed before fetching them again; quality is not removed, only fetched
    // afterwards.
    store->removeDims(uid);
    store->removeOffset(uid);
    co_await store->fetch(uid);
    // The store may be destroyed during fetch, so it is checked again before fetchQuality.
    if (!store)
        co_return;
    co_await store->fetchQuality(uid);
}

void PrintersView::rereadDims(const QString& uid) {
    if (!m_dimsStore)
        return;
    m_dimsStore->removeDims(uid);
    m_dimsStore->removeOffset(uid);
    // fetch is not awaited; its task runs without the screen keeping hold of it.
    m_dimsStore->fetch(uid); // the store's own task; it needs nothing of the screen
}

void PrintersView::setPendingRemove(std::optional<PrinterDTO> p) {
    // Any open dialog is closed first, after disconnecting it from this screen, so its finished
    // signal cannot clear the new pending printer.
    if (m_removeDialog) {
        QWidget* old = m_removeDialog;
        m_removeDialog = nullptr;
        disconnect(old, nullptr, this, nullptr);
        old->close();
    }
    m_pendingRemove = std::move(p);
    // Passing nullopt just closes any dialog and leaves nothing pending.
    if (!m_pendingRemove)
        return;
    // The printer is copied, so the confirm lambda keeps its own value even after m_pendingRemove
    // is reset.
    const PrinterDTO printer = *m_pendingRemove;
    auto* dialog = new Tk::ConfirmationDialog(
        this, QStringLiteral("Remove this network printer?"),
        shownText(printer.name) +
            QStringLiteral(
                " will be removed from your list. You can add it back any time using its IP address."),
        QStringLiteral("Remove"), true);
    m_removeDialog = dialog;
    connect(dialog, &Tk::ConfirmationDialog::confirmed, this,
            [this, printer] { removeNetworkPrinter(printer); });
    // finished fires on confirm and cancel alike; the check keeps a replaced dialog from clearing
    // state that belongs to a newer one.
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        if (m_removeDialog == dialog) {
            m_removeDialog = nullptr;
            m_pendingRemove.reset();
        }
    });
    // open shows the dialog without blocking, so this method returns at once.
    dialog->open();
}

QCoro::Task<> PrintersView::removeNetworkPrinter(PrinterDTO printer) {
    QPointer<PrintersView> self(this);
    // The alert belongs to the window, not to the screen: the user asked for the removal and learns
    // that it failed even after leaving the section, and a screen closed behind the alert takes nothing
    // with it.
    QPointer<QWidget> host = window();
    try {
        co_await AgentClient::shared().removeNetworkPrinter(printer.uid);
    } catch (const std::exception& e) {
        // The list stays as it is: the removal says why it failed in an alert of its own. The alert runs
        // its own event loop, so it waits for a turn of the main one rather than run inside the client's
        // code that resumed this task.
        QTimer::singleShot(0, QCoreApplication::instance(), [host, text = shownText(errorText(e))] {
            Tk::Seams::warningAlert(host, QStringLiteral("Couldn't remove printer"), text);
        });
        co_return;
    }
    // After a successful removal the screen reloads its list, if it still exists.
    if (!self)
        co_return;
    co_await load();
}
