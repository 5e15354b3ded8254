#pragma once

// What a screen reader says of the toolkit's controls.

class QCoreApplication;

namespace Tk {

// Qt names a button for a screen reader by its text and reads its tooltip only as a description, after
// the name: a button that shows an icon alone (↻, ⊖, a link) would be read as "button". Installed once
// on the application, the tooltip of every button without text becomes its accessible name, and follows
// the tooltip when it changes, unless the owner names the button itself.
void nameIconButtonsByToolTip(QCoreApplication* app);

} // namespace Tk
