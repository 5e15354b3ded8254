#pragma once

// The common frame of the sheets that read one printer setting when they open and save it on the
// printer: reading, editing and saving states, the "Saved" line, the save error, and a save that
// refreshes the shared store before the sheet closes.

#include "DimsStore.h"
#include "Records.h"
#include "SheetParts.h"
#include "Widgets.h"

#include <QCoroTask>
#include <QPointer>

#include <functional>
#include <optional>

class QLabel;
class QVBoxLayout;

class PrinterSettingsSheet : public Tk::SheetFrame {
    Q_OBJECT
public:
    bool isLoading() const { return m_loading; }
    bool isSaving() const { return m_saving; }
    bool isSaved() const { return m_saved; }
    const std::optional<QString>& loadError() const { return m_loadError; }
    const std::optional<QString>& saveError() const { return m_saveError; }

protected:
    PrinterSettingsSheet(DimsStore* store, PrinterDTO printer, QWidget* parent, int width,
                         const QString& title, const QString& loadingText, const QString& savedText);

    // The read, started once when the sheet is first shown.
    virtual QCoro::Task<> load() = 0;
    virtual QCoro::Task<> save() = 0;
    // Shows the shared state; the sheets add their own parts.
    virtual void updateView();
    void showEvent(QShowEvent* e) override;

    QVBoxLayout* editing() const { return m_editingLayout; } // the form, shown once the read ended
    QVBoxLayout* controls() const { return m_controls; }     // the rows of the form, spacing 14
    QWidget* editingArea() const { return m_editingArea; }
    Tk::BusyButton* saveButton() const { return m_save; }
    // Adds a titled stepper row to the controls; the stepper writes its value into `*value`. The sheet
    // shows its value on it with showValue() (the value read may lie outside the range).
    Tk::CaptionStepper* addStepper(const QString& title, int titleWidth, const char* objectName, int minimum,
                                   int maximum, qint64* value, Tk::CaptionStepper::Caption caption);
    // Adds the save error and the "Saved" line under the controls, and the footer's Cancel and Save.
    void finishForm();

    // Sends a save; its reply goes to `applyReply` while the sheet lives, then `refreshStore` runs —
    // even when the sheet was closed meanwhile, so that the printer rows see the new value — and the
    // sheet closes. A failure shows under the controls and keeps the sheet open.
    template <class Reply>
    QCoro::Task<> runSave(QCoro::Task<Reply> request, std::function<void(const Reply&)> applyReply,
                          std::function<QCoro::Task<>()> refreshStore);

    QPointer<DimsStore> m_store;
    PrinterDTO m_printer;
    bool m_loading = true;
    std::optional<QString> m_loadError;
    bool m_saving = false;
    std::optional<QString> m_saveError;
    bool m_saved = false;

private:
    bool m_started = false;
    QString m_savedText;
    QWidget* m_loadingRow = nullptr;
    QWidget* m_editingArea = nullptr;
    QVBoxLayout* m_editingLayout = nullptr;
    QVBoxLayout* m_controls = nullptr;
    QList<Tk::CaptionStepper*> m_steppers;
    QLabel* m_saveErrorLabel = nullptr;
    QWidget* m_savedRow = nullptr;
    Tk::BusyButton* m_save = nullptr;
};

template <class Reply>
QCoro::Task<> PrinterSettingsSheet::runSave(QCoro::Task<Reply> request,
                                            std::function<void(const Reply&)> applyReply,
                                            std::function<QCoro::Task<>()> refreshStore) {
    QPointer<PrinterSettingsSheet> self(this);
    m_saving = true;
    m_saved = false;
    m_saveError.reset();
    updateView();

    const SheetParts::Outcome<Reply> outcome = co_await SheetParts::attempt(std::move(request));
    if (!outcome.value) {
        if (self) {
            m_saveError = outcome.error;
            m_saving = false;
            updateView();
        }
        co_return;
    }
    if (self) {
        applyReply(*outcome.value);
        m_saved = true;
        updateView();
    }
    co_await refreshStore();
    if (!self)
        co_return;
    m_saving = false;
    accept();
}
