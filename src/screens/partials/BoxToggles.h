#pragma once
// What a check box, radio button or switch does when its user changes it. A click and a key send
// `clicked`, but a screen reader's "Toggle" changes the state without one, so a page that listens
// to `clicked` never hears the reader: `onToggled` listens to the state itself. The program's own
// setting of the state (showing what was loaded or chosen elsewhere) goes through
// `setCheckedQuietly` and reaches no handler, so filling a form is never an edit, and never sends
// a setting back to where it came from.
//
//     onToggled(m_darkSwitch, this, [this](bool on) { chooseDark(on); });
//     setCheckedQuietly(m_darkSwitch, m_dark);
#include <functional>

class QAbstractButton;
class QObject;

void onToggled(QAbstractButton *box, QObject *context, std::function<void(bool on)> changed);
// Also quiet for the buttons it unchecks in passing (the other radio buttons of its group).
void setCheckedQuietly(QAbstractButton *box, bool on);
