/*
 * Installs one application-wide event filter that, each time a button without text gets a
 * ToolTipChange event, sets the button's accessible name from the tooltip's plain,
 * whitespace-simplified text and marks the button with a property. A name the owner set without
 * that mark is left alone, and a second install finds the filter by object name and adds none.
 */
#include "Accessibility.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QTextDocumentFragment>

namespace Tk {

namespace {

const char* const namedByToolTip = "tkNamedByToolTip";
const QString namerName = QStringLiteral("tkIconButtonNamer");

// A tooltip may be markup (plainToolTip() turns text that looks like markup into it); a name is plain.
QString plainText(const QString& toolTip) {
    return Qt::mightBeRichText(toolTip) ? QTextDocumentFragment::fromHtml(toolTip).toPlainText() : toolTip;
}

class IconButtonNamer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTipChange)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !button->text().isEmpty())
            return false;
        // The mark separates a name this filter set, which a later tooltip replaces, from one the
        // owner set.
        if (!button->accessibleName().isEmpty() && !button->property(namedByToolTip).toBool())
            return false; // named by its owner
        button->setAccessibleName(plainText(button->toolTip()).simplified());
        button->setProperty(namedByToolTip, true);
        // Never consumes the event, so the button still handles its tooltip change.
        return false;
    }
};

} // namespace

void nameIconButtonsByToolTip(QCoreApplication* app) {
    if (app->findChild<QObject*>(namerName, Qt::FindDirectChildrenOnly))
        return;
    auto* namer = new IconButtonNamer(app);
    namer->setObjectName(namerName);
    app->installEventFilter(namer);
}

} // namespace Tk
