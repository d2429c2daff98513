// Going back in the machine's history from the main window: a held key (Backspace) rewinds while
// playing, a frame a tick, and the run goes on where it is let go; a timeline (hidden until its menu
// item shows it) jumps to any frame the history keeps while the machine is paused.
#pragma once

#include <QObject>

#include "host/common/machine_session.h"

class QAction;
class QKeyEvent;
class QLabel;
class QMainWindow;
class QSlider;
class QTimer;
class QToolBar;

namespace tivaloren::qt {

class RewindControl : public QObject {
  Q_OBJECT

 public:
  static constexpr int TickMs = 16;  // a frame back per tick: about as fast as forward

  RewindControl(QMainWindow& window, host::MachineSession& session);

  // The menu item that shows or hides the timeline.
  QAction* TimelineAction() const { return timeline_action_; }
  QSlider* Timeline() const { return slider_; }
  // The window's key events; true when the key was the rewind key.
  bool KeyPressed(const QKeyEvent& event);
  bool KeyReleased(const QKeyEvent& event);
  // The session's state changed: the timeline follows the history while the machine is paused.
  void SessionChanged();

 private:
  host::MachineSession& session_;
  QToolBar* bar_;
  QSlider* slider_;
  QLabel* label_;
  QAction* timeline_action_;
  QTimer* timer_;
  bool resume_ = false;  // the machine ran when the key went down
};

}  // namespace tivaloren::qt
