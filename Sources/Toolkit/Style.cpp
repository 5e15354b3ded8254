/*
 * Maps named text styles, weights and colours to concrete fonts and colours taken from the current
 * application font and palette, and builds plain-text labels and tooltips from them. It also holds
 * the focus-cue rules: FocusCue decides from a control's own events whether a self-painted focus
 * shows, and an application-wide event filter clears Qt's keyboard-focus mark on a pointer press
 * so the style's own focus frames follow the same rule. paintFocusRing draws the ring itself
 * through SerialPaint's offscreen picture.
 */
#include "Style.h"

#include "SerialPaint.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QPainter>
#include <QTextDocument>
#include <QWidget>

namespace Tk {

namespace {

// Sizes in the proportions of a 13-pixel body text; every style scales with the application font.
qreal relativeSize(TextStyle style) {
    switch (style) {
    case TextStyle::LargeTitle:
        return 26;
    case TextStyle::Title2:
        return 17;
    case TextStyle::Title3:
        return 15;
    case TextStyle::Headline:
    case TextStyle::Body:
        return 13;
    case TextStyle::Callout:
        return 12;
    case TextStyle::Footnote:
    case TextStyle::Caption:
        return 10;
    case TextStyle::Caption2:
        return 9;
    }
    // Reached only for a value outside the enumerators; it falls back to the body size.
    return 13;
}

QFont::Weight qtWeight(Weight w) {
    switch (w) {
    case Weight::Regular:
        return QFont::Normal;
    case Weight::Medium:
        return QFont::Medium;
    case Weight::Semibold:
        return QFont::DemiBold;
    case Weight::Bold:
        return QFont::Bold;
    }
    return QFont::Normal;
}

bool isDarkPalette() {
    const QPalette p = QApplication::palette();
    // A palette counts as dark when its window background is darker than its window text.
    return p.color(QPalette::Window).lightness() < p.color(QPalette::WindowText).lightness();
}

// Some platforms (offscreen, minimal) answer the fixed-font query with a proportional font. The font
// database knows without loading the font; the answer is taken once and holds for the whole run.
QFont monospaceFont() {
    // A function-local static is initialised once, on first call, and the C++ language makes that
    // initialisation thread-safe.
    static const QStringList families = [] {
        const QString system = QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
        if (QFontDatabase::isFixedPitch(system))
            return QStringList{system};
        // When the system answer is proportional, these families are tried in this order, and the
        // generic name comes last.
        return QStringList{QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono"),
                           QStringLiteral("monospace")};
    }();
    QFont f;
    f.setFamilies(families);
    // The style hint and fixed pitch let font matching still choose a monospaced face when none of
    // the named families is installed.
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    return f;
}

} // namespace

QFont font(TextStyle style, Weight weight, bool mono) {
    const QFont base = QApplication::font();
    QFont f = mono ? monospaceFont() : base;
    // The size keeps the base font's unit. For example, Caption on a 12-pixel base gives 12 ×
    // 10/13 ≈ 9.23, rounded to 9 pixels, and LargeTitle on a 10-point base gives 20 points. The
    // qMax keeps a tiny base from reaching 0.
    const qreal factor = relativeSize(style) / 13.0;
    if (base.pixelSize() > 0)
        f.setPixelSize(qMax(1, qRound(base.pixelSize() * factor)));
    else
        f.setPointSizeF(qMax(1.0, base.pointSizeF() * factor));
    // Headline has the Body size and differs only by weight, so a Regular headline is raised to
    // Semibold. Any weight the caller chose explicitly is kept.
    if (style == TextStyle::Headline && weight == Weight::Regular)
        weight = Weight::Semibold;
    f.setWeight(qtWeight(weight));
    return f;
}

void applyFont(QWidget* w, TextStyle style, Weight weight, bool mono) {
    w->setFont(font(style, weight, mono));
}

QColor color(Color c) {
    // The palette is read on every call, so colours returned after a palette change follow the new
    // palette.
    const bool dark = isDarkPalette();
    const QPalette p = QApplication::palette();
    auto pick = [dark](QColor light, QColor darkVariant) { return dark ? darkVariant : light; };
    switch (c) {
    case Color::Red:
        return pick(QColor(215, 0, 21), QColor(255, 105, 97));
    case Color::Orange:
        return pick(QColor(201, 52, 0), QColor(255, 179, 64));
    case Color::Green:
        return pick(QColor(36, 138, 61), QColor(48, 219, 91));
    case Color::Blue:
        return pick(QColor(0, 64, 221), QColor(64, 156, 255));
    case Color::Purple:
        return pick(QColor(137, 68, 171), QColor(218, 143, 255));
    case Color::Indigo:
        return pick(QColor(54, 52, 163), QColor(125, 122, 255));
    case Color::Teal:
        return pick(QColor(0, 130, 153), QColor(93, 230, 255));
    case Color::Gray:
        return pick(QColor(108, 108, 112), QColor(174, 174, 178));
    case Color::Accent:
        return p.color(QPalette::Highlight);
    case Color::Primary:
        return p.color(QPalette::WindowText);
    case Color::Secondary: {
        QColor t = p.color(QPalette::WindowText);
        t.setAlphaF(0.62);
        return t;
    }
    case Color::Tertiary: {
        QColor t = p.color(QPalette::WindowText);
        t.setAlphaF(0.38);
        return t;
    }
    }
    return p.color(QPalette::WindowText);
}

void applyColor(QWidget* w, Color c) {
    applyColor(w, color(c));
}

void applyColor(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    // Both the Active and Inactive groups are set, so the text keeps its colour when the window
    // loses activation.
    for (auto group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::WindowText, c);
        p.setColor(group, QPalette::Text, c);
    }
    QColor disabled = c;
    // Disabled text keeps the hue at half the alpha: an opaque colour becomes alpha 0.5, and a
    // Secondary 0.62 becomes 0.31.
    disabled.setAlphaF(c.alphaF() * 0.5);
    p.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    p.setColor(QPalette::Disabled, QPalette::Text, disabled);
    w->setPalette(p);
}

QLabel* label(const QString& text, TextStyle style, Weight weight, Color c, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    applyFont(l, style, weight);
    // Primary is skipped so the label keeps inheriting its palette rather than pinning a copy of
    // the current text colour.
    if (c != Color::Primary)
        applyColor(l, c);
    return l;
}

QString plainToolTip(const QString& text) {
    // Text that does not look like markup is returned unchanged; otherwise its markup characters
    // are escaped, so Qt shows them literally.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

void makeSelectable(QLabel* l) {
    l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    l->setCursor(Qt::IBeamCursor);
}

namespace {

bool keepsFocusCue(Qt::FocusReason reason) {
    // Focus that moves because the window was activated, or because a popup opened or closed,
    // leaves the cue as it was.
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason;
}

} // namespace

bool FocusCue::update(const QEvent* e) {
    const bool before = m_shown;
    switch (e->type()) {
    case QEvent::FocusIn: {
        const Qt::FocusReason reason = static_cast<const QFocusEvent*>(e)->reason();
        // Any other focus-in shows the cue only for Tab, Backtab or a shortcut; a click or a
        // programmatic focus hides it.
        if (!keepsFocusCue(reason))
            m_shown = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                      reason == Qt::ShortcutFocusReason;
        break;
    }
    case QEvent::FocusOut:
        if (!keepsFocusCue(static_cast<const QFocusEvent*>(e)->reason()))
            m_shown = false;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        m_shown = false;
        break;
    case QEvent::KeyPress:
        m_shown = true; // only the control with the focus gets keys
        break;
    default:
        break;
    }
    // Callers repaint only when this is true, so an event that leaves the cue unchanged costs
    // nothing.
    return m_shown != before;
}

namespace {

// Qt marks a window whose focus the keyboard moved (WA_KeyboardFocusChange), and its style draws focus
// frames only in such a window; nothing in Qt ever clears the mark.
class FocusFramePolicy : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Installed on the application, the filter sees presses on every widget of every window;
        // the pressed widget's top-level window holds the mark.
        if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
            QWidget* window = static_cast<QWidget*>(watched)->window();
            if (window->testAttribute(Qt::WA_KeyboardFocusChange)) {
                window->setAttribute(Qt::WA_KeyboardFocusChange, false);
                if (QWidget* focused = window->focusWidget())
                    focused->update();
            }
        }
        // Returning false lets the press continue to its widget as usual.
        return false;
    }
};

} // namespace

void showFocusFramesOnlyAfterKeyboard(QCoreApplication* app) {
    // Each window object asks again; one policy is enough for the application.
    const QString name = QStringLiteral("focusFramePolicy");
    // The policy is found by its object name among the application's direct children, so a
    // repeated call installs nothing.
    if (app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* policy = new FocusFramePolicy(app);
    policy->setObjectName(name);
    app->installEventFilter(policy);
}

// Through a picture of its own, as the toolkit's other antialiased shapes (SerialPaint.h).
void paintFocusRing(QPainter& p, const QRectF& outline, qreal radius, const QPalette& palette) {
    // With a reach of 3, the pen's centre lies 2 outside the outline, and a 2-wide pen covers from
    // 1 to 3 outside it, leaving the first pixel clear.
    const qreal out = focusRingReach - 1; // the pen's middle: one pixel clear, two pixels of ring
    const QRectF ring = outline.adjusted(-out, -out, out, out);
    // The picture reaches one pixel past the ring's centre line on each side and rounds outward to
    // whole pixels, so the pen's antialiased edge is not cut off.
    paintThroughPicture(p, ring.adjusted(-1, -1, 1, 1).toAlignedRect(), [&](QPainter& q) {
        q.setPen(QPen(palette.color(QPalette::Highlight), 2));
        q.setBrush(Qt::NoBrush);
        // Growing the radius by the same offset keeps the ring's corners concentric with the
        // outline's.
        q.drawRoundedRect(ring, radius + out, radius + out);
    });
}

} // namespace Tk
