#pragma once

class QWidget;
class TUIMaster;

// Restyling and translation of a form or frame (the owner of a TUIClient). Both walk the
// owner's descendants in creation order, but not into a descendant that has a client of its own
// (an embedded frame is handled with its own class name).
namespace UILook {

// Frames of edits and combo boxes visible, read-only edits in the button-face colour, buttons
// with hover tracking and the common button colours, check boxes and radio buttons on the
// parent's colour.
void Restyle(QWidget* owner, const TUIMaster& master);

// Caption of a window := text of key <class name> (current caption as default); then every
// named action, menu, tab page, label, check box, group box, radio button, push button, tool
// button (not bound to an action) and combo box := text of key <class name>.<object name>;
// finally a form's show handler (TUIShowHandler) runs once.
void Translate(QWidget* owner, const TUIMaster& master);

// The class name used for the keys of `owner`.
const char* ClassName(const QWidget* owner);

} // namespace UILook
